# The vital capacity program: its breath zone on short arrays, its engine on generated breaths in
# the application (measures, cursors, document, menus), and the recorder's airflow range against
# the stand-in recorder as a real process.
if(TARGET PulmetaCore)
  torvi_add_program_test(Pulmeta test_pulmeta_engine DIRS Pulmeta)
  torvi_add_program_test(Pulmeta test_pulmeta_range DIRS Pulmeta/Range)
  if(TARGET test_pulmeta_range)
    target_sources(test_pulmeta_range PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/ClientsTestSupport.cpp
                                              ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/IpcTestSupport.cpp)
    target_include_directories(test_pulmeta_range PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients
                                                          ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/Peer
                                                          ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc)
    if(TARGET torvi_peer_recorder)
      add_dependencies(test_pulmeta_range torvi_peer_recorder)
    endif()
  endif()
endif()
