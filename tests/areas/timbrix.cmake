# The voice quality profile program: its engine, measures and pages; the radar of voice indices
# and the pages of its options sheet; the generator of the demo's sample; and a program that saves
# the window as a picture, for looking at it by hand. Built in every build.
if(TARGET TimbrixCore)
  torvi_add_program_test(Timbrix test_timbrix DIRS Timbrix)
  # Its zone plays through the sound-card playback server when that program is built.
  if(TARGET Listra AND TARGET test_timbrix)
    add_dependencies(test_timbrix Listra)
  endif()
  torvi_add_program_test(Timbrix test_radar DIRS Timbrix/Radar)
  torvi_add_program_test(Timbrix test_radar_sheet DIRS Timbrix/Radar/Sheet)
  torvi_add_program_shot(Timbrix)
  torvi_add_program_tool(Timbrix timbrix-sample SOURCES ${CMAKE_SOURCE_DIR}/tests/Timbrix/sample/MakeVoiceSample.cpp
                         LIBS TestFixtures NO_RESOURCES)
endif()
