# The real-time feed: a recorder's blocks of samples read from the record map into the slots.
if(TARGET CommonEngine)
  torvi_add_bench(bench_realtime SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/realtime/RealtimeBench.cpp
                  LIBS CommonEngine)
endif()
