# The board recorder: its command line, channel table and front-end control byte on the simulated
# board (read back from the board's digital-output log), its application and frame offscreen, and
# the program itself as real processes (one copy at a time). Built in every build; the process
# cases skip where the program is not built.
if(TARGET CapturoCore)
  torvi_add_program_tool(Capturo CapturoShot SOURCES ${CMAKE_SOURCE_DIR}/tests/Capturo/program/CapturoShot.cpp)
  torvi_add_program_tool(Capturo CapturoMapReader NO_RESOURCES
                         SOURCES ${CMAKE_SOURCE_DIR}/tests/Capturo/program/CapturoMapReader.cpp)
  torvi_add_program_test(Capturo test_capturo DIRS Capturo LIBS PlatformDaq)
  if(TARGET test_capturo)
    if(TARGET Capturo)
      add_dependencies(test_capturo Capturo)
    endif()
    add_dependencies(test_capturo CapturoMapReader)
    # The holder is defined with the board's tests, in a file read after this one: a target check
    # here would always fail, so the dependency is named on the same condition as that file's.
    if(TARGET PlatformDaq AND TARGET DataAcq)
      add_dependencies(test_capturo torvi_daq_holder)
    endif()
    target_sources(test_capturo PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/IpcTestSupport.cpp)
    target_include_directories(test_capturo PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc
                                                    ${CMAKE_CURRENT_SOURCE_DIR}/Capturo)
    target_link_libraries(test_capturo PRIVATE Qt6::Core)
  endif()
endif()
