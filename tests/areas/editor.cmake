# The RIFF editor's libraries (LibTools, LibRC), and what it shares with the suite (the chunk tree,
# the path, settings and version rules), run through both faces: one executable links both sides,
# whose namespaces keep them apart. The tests carry the editor's resource description, so its
# dialogs read their strings and pictures as the program does; until the editor's program lands, a
# helper program carries its version block.
if(TARGET LibTools AND TARGET LibRC AND TARGET CommonLibs)
  torvi_add_test(test_editor DIRS LibTools LibRC LIBS LibRC LibTools CommonData CommonFoundation GUI)
  if(TARGET test_editor)
    torvi_embed_resources(test_editor ${CMAKE_SOURCE_DIR}/audio-signal/Chunkel/Chunkel.rc
                          ${CMAKE_SOURCE_DIR}/audio-signal/Chunkel/res/Chunkel.png ${CMAKE_SOURCE_DIR}/audio-signal/Chunkel/res/Chunks.png
                          ${CMAKE_SOURCE_DIR}/audio-signal/Chunkel/res/Splash.png
                          ${CMAKE_SOURCE_DIR}/audio-signal/Chunkel/res/Toolbar.png)
    add_executable(torvi-version-chunkel ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Foundation/helpers/VersionHelper.cpp)
    torvi_embed_resources(torvi-version-chunkel ${CMAKE_SOURCE_DIR}/audio-signal/Chunkel/Chunkel.rc
                          ${CMAKE_SOURCE_DIR}/audio-signal/Chunkel/res/Chunkel.png ${CMAKE_SOURCE_DIR}/audio-signal/Chunkel/res/Chunks.png
                          ${CMAKE_SOURCE_DIR}/audio-signal/Chunkel/res/Splash.png
                          ${CMAKE_SOURCE_DIR}/audio-signal/Chunkel/res/Toolbar.png)
    add_dependencies(test_editor torvi-version-chunkel torvi-version-a torvi-version-b)
  endif()
endif()
# The editor's player and recorder: on the in-memory sound device with a virtual clock, and once
# through ALSA's file plugin.
if(TARGET LibDev)
  torvi_add_test(test_editor_audio DIRS LibDev LIBS LibDev)
  if(TARGET test_editor_audio)
    target_sources(test_editor_audio PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/IpcTestSupport.cpp)
    target_include_directories(test_editor_audio PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc)
    target_link_libraries(test_editor_audio PRIVATE Qt6::Core)
  endif()
endif()
