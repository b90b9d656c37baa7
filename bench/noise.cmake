# Jitter, shimmer and noise measures: accuracy against synthetic voices of known truth, and the
# time of the whole chain (F0 detection, jitter and shimmer, noise components).
file(GLOB noise_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/noise/*.cpp)
if(noise_bench_sources)
  torvi_add_bench(bench_noise SOURCES ${noise_bench_sources} LIBS CommonDsp)
endif()
