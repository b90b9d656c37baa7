# Signal-processing throughput: every source of bench/dsp goes into one program.
file(GLOB dsp_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dsp/*.cpp)
if(dsp_bench_sources)
  torvi_add_bench(bench_dsp SOURCES ${dsp_bench_sources} LIBS CommonDsp)
endif()
