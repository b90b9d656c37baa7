# The real-time vowel feedback program: its F1/F2 vowel chart on screen, in images and in print,
# in every build (the sanitizer build included); and a program that shows the chart or saves it
# as pictures and a PDF, for looking at it by hand.
if(TARGET MatcherCore)
  torvi_add_program_test(Matcher test_matcher DIRS Matcher)
  torvi_add_program_tool(Matcher F1F2Demo SOURCES ${CMAKE_SOURCE_DIR}/tests/Matcher/demo/F1F2Demo.cpp)
endif()
# The chart in an executable that carries none of the program's images.
if(TARGET MatcherCore)
  torvi_add_test(test_matcher_bare DIRS Matcher/bare LIBS MatcherCore GUI)
endif()
