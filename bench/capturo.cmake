# The board recorder's save: a minute of every channel the workstation records turned into its
# signal files.
if(TARGET CapturoCore)
  torvi_add_bench(bench_capturo SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/capturo/CapturoBench.cpp LIBS CapturoCore)
endif()
