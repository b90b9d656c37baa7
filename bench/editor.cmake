# The RIFF editor's converter: a 10-minute signal from WAVE into WAVE, raw and text, and a long
# WAVE described without its samples.
if(TARGET LibTools)
  torvi_add_bench(bench_editor SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/editor/ConvertBench.cpp LIBS LibTools)
endif()
