# The session browser: indexing a session of 2000 documents across five programs, each program a
# stand-in whose only resource is the template string naming its document extension.
file(GLOB roamix_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/roamix/*.cpp)
if(roamix_bench_sources AND TARGET RoamixCore AND COMMAND torvi_embed_resources)
  torvi_add_bench(bench_roamix SOURCES ${roamix_bench_sources} LIBS RoamixCore)
  foreach(kind k1a k2b k3c k4d k5e)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/roamix-bench-${kind}.rc)
    file(WRITE ${rc} "STRINGTABLE\nBEGIN\n    128 \"Bench ${kind}\\n\\nB\\nfiles (*.${kind})\\n.${kind}\\nB.Document\\nB Document\"\nEND\n")
    add_executable(torvi-roamix-bench-${kind} ${CMAKE_SOURCE_DIR}/tests/Roamix/helpers/ArgsHelper.cpp)
    target_link_libraries(torvi-roamix-bench-${kind} PRIVATE PlatformSystem)
    torvi_embed_resources(torvi-roamix-bench-${kind} ${rc})
    add_dependencies(bench_roamix torvi-roamix-bench-${kind})
  endforeach()
endif()
