if(TARGET CommonLibs AND TARGET PlatformUi)
  torvi_add_test(test_graph DIRS CommonLibs/Graph LIBS CommonLibs PlatformUi GUI)
endif()
