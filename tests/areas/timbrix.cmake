# The voice quality profile program: its engine, measures and pages; the generator of the demo's
# sample; and a program that saves the window as a picture, for looking at it by hand.
# The engine, measures and pages are tested in every build, the sanitizer build (no programs)
# included.
if(NOT TARGET TimbrixCore AND TARGET CommonLibs AND TARGET PlatformUi)
  add_subdirectory(${CMAKE_SOURCE_DIR}/Timbrix ${CMAKE_BINARY_DIR}/TimbrixCore)
endif()
if(TARGET TimbrixCore)
  torvi_add_test(test_timbrix DIRS Timbrix LIBS TimbrixCore GUI)
  if(COMMAND torvi_embed_resources)
    # The program's own texts: the tests see what the program shows.
    torvi_embed_resources(test_timbrix ${CMAKE_SOURCE_DIR}/Timbrix/Timbrix.rc ${CMAKE_SOURCE_DIR}/Timbrix/res/Timbrix.png
                          ${CMAKE_SOURCE_DIR}/CommonResources/CommonResources.rc)
  endif()
  add_executable(TimbrixShot ${CMAKE_SOURCE_DIR}/tests/Timbrix/program/TimbrixShot.cpp)
  target_link_libraries(TimbrixShot PRIVATE TimbrixCore)
  if(COMMAND torvi_embed_resources)
    # The program's own texts, so the pictures show what the program shows.
    torvi_embed_resources(TimbrixShot ${CMAKE_SOURCE_DIR}/Timbrix/Timbrix.rc ${CMAKE_SOURCE_DIR}/Timbrix/res/Timbrix.png
                          ${CMAKE_SOURCE_DIR}/CommonResources/CommonResources.rc)
  endif()
  add_executable(timbrix-sample ${CMAKE_SOURCE_DIR}/tests/Timbrix/sample/MakeVoiceSample.cpp)
  target_link_libraries(timbrix-sample PRIVATE TestFixtures TimbrixCore)
endif()
