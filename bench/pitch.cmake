# The F0 detector: accuracy over a grid of synthetic voices, and its speed on 10 s of speech.
file(GLOB pitch_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pitch/*.cpp)
if(pitch_bench_sources)
  torvi_add_bench(bench_pitch SOURCES ${pitch_bench_sources} LIBS CommonDsp)
endif()
