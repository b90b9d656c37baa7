# The EGG program: the closed-quotient pass over a long EGG; opening 5 minutes of speech and EGG
# without F0, and the results of a 5-minute zone.
file(GLOB glottra_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/glottra/*.cpp)
if(glottra_bench_sources AND TARGET GlottraCore)
  torvi_add_bench(bench_glottra SOURCES ${glottra_bench_sources} ${CMAKE_SOURCE_DIR}/tests/Glottra/EggRecording.cpp
                  LIBS GlottraCore)
  target_include_directories(bench_glottra PRIVATE ${CMAKE_SOURCE_DIR}/tests/Glottra)
endif()
