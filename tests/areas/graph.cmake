if(TARGET CommonGraph)
  torvi_add_test(test_graph DIRS CommonLibs/Graph LIBS CommonGraph GUI)
  # The demo of the display pages (screenshots and print checks; not a deliverable).
  add_executable(GraphDemo ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Graph/demo/GraphDemo.cpp)
  target_link_libraries(GraphDemo PRIVATE CommonGraph)
endif()
