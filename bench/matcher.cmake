# The vowel feedback program's live path: one block from the record map to the redrawn spectrum
# and vowel chart.
if(TARGET MatcherCore AND TARGET TestFixtures)
  torvi_add_bench(bench_matcher SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/matcher/MatcherBench.cpp LIBS MatcherCore TestFixtures)
  _torvi_embed_program_resources(Matcher bench_matcher)
endif()
