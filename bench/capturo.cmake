# The board recorder: its save (a minute of every channel the workstation records turned into its
# signal files), its analysis per board buffer, and ten minutes of capture faster than real time.
if(TARGET CapturoCore)
  torvi_add_bench(bench_capturo SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/capturo/CapturoBench.cpp LIBS CapturoCore)
endif()
