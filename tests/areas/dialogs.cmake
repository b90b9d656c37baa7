if(TARGET CommonResources)
  torvi_add_test(test_dialogs DIRS CommonResources LIBS CommonResources GUI)
  # The dialogs' texts, as every program takes them in.
  if(TARGET test_dialogs AND COMMAND torvi_embed_resources)
    torvi_embed_resources(test_dialogs ${CMAKE_SOURCE_DIR}/CommonResources/CommonResources.rc)
  endif()
endif()
