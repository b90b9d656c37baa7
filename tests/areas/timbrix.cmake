# The voice quality profile program: its measures and pages; and the generator of the demo's
# sample recording.
# The measures and pages are tested in every build, the sanitizer build (no programs) included.
if(NOT TARGET TimbrixCore AND TARGET CommonLibs AND TARGET PlatformUi)
  add_subdirectory(${CMAKE_SOURCE_DIR}/Timbrix ${CMAKE_BINARY_DIR}/TimbrixCore)
endif()
if(TARGET TimbrixCore)
  torvi_add_test(test_timbrix DIRS Timbrix LIBS TimbrixCore GUI)
endif()
if(TARGET CommonLibs)
  add_executable(timbrix-sample ${CMAKE_SOURCE_DIR}/tests/Timbrix/sample/MakeVoiceSample.cpp)
  target_link_libraries(timbrix-sample PRIVATE TestFixtures CommonLibs)
endif()
