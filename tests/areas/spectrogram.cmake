# The spectrogram program's settings record and settings pages, tested in every build, the
# sanitizer build (no programs) included.
if(TARGET SpectrogramCore)
  torvi_add_program_test(Spectrogram test_spectrogram DIRS Spectrogram)
endif()
