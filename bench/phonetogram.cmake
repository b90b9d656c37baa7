# The voice range profile graph: a full redraw of a dense profile and the redraw after one new
# trail point, into the view's backing image.
file(GLOB phonetogram_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/phonetogram/*.cpp)
if(phonetogram_bench_sources AND TARGET PhonetogramCore)
  torvi_add_bench(bench_phonetogram SOURCES ${phonetogram_bench_sources} LIBS PhonetogramCore)
endif()
