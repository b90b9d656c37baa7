# The rhinomanometry program: one real-time block handled and its plane redrawn in a long session.
file(GLOB rhinomanometry_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/rhinomanometry/*.cpp)
if(rhinomanometry_bench_sources AND TARGET RhinomanometryCore)
  torvi_add_bench(bench_rhinomanometry SOURCES ${rhinomanometry_bench_sources} LIBS RhinomanometryCore)
endif()
