# The digital tape program's own classes: its track files and the window graphs of its panel,
# with the program's resources (the transport images).
if(TARGET BandoloCore)
  torvi_add_program_test(Bandolo test_bandolo_parts DIRS Bandolo)
endif()
