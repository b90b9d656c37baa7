if(TARGET PlatformUi)
  torvi_add_test(test_ui DIRS Platform/Ui LIBS PlatformUi GUI)
endif()
