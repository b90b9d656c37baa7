# The voice range profile graph: a full redraw of a dense profile and the redraw after one new
# trail point, into the view's backing image; and the program's live feed, 60 s of a sung
# glissando through the engine and its idle redraws.
file(GLOB phonetogram_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/phonetogram/*.cpp)
if(phonetogram_bench_sources AND TARGET PhonetogramCore)
  torvi_add_bench(bench_phonetogram SOURCES ${phonetogram_bench_sources} LIBS PhonetogramCore)
  target_include_directories(bench_phonetogram PRIVATE ${CMAKE_SOURCE_DIR}/tests/Phonetogram/sample)
  # The program's own texts, as the program has them.
  _torvi_embed_program_resources(Phonetogram bench_phonetogram)
endif()
