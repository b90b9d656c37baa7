# Signal files: WSIG read and write throughput.
torvi_add_bench(bench_data SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DataBench.cpp LIBS CommonData)
