# The spectrogram's computations: the sonagram of a minute of speech, its redraw in the graph,
# LPC envelopes and the harmonic page.
file(GLOB spectrogram_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/spectrogram/*.cpp)
if(spectrogram_bench_sources)
  add_executable(bench_spectrogram ${spectrogram_bench_sources})
  target_link_libraries(bench_spectrogram PRIVATE CommonLibs TestFixtures benchmark::benchmark)
endif()
