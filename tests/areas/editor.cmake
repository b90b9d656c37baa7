# The RIFF editor's library (LibTools), and the chunk tree it shares with the suite, run through
# both faces: one executable links both sides, whose namespaces keep them apart.
if(TARGET LibTools AND TARGET CommonLibs)
  torvi_add_test(test_editor DIRS LibTools LIBS LibTools CommonData)
endif()
