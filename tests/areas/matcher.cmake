# The real-time vowel feedback program: its F1/F2 vowel chart on screen, in images and in print,
# and its frame analysis, in every build (the sanitizer build included); its identity in the
# programs' table; its sessions with the stand-in recorder as a real process, and with the
# sound-card recorder's capture chain; a program that shows
# the chart or saves it as pictures and a PDF, the screenshot tool and the generator of a vowel
# sequence for the stand-in recorder, for looking at it by hand.
if(TARGET MatcherCore)
  torvi_add_program_test(Matcher test_matcher DIRS Matcher)
  torvi_add_program_tool(Matcher F1F2Demo SOURCES ${CMAKE_SOURCE_DIR}/tests/Matcher/demo/F1F2Demo.cpp)
  torvi_add_program_test(Matcher test_matcher_identity DIRS Measurement)
  if(TARGET test_matcher_identity)
    target_compile_definitions(test_matcher_identity PRIVATE TORVI_PROGRAM_NAME="Matcher")
    if(TARGET Matcher)
      add_dependencies(test_matcher_identity Matcher)
    endif()
  endif()
  if(TARGET CommonEngine AND TARGET torvi_peer_recorder)
    torvi_add_program_test(Matcher test_matcher_session DIRS Matcher/Session LIBS TestFixtures)
    if(TARGET test_matcher_session)
      add_dependencies(test_matcher_session torvi_peer_recorder torvi_peer_hear)
      target_sources(test_matcher_session PRIVATE
                     ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/IpcTestSupport.cpp
                     ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/ClientsTestSupport.cpp)
      target_include_directories(test_matcher_session PRIVATE
                                 ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc
                                 ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients
                                 ${CMAKE_CURRENT_SOURCE_DIR}/CommonLibs/Engine/Clients/Peer
                                 ${CMAKE_CURRENT_SOURCE_DIR}/Matcher)
    endif()
  endif()
  # The sound-card recorder's capture chain through ALSA's file plugin into the program.
  if(TARGET TapiroCore)
    torvi_add_program_test(Matcher test_matcher_soundcard DIRS Matcher/SoundCard LIBS TapiroCore TestFixtures)
    if(TARGET test_matcher_soundcard)
      target_sources(test_matcher_soundcard PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/IpcTestSupport.cpp)
      target_include_directories(test_matcher_soundcard PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc
                                 ${CMAKE_CURRENT_SOURCE_DIR}/Matcher ${CMAKE_SOURCE_DIR}/Tapiro)
    endif()
  endif()
  torvi_add_program_shot(Matcher)
  torvi_add_program_tool(Matcher matcher-sample SOURCES ${CMAKE_SOURCE_DIR}/tests/Matcher/sample/MakeMatcherSample.cpp
                         LIBS TestFixtures NO_RESOURCES)
endif()
# The chart in an executable that carries none of the program's images.
if(TARGET MatcherCore)
  torvi_add_test(test_matcher_bare DIRS Matcher/bare LIBS MatcherCore GUI)
endif()
