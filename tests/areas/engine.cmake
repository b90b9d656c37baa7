# The analysis engine and its framework: the engine alone, the worker thread, and the
# application, document, frame and view driven offscreen.
if(TARGET CommonLibs AND TARGET PlatformUi)
  set(engine_libs CommonLibs PlatformUi)
  if(TARGET CommonResources)
    list(APPEND engine_libs CommonResources)
  endif()
  torvi_add_test(test_engine DIRS CommonLibs/Engine LIBS ${engine_libs} GUI)
endif()
