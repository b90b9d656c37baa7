if(TARGET PlatformUi)
  torvi_add_test(test_ui DIRS Platform/Ui LIBS PlatformUi GUI)
endif()
# A framework program the window tests start as a real process (exit codes, frames receiving
# broadcasts and raise requests from another program).
if(TARGET PlatformUi AND TARGET PlatformSystem)
  add_executable(torvi_ui_helper ${CMAKE_SOURCE_DIR}/tests/Platform/Ui/helpers/UiHelper.cpp)
  target_include_directories(torvi_ui_helper PRIVATE ${CMAKE_SOURCE_DIR}/tests/Platform/Ui/helpers)
  target_link_libraries(torvi_ui_helper PRIVATE PlatformUi)
  if(TARGET test_ui)
    add_dependencies(test_ui torvi_ui_helper)
    target_include_directories(test_ui PRIVATE ${CMAKE_SOURCE_DIR}/tests/Platform/Ui/helpers)
  endif()
endif()
# The window tests carry a bitmap resource of their own.
if(TARGET test_ui AND COMMAND torvi_embed_resources)
  torvi_embed_resources(test_ui ${CMAKE_SOURCE_DIR}/tests/Platform/Ui/helpers/UiTest.rc
                        ${CMAKE_SOURCE_DIR}/tests/Platform/Ui/helpers/corner.bmp
                        ${CMAKE_SOURCE_DIR}/tests/Platform/Ui/helpers/strip.png)
  add_dependencies(test_ui torvi-rc)
endif()
