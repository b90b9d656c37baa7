# The task-bar icon: its view, frame and icon in-process, and the program itself started as a
# real process beside the real manager (skipped where the programs are not built). The manager's
# stand-in notes whether the icon started it.
if(TARGET TrayletCore)
  torvi_add_program_test(Traylet test_traylet DIRS Traylet)
  if(TARGET test_traylet)
    target_sources(test_traylet PRIVATE ${CMAKE_SOURCE_DIR}/tests/Platform/System/Ipc/IpcTestSupport.cpp)
    target_include_directories(test_traylet PRIVATE ${CMAKE_SOURCE_DIR}/tests/Platform/System/Ipc)
    foreach(program torvi_ipc_helper torvi-program-plain Traylet Centrova)
      if(TARGET ${program})
        add_dependencies(test_traylet ${program})
      endif()
    endforeach()
  endif()
endif()
# A program that saves the screen while the icon shows, for looking at it by hand.
if(TARGET TrayletCore)
  torvi_add_program_tool(Traylet TrayletShot SOURCES ${CMAKE_SOURCE_DIR}/tests/Traylet/program/TrayletShot.cpp)
endif()
