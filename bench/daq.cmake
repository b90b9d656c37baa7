# The acquisition board's driver: storing and demultiplexing completed driver buffers.
if(TARGET DataAcq)
  torvi_add_bench(bench_daq SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/daq/DaqBench.cpp LIBS DataAcq)
endif()
