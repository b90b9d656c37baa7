# The EGG program: its computations, oscillogram, settings dialogs and engine, tested in every
# build, the sanitizer build (no programs) included; the generator of its sample recording; and a
# program that saves the window as a picture, for looking at it by hand.
if(TARGET GlottraCore)
  torvi_add_program_test(Glottra test_glottra DIRS Glottra)
  if(TARGET Glottra AND TARGET test_glottra)
    add_dependencies(test_glottra Glottra)
  endif()
  if(TARGET torvi_peer_recorder AND TARGET test_glottra)
    add_dependencies(test_glottra torvi_peer_recorder)
  endif()
  torvi_add_program_shot(Glottra)
  torvi_add_program_tool(Glottra glottra-sample SOURCES ${CMAKE_SOURCE_DIR}/tests/Glottra/sample/MakeEggSample.cpp
                         ${CMAKE_SOURCE_DIR}/tests/Glottra/EggRecording.cpp LIBS TestFixtures NO_RESOURCES)
endif()
