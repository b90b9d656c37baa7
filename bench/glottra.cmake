# The EGG program: the closed-quotient pass over a long EGG.
file(GLOB glottra_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/glottra/*.cpp)
if(glottra_bench_sources AND TARGET GlottraCore)
  torvi_add_bench(bench_glottra SOURCES ${glottra_bench_sources} LIBS GlottraCore)
endif()
