# The measurement programs' shell: the shared engine base through a test engine of its own (its
# texts in MeasureTest.rc), the end of a real-time session against the peer recorder, and each
# program's identity (engine, keys, executable) with one table built into a test per program;
# each program's screenshot tool.
if(TARGET CommonResources AND TARGET CommonEngine)
  torvi_add_test(test_measure DIRS CommonLibs/Engine/Measure LIBS CommonEngine CommonResources GUI)
  if(TARGET test_measure)
    target_sources(test_measure PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/EngineTestSupport.cpp
                                        ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/ClientsTestSupport.cpp
                                        ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/IpcTestSupport.cpp)
    target_include_directories(test_measure PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine
                                                    ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients
                                                    ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/Peer
                                                    ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc)
    torvi_embed_resources(test_measure ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Measure/MeasureTest.rc
                          ${CMAKE_SOURCE_DIR}/CommonResources/CommonResources.rc)
    if(TARGET torvi_peer_recorder)
      add_dependencies(test_measure torvi_peer_recorder torvi_peer_hear)
    endif()
  endif()
endif()

foreach(program Rhinomanometry Effigra Sustora Nasilo Pulmeta Bandolo)
  if(TARGET ${program}Core)
    string(TOLOWER ${program} lower)
    torvi_add_program_test(${program} test_${lower} DIRS Measurement)
    if(TARGET test_${lower})
      target_compile_definitions(test_${lower} PRIVATE TORVI_PROGRAM_NAME="${program}")
      if(TARGET ${program})
        add_dependencies(test_${lower} ${program})
      endif()
    endif()
    torvi_add_program_shot(${program})
  endif()
endforeach()
