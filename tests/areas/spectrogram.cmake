# The spectrogram program: its settings record and pages, its engine in the application, its
# identity in the programs' table, the generator of its sample recordings and a program that
# saves the window as a picture, for looking at it by hand. The tests are built in every build.
if(TARGET SpectrogramCore)
  torvi_add_program_test(Spectrogram test_spectrogram DIRS Spectrogram)
  torvi_add_program_test(Spectrogram test_spectrogram_identity DIRS Measurement)
  if(TARGET test_spectrogram_identity)
    target_compile_definitions(test_spectrogram_identity PRIVATE TORVI_PROGRAM_NAME="Spectrogram")
    if(TARGET Spectrogram)
      add_dependencies(test_spectrogram_identity Spectrogram)
    endif()
  endif()
  if(TARGET Spectrogram AND TARGET test_spectrogram)
    add_dependencies(test_spectrogram Spectrogram)
  endif()
  torvi_add_program_shot(Spectrogram)
  torvi_add_program_tool(Spectrogram spectrogram-sample
                         SOURCES ${CMAKE_SOURCE_DIR}/tests/Spectrogram/sample/MakeSpectrogramSample.cpp
                         LIBS TestFixtures NO_RESOURCES)
endif()
