# The prosody chain: pause detection and melody targets over long generated speech, and, with the
# program's engine, the derivation of every missing channel when a speech-only recording opens.
file(GLOB prosody_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/prosody/*.cpp)
set(prosody_bench_libs CommonLibs)
if(TARGET ProsodyCore)
  set(prosody_bench_libs ProsodyCore)
else()
  list(FILTER prosody_bench_sources EXCLUDE REGEX "ProsodyOpenBench\\.cpp$")
endif()
if(prosody_bench_sources)
  torvi_add_bench(bench_prosody SOURCES ${prosody_bench_sources} LIBS ${prosody_bench_libs})
endif()
