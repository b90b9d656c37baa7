# The RIFF editor's libraries (LibTools, LibRC), and what it shares with the suite (the chunk tree,
# the path, settings and version rules), run through both faces: one executable links both sides,
# whose namespaces keep them apart. The tests carry the editor's resource description, so its
# dialogs read their strings and pictures as the program does; until the editor's program lands, a
# helper program carries its version block.
if(TARGET LibTools AND TARGET LibRC AND TARGET CommonLibs)
  torvi_add_test(test_editor DIRS LibTools LibRC LIBS LibRC LibTools CommonData CommonFoundation GUI)
  if(TARGET test_editor)
    torvi_embed_resources(test_editor ${CMAKE_SOURCE_DIR}/Chunkel/Chunkel.rc
                          ${CMAKE_SOURCE_DIR}/Chunkel/res/Chunkel.png ${CMAKE_SOURCE_DIR}/Chunkel/res/Chunks.png
                          ${CMAKE_SOURCE_DIR}/Chunkel/res/Splash.png)
    add_executable(torvi-version-chunkel ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Foundation/helpers/VersionHelper.cpp)
    torvi_embed_resources(torvi-version-chunkel ${CMAKE_SOURCE_DIR}/Chunkel/Chunkel.rc)
    add_dependencies(test_editor torvi-version-chunkel torvi-version-a torvi-version-b)
  endif()
endif()
