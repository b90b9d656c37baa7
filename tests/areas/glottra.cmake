# The EGG program: its computations, oscillogram, settings dialogs and engine, tested in every
# build; the generator of its sample recording; and a
# program that saves the window as a picture, for looking at it by hand.
if(TARGET GlottraCore)
  torvi_add_program_test(Glottra test_glottra DIRS Glottra)
  if(TARGET Glottra AND TARGET test_glottra)
    add_dependencies(test_glottra Glottra)
  endif()
  torvi_add_program_shot(Glottra)
  torvi_add_program_tool(Glottra glottra-sample SOURCES ${CMAKE_SOURCE_DIR}/tests/Glottra/sample/MakeEggSample.cpp
                         ${CMAKE_SOURCE_DIR}/tests/Glottra/EggRecording.cpp LIBS TestFixtures NO_RESOURCES)
endif()
# Its identity (engine, keys, executable) checked against its row of the programs' table.
if(TARGET GlottraCore)
  torvi_add_program_test(Glottra test_glottra_identity DIRS Measurement)
  if(TARGET test_glottra_identity)
    target_compile_definitions(test_glottra_identity PRIVATE TORVI_PROGRAM_NAME="Glottra")
    if(TARGET Glottra)
      add_dependencies(test_glottra_identity Glottra)
    endif()
  endif()
endif()
# Its recordings, against the stand-in recorder and playback server.
if(TARGET GlottraCore)
  torvi_add_program_test(Glottra test_glottra_record DIRS Glottra/Record)
  if(TARGET test_glottra_record)
    target_sources(test_glottra_record PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/ClientsTestSupport.cpp
                                               ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/IpcTestSupport.cpp
                                               ${CMAKE_CURRENT_SOURCE_DIR}/Glottra/EggRecording.cpp)
    target_include_directories(test_glottra_record PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients
                                                           ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/Peer
                                                           ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc
                                                           ${CMAKE_CURRENT_SOURCE_DIR}/Glottra)
    if(TARGET torvi_peer_recorder)
      add_dependencies(test_glottra_record torvi_peer_recorder torvi_peer_hear)
    endif()
  endif()
endif()
