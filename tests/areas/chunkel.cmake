# The RIFF editor program: its document, the single-file conversion, the batch worker and the
# playback of the open file, with generated files, scripted answers and the in-memory sound device.
if(TARGET ChunkelCore)
  torvi_add_program_test(Chunkel test_chunkel DIRS audio-signal/Chunkel LIBS PlatformAudio)
  if(TARGET test_chunkel)
    target_sources(test_chunkel PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/IpcTestSupport.cpp)
    target_include_directories(test_chunkel PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc)
  endif()
endif()
# One small file of each source format, for trying the editor by hand.
if(TARGET ChunkelCore)
  torvi_add_program_tool(Chunkel chunkel-sample SOURCES ${CMAKE_SOURCE_DIR}/tests/audio-signal/Chunkel/sample/MakeChunkelSample.cpp
                         LIBS TestFixtures NO_RESOURCES)
  if(TARGET test_chunkel)
    add_dependencies(test_chunkel chunkel-sample)
  endif()
endif()
