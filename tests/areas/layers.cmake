# The layers hold by construction: compiled with nothing but an area's usage requirements, a
# source that includes a Qt header the area may not use fails. Data and Dsp see no Qt at all;
# Foundation sees no Qt GUI module. Each check builds a one-line source of its own (outside the
# normal build) and passes when the compiler reports the header missing.
set(layer_checks
  "CommonData:QString,QPainter,QWidget"
  "CommonDsp:QString,QPainter,QWidget"
  "CommonFoundation:QPainter,QWidget")
foreach(check ${layer_checks})
  string(REPLACE ":" ";" parts ${check})
  list(GET parts 0 area)
  list(GET parts 1 headers)
  string(REPLACE "," ";" headers ${headers})
  if(NOT TARGET ${area})
    continue()
  endif()
  foreach(header ${headers})
    set(probe layer_${area}_${header})
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/layers/${probe}.cpp
         CONTENT "#include <${header}>\nint ${probe}();\n")
    add_library(${probe} OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_BINARY_DIR}/layers/${probe}.cpp)
    target_link_libraries(${probe} PRIVATE ${area})
    add_test(NAME layers.${area}.no_${header}
             COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${probe})
    # GCC and Clang name the missing header this way; any other outcome (the header found, an
    # unrelated error) fails the check.
    set_tests_properties(layers.${area}.no_${header} PROPERTIES
                         PASS_REGULAR_EXPRESSION "${header}: No such file or directory|'${header}' file not found"
                         RESOURCE_LOCK build_tree TIMEOUT 300)
  endforeach()
endforeach()
