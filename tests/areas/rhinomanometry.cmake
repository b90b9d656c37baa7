# The rhinomanometry program: its engine in the application (resistances of both methods, the
# real-time points fed by the stand-in recorder posing as the board recorder and by the test as a
# recorder would, commands, document), its pressure-flow graph and its reference page.
if(TARGET RhinomanometryCore)
  torvi_add_program_test(Rhinomanometry test_rhinomanometry_engine DIRS Rhinomanometry)
  if(TARGET test_rhinomanometry_engine)
    target_sources(test_rhinomanometry_engine PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/ClientsTestSupport.cpp
                                               ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/IpcTestSupport.cpp)
    target_include_directories(test_rhinomanometry_engine PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients
                                                           ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/Peer
                                                           ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc)
    if(TARGET torvi_peer_recorder)
      add_dependencies(test_rhinomanometry_engine torvi_peer_recorder torvi_peer_hear)
    endif()
    # The live session with the board recorder itself, when it is built.
    if(TARGET Capturo)
      add_dependencies(test_rhinomanometry_engine Capturo)
    endif()
  endif()
endif()
