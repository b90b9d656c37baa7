# The maximal phonation time program: its computations, its automatic boundaries page, its engine
# in the framework on generated takes, and its record command against the stand-in recorder.
if(TARGET SustoraCore)
  torvi_add_program_test(Sustora test_sustora_engine DIRS Sustora)
  if(TARGET test_sustora_engine)
    target_sources(test_sustora_engine PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/ClientsTestSupport.cpp
                                               ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/IpcTestSupport.cpp)
    target_include_directories(test_sustora_engine PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients
                                                           ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/Peer
                                                           ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc)
    if(TARGET torvi_peer_recorder)
      add_dependencies(test_sustora_engine torvi_peer_recorder torvi_peer_hear)
    endif()
  endif()
endif()
