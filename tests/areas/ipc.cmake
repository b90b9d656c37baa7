# The inter-program layer between real processes: the tests start the helper program (built into
# build/bin beside them) as receiving windows, senders, mutex holders, mapping writers and copies
# of a program running the single-instance handshake. The test side waits in Qt's event loop.
if(TARGET CommonFoundation)
  add_executable(torvi_ipc_helper ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/Helper/IpcHelper.cpp)
  target_link_libraries(torvi_ipc_helper PRIVATE CommonFoundation Qt6::Core)
  torvi_add_test(test_ipc DIRS Platform/System/Ipc CommonLibs/Foundation/Ipc LIBS CommonFoundation Qt6::Core)
  if(TARGET test_ipc)
    add_dependencies(test_ipc torvi_ipc_helper)
    target_include_directories(test_ipc PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc)
  endif()
endif()
