# The digital tape program's own classes: its track files and the window graphs of its panel,
# with the program's resources (the transport images).
if(TARGET BandoloCore)
  torvi_add_program_test(Bandolo test_bandolo_parts DIRS Bandolo)
endif()
# With the stand-ins of the recorder and of the playback server as real processes.
if(TARGET BandoloCore AND TARGET PlatformSystem)
  torvi_add_program_test(Bandolo test_bandolo_live DIRS Bandolo/Live)
  if(TARGET test_bandolo_live)
    target_sources(test_bandolo_live PRIVATE ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Engine/Clients/ClientsTestSupport.cpp
                                             ${CMAKE_SOURCE_DIR}/tests/Platform/System/Ipc/IpcTestSupport.cpp)
    target_include_directories(test_bandolo_live PRIVATE ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Engine/Clients
                                                         ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Engine/Clients/Peer
                                                         ${CMAKE_SOURCE_DIR}/tests/Platform/System/Ipc)
    add_dependencies(test_bandolo_live torvi_peer_recorder torvi_peer_hear)
    # One case records through the real sound-card recorder on its sample's input.
    if(TARGET Tapiro)
      add_dependencies(test_bandolo_live Tapiro tapiro-sample)
    endif()
  endif()
endif()
