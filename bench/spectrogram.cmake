# The spectrogram's computations: the sonagram of a minute of speech, its redraw in the graph,
# LPC envelopes and the harmonic page.
file(GLOB spectrogram_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/spectrogram/*.cpp)
if(spectrogram_bench_sources)
  add_executable(bench_spectrogram ${spectrogram_bench_sources})
  target_link_libraries(bench_spectrogram PRIVATE CommonLibs TestFixtures benchmark::benchmark)
  # The optimised real-input FFT the sonagram is measured against (the benchmark only).
  find_package(PkgConfig)
  if(PkgConfig_FOUND)
    pkg_check_modules(FFTW3F IMPORTED_TARGET fftw3f)
  endif()
  if(FFTW3F_FOUND)
    target_link_libraries(bench_spectrogram PRIVATE PkgConfig::FFTW3F)
    target_compile_definitions(bench_spectrogram PRIVATE TORVI_BENCH_FFTW)
  endif()
endif()
