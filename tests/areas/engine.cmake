# The analysis engine and its framework: the engine alone, the worker thread, and the
# application, document, frame and view driven offscreen.
if(TARGET CommonLibs AND TARGET PlatformUi)
  set(engine_libs CommonLibs PlatformUi)
  if(TARGET CommonResources)
    list(APPEND engine_libs CommonResources)
  endif()
  torvi_add_test(test_engine DIRS CommonLibs/Engine LIBS ${engine_libs} GUI)
  if(TARGET test_engine)
    target_include_directories(test_engine PRIVATE ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Engine)
  endif()
  # The About box reads the test program's own version block; the common texts come with it.
  if(TARGET test_engine AND COMMAND torvi_embed_resources)
    torvi_embed_resources(test_engine ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Foundation/helpers/Suite.rc
                          ${CMAKE_SOURCE_DIR}/CommonResources/CommonResources.rc)
    add_dependencies(test_engine torvi-rc)
  endif()
endif()
# The small analysis program on the framework, for looking at its window and PDF by hand.
if(TARGET CommonLibs AND TARGET PlatformUi)
  add_executable(EngineTestProgram ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Engine/program/EngineTestProgram.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Engine/EngineTestSupport.cpp)
  target_include_directories(EngineTestProgram PRIVATE ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Engine)
  target_link_libraries(EngineTestProgram PRIVATE CommonLibs PlatformUi CommonResources)
  if(COMMAND torvi_embed_resources)
    torvi_embed_resources(EngineTestProgram ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Engine/program/EngineTest.rc
                          ${CMAKE_SOURCE_DIR}/CommonResources/CommonResources.rc)
  endif()
endif()
