# The sound-card recorder's live analysis: one worker's block (level and median F0).
if(TARGET TapiroCore)
  torvi_add_bench(bench_tapiro SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tapiro/TapiroBench.cpp LIBS TapiroCore)
endif()
