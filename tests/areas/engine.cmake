# The analysis engine and its framework: the engine alone, the worker thread, and the
# application, document, frame and view driven offscreen.
if(TARGET CommonResources)
  torvi_add_test(test_engine DIRS CommonLibs/Engine LIBS CommonEngine CommonResources GUI)
  if(TARGET test_engine)
    target_include_directories(test_engine PRIVATE ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Engine)
    # The About box reads the test program's own version block; the common texts come with it.
    torvi_embed_resources(test_engine ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Foundation/helpers/Suite.rc
                          ${CMAKE_SOURCE_DIR}/CommonResources/CommonResources.rc)
  endif()
  # A minimal analysis program on the framework, made as every program is; the tests print its
  # pages from the command line, and it serves for looking at its window and PDF by hand.
  torvi_add_program(NAME EngineTestProgram DIR ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Engine TEST
                    SOURCES EngineTestSupport.cpp MAIN program/EngineTestProgram.cpp RC program/EngineTest.rc)
  if(TARGET test_engine)
    add_dependencies(test_engine EngineTestProgram)
  endif()
endif()
