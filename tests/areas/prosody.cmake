# The prosody program's engine and derived channels, tested in every build, the sanitizer build
# (no programs) included.
if(NOT TARGET ProsodyCore AND TARGET CommonLibs AND TARGET PlatformUi)
  add_subdirectory(${CMAKE_SOURCE_DIR}/Prosody ${CMAKE_BINARY_DIR}/ProsodyCore)
endif()
if(TARGET ProsodyCore)
  torvi_add_test(test_prosody DIRS Prosody LIBS ProsodyCore GUI)
endif()
