# The voice range profile program: its graph (cells, trail, scales, piano, drawing) and its
# settings page, in every build (the sanitizer build, without programs, included).
if(TARGET PhonetogramCore)
  torvi_add_program_test(Phonetogram test_phonetogram DIRS Phonetogram)
endif()
