# The analysis engine and its framework: the engine alone, the worker thread, and the
# application, document, frame and view driven offscreen.
if(TARGET CommonLibs AND TARGET PlatformUi)
  set(engine_libs CommonLibs PlatformUi)
  if(TARGET CommonResources)
    list(APPEND engine_libs CommonResources)
  endif()
  torvi_add_test(test_engine DIRS CommonLibs/Engine LIBS ${engine_libs} GUI)
endif()
# The small analysis program on the framework, for looking at its window and PDF by hand.
if(TARGET CommonLibs AND TARGET PlatformUi)
  add_executable(EngineTestProgram ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Engine/program/EngineTestProgram.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Engine/EngineTestSupport.cpp)
  target_include_directories(EngineTestProgram PRIVATE ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Engine)
  target_link_libraries(EngineTestProgram PRIVATE CommonLibs PlatformUi)
endif()
