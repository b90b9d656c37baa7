# The EGG program's computations, tested in every build, the sanitizer build (no programs)
# included.
if(NOT TARGET GlottraCore AND TARGET CommonLibs)
  add_subdirectory(${CMAKE_SOURCE_DIR}/Glottra ${CMAKE_BINARY_DIR}/GlottraCore)
endif()
if(TARGET GlottraCore)
  torvi_add_test(test_glottra DIRS Glottra LIBS GlottraCore)
endif()
