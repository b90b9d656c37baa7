# The RIFF editor program: its document, the single-file conversion, the batch worker and the
# playback of the open file, with generated files, scripted answers and the in-memory sound device.
if(TARGET ChunkelCore)
  torvi_add_program_test(Chunkel test_chunkel DIRS Chunkel LIBS PlatformAudio)
  if(TARGET test_chunkel)
    target_sources(test_chunkel PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/IpcTestSupport.cpp)
    target_include_directories(test_chunkel PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc)
  endif()
endif()
