# The recorder and playback clients, against peer programs (built into build/bin beside the
# tests) that speak the recorders' and playback servers' side as real processes.
if(TARGET CommonEngine)
  set(peer_source ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/Peer/ClientsPeer.cpp)
  add_executable(torvi_peer_recorder ${peer_source})
  add_executable(torvi_peer_hear ${peer_source})
  target_compile_definitions(torvi_peer_hear PRIVATE TORVI_PEER_HEAR)
  foreach(peer torvi_peer_recorder torvi_peer_hear)
    target_link_libraries(${peer} PRIVATE CommonEngine)
    target_include_directories(${peer} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/Peer)
  endforeach()
  # The engine's operations are driven through the framework (document, view, frame) offscreen.
  torvi_add_test(test_clients DIRS CommonLibs/Engine/Clients LIBS CommonEngine GUI)
  if(TARGET test_clients)
    add_dependencies(test_clients torvi_peer_recorder torvi_peer_hear)
    # Another program's window, for the cases that need a client in a process of its own (it is
    # defined with the inter-program tests, after this file; it exists with the engine).
    add_dependencies(test_clients torvi_ipc_helper)
    # Another analysis program as a process of its own, recording beside the test's (it is
    # defined with the engine's tests, after this file; it exists with the common dialogs).
    if(TARGET CommonResources)
      add_dependencies(test_clients EngineTestProgram)
    endif()
    # The playback servers' cases start the program itself when it is built.
    if(TARGET Listra)
      add_dependencies(test_clients Listra)
    endif()
    if(TARGET Audivo)
      add_dependencies(test_clients Audivo)
    endif()
    # The sound-card recorder's cases record its sample's input through the program itself.
    if(TARGET Tapiro)
      add_dependencies(test_clients Tapiro tapiro-sample)
    endif()
    # The board recorder's cases run the program itself on the simulated board, one of them while
    # another process holds the analog input.
    if(TARGET Capturo)
      # (The holder is defined with the board's tests, after this file; it exists with Capturo.)
      add_dependencies(test_clients Capturo torvi_daq_holder)
    endif()
    target_sources(test_clients PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/IpcTestSupport.cpp
                                        ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/EngineTestSupport.cpp)
    target_include_directories(test_clients PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc
                                                    ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine
                                                    ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/Peer)
    # The engine's texts, as every program takes them in.
    if(COMMAND torvi_embed_resources)
      torvi_embed_resources(test_clients ${CMAKE_SOURCE_DIR}/CommonResources/CommonResources.rc)
    endif()
  endif()
endif()
