# The EGG program's computations, its oscillogram and its settings dialogs, tested in every build,
# the sanitizer build (no programs) included.
if(TARGET GlottraCore)
  torvi_add_program_test(Glottra test_glottra DIRS Glottra)
endif()
