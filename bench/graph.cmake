# Display pages: redraw of a page of graphs into the view's backing image, and printing to PDF.
file(GLOB graph_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/graph/*.cpp)
if(graph_bench_sources AND TARGET PlatformUi)
  torvi_add_bench(bench_graph SOURCES ${graph_bench_sources} LIBS CommonGraph)
endif()
