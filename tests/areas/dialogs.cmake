if(TARGET CommonResources)
  torvi_add_test(test_dialogs DIRS CommonResources LIBS CommonResources GUI)
endif()
