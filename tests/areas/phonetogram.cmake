# The voice range profile program: its graph (cells, trail, scales, piano, drawing) and its
# settings page; its engine in the application (median, notes, cut, documents, options); and the
# sessions with the stand-in recorder and playback server as real processes. In every build.
if(TARGET PhonetogramCore)
  torvi_add_program_test(Phonetogram test_phonetogram DIRS Phonetogram)
  torvi_add_program_test(Phonetogram test_phonetogram_engine DIRS Phonetogram/Engine)
  if(TARGET CommonEngine AND TARGET torvi_peer_recorder)
    torvi_add_program_test(Phonetogram test_phonetogram_session DIRS Phonetogram/Session LIBS TestFixtures)
    if(TARGET test_phonetogram_session)
      add_dependencies(test_phonetogram_session torvi_peer_recorder torvi_peer_hear)
      # The check with the real sound-card recorder starts the program when it is built.
      if(TARGET Tapiro)
        add_dependencies(test_phonetogram_session Tapiro)
        # Its single values come from its view.
        if(EXISTS ${CMAKE_SOURCE_DIR}/Tapiro/CTapiroView.cpp)
          target_compile_definitions(test_phonetogram_session PRIVATE TORVI_TAPIRO_POSTS_VALUES)
        endif()
      endif()
      target_sources(test_phonetogram_session PRIVATE
                     ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/IpcTestSupport.cpp
                     ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/ClientsTestSupport.cpp)
      target_include_directories(test_phonetogram_session PRIVATE
                                 ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc
                                 ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients
                                 ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/Peer
                                 ${CMAKE_CURRENT_SOURCE_DIR}/Phonetogram/sample)
    endif()
  endif()
  torvi_add_program_shot(Phonetogram)
  torvi_add_program_tool(Phonetogram phonetogram-sample SOURCES ${CMAKE_SOURCE_DIR}/tests/Phonetogram/sample/MakePhonetogramSample.cpp
                         NO_RESOURCES)
  target_include_directories(phonetogram-sample PRIVATE ${CMAKE_SOURCE_DIR}/tests/Phonetogram/sample)
endif()
