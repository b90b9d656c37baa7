# Messages between programs: round trip of a posted message, broadcast fan-out to 20 windows.
# The other side is the tests' helper program, built beside the benchmark in build/bin.
if(TARGET PlatformSystem AND TARGET torvi_ipc_helper)
  torvi_add_bench(bench_ipc SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/IpcBench.cpp LIBS PlatformSystem Qt6::Core)
  add_dependencies(bench_ipc torvi_ipc_helper)
endif()
