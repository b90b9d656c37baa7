# The sound-card recorder: its command line, capture, live analysis, work files and record map on
# the in-memory sound device, its application and frame offscreen, and the real ALSA code through
# the file plugin with tapiro-sample's input. Built in every build.
if(TARGET TapiroCore)
  torvi_add_program_tool(Tapiro tapiro-sample SOURCES ${CMAKE_SOURCE_DIR}/tests/Tapiro/sample/MakeTapiroSample.cpp
                         LIBS TestFixtures NO_RESOURCES)
  torvi_add_program_tool(Tapiro TapiroShot SOURCES ${CMAKE_SOURCE_DIR}/tests/Tapiro/program/TapiroShot.cpp)
  torvi_add_program_test(Tapiro test_tapiro DIRS Tapiro)
  if(TARGET test_tapiro)
    add_dependencies(test_tapiro tapiro-sample)
    target_sources(test_tapiro PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/IpcTestSupport.cpp)
    target_include_directories(test_tapiro PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc
                                                   ${CMAKE_CURRENT_SOURCE_DIR}/Tapiro)
  endif()
endif()
