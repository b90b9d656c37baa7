# The sound-card playback server: its application, document and frame in process on the
# in-memory sound device, in every build (the sanitizer build included). The tests that start
# the program itself live with the engine's clients (test_clients).
if(TARGET ListraCore)
  torvi_add_program_test(Listra test_listra DIRS Listra)
  if(TARGET test_listra)
    target_sources(test_listra PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/IpcTestSupport.cpp)
    target_include_directories(test_listra PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc)
  endif()
endif()
