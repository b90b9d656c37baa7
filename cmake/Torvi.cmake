# Helpers shared by the folders' CMakeLists.

# torvi_glob_sources(<var> <dir>...): the .cpp files of the given folders (not recursive).
function(torvi_glob_sources var)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# torvi_add_test(<name> DIRS <folders under tests/> LIBS <libraries> [GUI])
# One test executable per area; every .cpp of the folders goes into it.
function(torvi_add_test name)
  cmake_parse_arguments(T "GUI" "" "DIRS;LIBS" ${ARGN})
  set(sources)
  foreach(dir ${T_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE TestMainGui)
  else()
    target_link_libraries(${name} PRIVATE TestMain)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} TestFixtures GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TORVI_BIN=${CMAKE_BINARY_DIR}/bin" TIMEOUT 300)
endfunction()

# torvi_add_bench(<name> SOURCES <files> LIBS <libraries>)
function(torvi_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} TestFixtures benchmark::benchmark benchmark::benchmark_main)
endfunction()
