# The manager: its frame, document and splash in-process, and the program itself started as real
# processes beside the inter-program helper (skipped where the program is not built).
if(TARGET CentrovaCore)
  torvi_add_program_test(Centrova test_centrova DIRS Centrova)
  if(TARGET test_centrova)
    target_sources(test_centrova PRIVATE ${CMAKE_SOURCE_DIR}/tests/Platform/System/Ipc/IpcTestSupport.cpp)
    target_include_directories(test_centrova PRIVATE ${CMAKE_SOURCE_DIR}/tests/Platform/System/Ipc)
    # The helper is defined with the message bus's tests, in a file read after this one: named on
    # the same condition as there, since a target check here would always fail.
    if(TARGET CommonFoundation)
      add_dependencies(test_centrova torvi_ipc_helper)
    endif()
    if(TARGET Centrova)
      add_dependencies(test_centrova Centrova)
    endif()
    # The system page's program list reads version blocks: one of the suite, and the two faulty
    # ones of the foundation's tests.
    set(helpers ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Foundation/helpers)
    add_executable(torvi-version-suite ${helpers}/VersionHelper.cpp)
    torvi_embed_resources(torvi-version-suite ${helpers}/Suite.rc)
    add_dependencies(test_centrova torvi-version-suite torvi-version-a torvi-version-b)
  endif()
endif()
# A program that saves pictures of the manager's windows, for looking at them by hand.
if(TARGET CentrovaCore)
  torvi_add_program_tool(Centrova CentrovaShot SOURCES ${CMAKE_SOURCE_DIR}/tests/Centrova/program/CentrovaShot.cpp)
endif()
# Stand-ins for installed analysis programs, built in every build: each notes where and how it was
# started. One carries an icon larger than the list's and a full template string; the other a
# one-line string and no icon.
if(TARGET CentrovaCore)
  set(stand_in ${CMAKE_SOURCE_DIR}/tests/Centrova/helpers)
  add_executable(torvi-program-egg ${stand_in}/ProgramHelper.cpp)
  torvi_embed_resources(torvi-program-egg ${stand_in}/EggProgram.rc ${stand_in}/res/Egg.png)
  add_executable(torvi-program-plain ${stand_in}/ProgramHelper.cpp)
  torvi_embed_resources(torvi-program-plain ${stand_in}/PlainProgram.rc)
  if(TARGET test_centrova)
    add_dependencies(test_centrova torvi-program-egg torvi-program-plain)
    if(TARGET Timbrix)
      add_dependencies(test_centrova Timbrix)
    endif()
  endif()
  # An installation to look at: centrova-sample <TORVI_HOME>.
  torvi_add_program_tool(Centrova centrova-sample SOURCES ${CMAKE_SOURCE_DIR}/tests/Centrova/sample/MakeCentrovaSample.cpp
                         NO_RESOURCES)
  add_dependencies(centrova-sample torvi-program-egg torvi-program-plain)
endif()
