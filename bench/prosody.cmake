# The prosody chain: pause detection and melody targets over long generated speech.
file(GLOB prosody_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/prosody/*.cpp)
if(prosody_bench_sources)
  torvi_add_bench(bench_prosody SOURCES ${prosody_bench_sources} LIBS CommonLibs)
endif()
