if(TARGET CommonGraph)
  torvi_add_test(test_graph DIRS CommonLibs/Graph LIBS CommonGraph GUI)
  # The demo of the display pages (screenshots and print checks; not a deliverable).
  add_executable(GraphDemo ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Graph/demo/GraphDemo.cpp)
  target_link_libraries(GraphDemo PRIVATE CommonGraph)
endif()
if(TARGET CommonGraph)
  # The sonagram of a generated vowel glide with a picked point (screenshots; not a deliverable).
  add_executable(SonaDemo ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Graph/sona/SonaDemo.cpp)
  target_link_libraries(SonaDemo PRIVATE CommonGraph TestFixtures)
endif()
