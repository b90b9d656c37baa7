# Sound input and output: the wave wrappers on the in-memory device with a virtual clock, and the
# real ALSA code through ALSA's file plugin (no sound card needed).
if(TARGET DataAcq)
  torvi_add_test(test_audio DIRS Platform/Audio DataAcq LIBS DataAcq PlatformAudio)
  if(TARGET test_audio)
    target_sources(test_audio PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/IpcTestSupport.cpp)
    target_include_directories(test_audio PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc)
    target_link_libraries(test_audio PRIVATE Qt6::Core)
    # The joystick's exclusivity is tried against a second process: the helper program.
    if(TARGET CommonFoundation)
      add_dependencies(test_audio torvi_ipc_helper)
    endif()
  endif()
endif()
# Run by hand on a machine with a sound card; no test starts it.
if(TARGET DataAcq)
  add_executable(torvi-wave-loopback ${CMAKE_CURRENT_SOURCE_DIR}/DataAcq/Manual/WaveLoopback.cpp)
  target_link_libraries(torvi-wave-loopback PRIVATE DataAcq Qt6::Core)
endif()
