if(TARGET CommonLibs AND TARGET PlatformUi)
  torvi_add_test(test_graph DIRS CommonLibs/Graph LIBS CommonLibs PlatformUi GUI)
endif()
# The demo of the display pages (screenshots and print checks; not a deliverable).
if(TARGET CommonLibs AND TARGET PlatformUi)
  add_executable(GraphDemo ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Graph/demo/GraphDemo.cpp)
  target_link_libraries(GraphDemo PRIVATE CommonLibs PlatformUi)
endif()
