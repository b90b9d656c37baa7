# The prosody program's engine, derived channels and settings pages, tested in every build, the
# sanitizer build (no programs) included.
if(TARGET ProsodyCore)
  torvi_add_program_test(Prosody test_prosody DIRS Prosody)
endif()
