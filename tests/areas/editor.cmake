# The RIFF editor's library (LibTools), and what it shares with the suite (the chunk tree, the
# path, settings and version rules), run through both faces: one executable links both sides,
# whose namespaces keep them apart. Until the editor's program lands, a helper program carries
# its version block.
if(TARGET LibTools AND TARGET CommonLibs)
  torvi_add_test(test_editor DIRS LibTools LIBS LibTools CommonData CommonFoundation)
  if(TARGET test_editor)
    add_executable(torvi-version-chunkel ${CMAKE_SOURCE_DIR}/tests/CommonLibs/Foundation/helpers/VersionHelper.cpp)
    torvi_embed_resources(torvi-version-chunkel ${CMAKE_SOURCE_DIR}/Chunkel/Chunkel.rc)
    add_dependencies(test_editor torvi-version-chunkel torvi-version-a torvi-version-b)
  endif()
endif()
