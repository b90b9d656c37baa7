# The inter-program layer between real processes: the tests start the helper program (built into
# build/bin beside them) as receiving windows, senders, mutex holders, mapping writers and copies
# of a program running the single-instance handshake.
if(TARGET PlatformSystem AND TARGET CommonLibs)
  add_executable(torvi_ipc_helper ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/Helper/IpcHelper.cpp)
  target_link_libraries(torvi_ipc_helper PRIVATE CommonLibs PlatformSystem)
  torvi_add_test(test_ipc DIRS Platform/System/Ipc CommonLibs/Foundation/Ipc LIBS CommonLibs PlatformSystem)
  if(TARGET test_ipc)
    add_dependencies(test_ipc torvi_ipc_helper)
  endif()
endif()
if(TARGET test_ipc)
  target_include_directories(test_ipc PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc)
endif()
