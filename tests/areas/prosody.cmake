# The prosody program: its engine, derived channels and settings pages, the engine in its
# application, its identity in the programs' table, the generator of its sample recording and a
# program that saves the window as a picture, for looking at it by hand. The tests are built in
# every build.
if(TARGET ProsodyCore)
  torvi_add_program_test(Prosody test_prosody DIRS Prosody)
  if(TARGET test_prosody)
    target_sources(test_prosody PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/ClientsTestSupport.cpp
                                        ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/IpcTestSupport.cpp)
    target_include_directories(test_prosody PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients
                                                    ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/Peer
                                                    ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc)
    if(TARGET torvi_peer_recorder)
      add_dependencies(test_prosody torvi_peer_recorder torvi_peer_hear)
    endif()
    if(TARGET Prosody)
      add_dependencies(test_prosody Prosody)
    endif()
  endif()
  torvi_add_program_test(Prosody test_prosody_identity DIRS Measurement)
  if(TARGET test_prosody_identity)
    target_compile_definitions(test_prosody_identity PRIVATE TORVI_PROGRAM_NAME="Prosody")
    if(TARGET Prosody)
      add_dependencies(test_prosody_identity Prosody)
    endif()
  endif()
  torvi_add_program_shot(Prosody)
  torvi_add_program_tool(Prosody prosody-sample SOURCES ${CMAKE_SOURCE_DIR}/tests/Prosody/sample/MakeProsodySample.cpp
                         LIBS TestFixtures NO_RESOURCES)
endif()
