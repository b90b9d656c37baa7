# The voice quality profile: the results of an analysis zone, alone and with everything an
# opening does before them (F0 and intensity derivation, periods, cycle noise).
file(GLOB timbrix_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/timbrix/*.cpp)
if(timbrix_bench_sources AND TARGET TimbrixCore)
  torvi_add_bench(bench_timbrix SOURCES ${timbrix_bench_sources} LIBS TimbrixCore)
  target_include_directories(bench_timbrix PRIVATE ${CMAKE_SOURCE_DIR}/tests/Timbrix)
  target_compile_definitions(bench_timbrix PRIVATE TORVI_BENCH_DIR="${CMAKE_CURRENT_SOURCE_DIR}/timbrix")
  if(COMMAND torvi_embed_resources)
    torvi_embed_resources(bench_timbrix ${CMAKE_SOURCE_DIR}/Timbrix/Timbrix.rc ${CMAKE_SOURCE_DIR}/Timbrix/res/Timbrix.png
                          ${CMAKE_SOURCE_DIR}/CommonResources/CommonResources.rc)
  endif()
endif()
