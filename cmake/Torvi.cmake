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

# Precompiled headers (-DTORVI_PCH=ON): the standard headers nearly every source includes, Qt's
# widget headers for the platform's window layer, and GoogleTest for the tests. Each target
# compiles its own (the compile definitions differ), privately, so nothing reaches a target that
# may not see it: Data and Dsp get the standard headers only. Off by default: measured on a cold
# build they saved under a tenth of the compiler's time and took 4 GB of disk (one header image of
# about 80 MB per target), which a build machine with little disk cannot spare.
option(TORVI_PCH "Precompile the headers most sources include" OFF)
set(TORVI_PCH_STD <algorithm> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <memory> <string>
                  <vector>)
set(TORVI_PCH_QT <QApplication> <QImage> <QPainter> <QString> <QTimer> <QWidget>)
set(TORVI_PCH_TEST <gtest/gtest.h>)

# torvi_precompile(<target> [QT] [TEST]); a target of one or two sources compiles faster without.
function(torvi_precompile target)
  if(NOT TORVI_PCH)
    return()
  endif()
  cmake_parse_arguments(H "QT;TEST" "" "" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS 3)
    return()
  endif()
  set(headers ${TORVI_PCH_STD})
  if(H_QT)
    list(APPEND headers ${TORVI_PCH_QT})
  endif()
  if(H_TEST)
    list(APPEND headers ${TORVI_PCH_TEST})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# torvi_add_area_library(<target> <folder> LIBS <libraries>): one area of a library, its sources
# globbed from the folder, its folder the include directory of whoever links it, the given
# libraries its public link interface (so an area sees exactly the layers it may use).
function(torvi_add_area_library target dir)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  if(NOT IS_DIRECTORY ${dir})
    return()
  endif()
  torvi_glob_sources(sources ${dir})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${dir})
    target_link_libraries(${target} PUBLIC ${A_LIBS})
    torvi_precompile(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${dir})
    target_link_libraries(${target} INTERFACE ${A_LIBS})
  endif()
endfunction()

# torvi_assert_no_qt(<target>...): stops the configuration when a Qt module is in the link
# interface of a target that must stay plain C++ (checked once everything is configured, so a
# later target_link_libraries is caught too).
function(torvi_assert_no_qt)
  foreach(target ${ARGN})
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL _torvi_check_no_qt ${target})")
  endforeach()
endfunction()

function(_torvi_check_no_qt target)
  if(NOT TARGET ${target})
    return()
  endif()
  set(pending ${target})
  set(seen)
  while(pending)
    list(POP_FRONT pending item)
    # Private dependencies of static libraries appear as $<LINK_ONLY:...>.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(item MATCHES "Qt[0-9]")
      message(FATAL_ERROR "${target} must not use Qt, but its link interface holds ${item}")
    endif()
    if(TARGET ${item})
      get_target_property(type ${item} TYPE)
      get_target_property(libs ${item} INTERFACE_LINK_LIBRARIES)
      if(libs)
        list(APPEND pending ${libs})
      endif()
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(libs ${item} LINK_LIBRARIES)
        if(libs)
          list(APPEND pending ${libs})
        endif()
      endif()
    endif()
  endwhile()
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
  torvi_precompile(${name} TEST)
  # A test's own sources are not optimised: they compile about a third faster, and the work they
  # check runs in the libraries, which keep the build's optimisation.
  target_compile_options(${name} PRIVATE -O0)
  # The test mains set QT_QPA_PLATFORM and TORVI_BIN themselves (see tests/support/TestHome.h).
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
endfunction()

# torvi_add_program(NAME <name> [DIR <folder>] [SOURCES <files>] [MAIN <file>] [RC <description>]
#                   [ICON <files the description names>...] [LIBS <libraries>] [TEST])
# A program of the suite in one call. Its folder is DIR, by default the calling CMake file's;
# relative paths are taken from there (the files a description names, from the description's).
#  - <name>Core, a static library of the program's own classes: SOURCES, or else every .cpp of the
#    folder but the main, with the folder as include directory; the program's tests link it. It
#    links LIBS, by default the common dialogs and every area of CommonLibs.
#  - <name>, the executable in build/bin: its main (MAIN, by default <name>Main.cpp) with the
#    resource description compiled into its ".torvi_rsrc" section. Built with TORVI_BUILD_PROGRAMS,
#    or always for a program of the tests (TEST).
function(torvi_add_program)
  cmake_parse_arguments(P "TEST" "NAME;DIR;MAIN;RC" "SOURCES;ICON;LIBS" ${ARGN})
  if(NOT P_NAME)
    message(FATAL_ERROR "torvi_add_program: NAME is missing")
  endif()
  if(P_DIR)
    get_filename_component(dir ${P_DIR} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_LIST_DIR})
  else()
    set(dir ${CMAKE_CURRENT_LIST_DIR})
  endif()
  set(base ${dir})
  if(NOT P_MAIN)
    set(P_MAIN ${dir}/${P_NAME}Main.cpp)
  endif()
  get_filename_component(main ${P_MAIN} ABSOLUTE BASE_DIR ${base})
  set(sources)
  if(P_SOURCES)
    foreach(file ${P_SOURCES})
      get_filename_component(file ${file} ABSOLUTE BASE_DIR ${base})
      list(APPEND sources ${file})
    endforeach()
  else()
    torvi_glob_sources(sources ${dir})
    list(REMOVE_ITEM sources ${main})
  endif()
  if(NOT P_LIBS)
    set(P_LIBS CommonResources CommonLibs)
  endif()
  set(rc)
  set(rc_files)
  if(P_RC)
    get_filename_component(rc ${P_RC} ABSOLUTE BASE_DIR ${base})
    get_filename_component(rc_dir ${rc} DIRECTORY)
    foreach(file ${P_ICON})
      get_filename_component(file ${file} ABSOLUTE BASE_DIR ${rc_dir})
      list(APPEND rc_files ${file})
    endforeach()
    # Every program's description takes in the common dialogs' one.
    if(EXISTS ${CMAKE_SOURCE_DIR}/CommonResources/CommonResources.rc)
      file(GLOB common_pictures CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/CommonResources/res/*.png)
      list(APPEND rc_files ${CMAKE_SOURCE_DIR}/CommonResources/CommonResources.rc ${common_pictures})
    endif()
  endif()

  set(core ${P_NAME}Core)
  add_library(${core} STATIC ${sources})
  target_include_directories(${core} PUBLIC ${dir})
  target_link_libraries(${core} PUBLIC ${P_LIBS})
  torvi_precompile(${core})
  # The program's tests and tools embed the same description (see torvi_add_program_test).
  set_target_properties(${core} PROPERTIES TORVI_PROGRAM_RC "${rc}" TORVI_PROGRAM_RC_FILES "${rc_files}")

  # A program whose main has not landed yet is its library alone.
  if((TORVI_BUILD_PROGRAMS OR P_TEST) AND EXISTS ${main})
    add_executable(${P_NAME} ${main})
    target_link_libraries(${P_NAME} PRIVATE ${core})
    if(rc)
      torvi_embed_resources(${P_NAME} ${rc} ${rc_files})
    endif()
  endif()
endfunction()

# torvi_add_program_test(<program> <name> DIRS <folders under tests/> [LIBS <libraries>])
# A test executable of a program: linked with the program's own classes, carrying the program's
# resource description, so its texts come from where the program's come from.
function(torvi_add_program_test program name)
  cmake_parse_arguments(T "" "" "DIRS;LIBS" ${ARGN})
  torvi_add_test(${name} DIRS ${T_DIRS} LIBS ${program}Core ${T_LIBS} GUI)
  if(TARGET ${name})
    _torvi_embed_program_resources(${program} ${name})
  endif()
endfunction()

# torvi_add_program_tool(<program> <name> SOURCES <files> [LIBS <libraries>] [NO_RESOURCES])
# A helper executable over a program's classes (pictures of its window, its sample data), in
# build/bin, carrying the program's resource description unless NO_RESOURCES.
function(torvi_add_program_tool program name)
  cmake_parse_arguments(T "NO_RESOURCES" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${program}Core ${T_LIBS})
  if(NOT T_NO_RESOURCES)
    _torvi_embed_program_resources(${program} ${name})
  endif()
endfunction()

# torvi_add_program_shot(<program>): <program>Shot in build/bin, the one screenshot source of the
# tests (tests/support/ProgramShot.cpp) built against the program's library and resources.
function(torvi_add_program_shot program)
  torvi_add_program_tool(${program} ${program}Shot SOURCES ${CMAKE_SOURCE_DIR}/tests/support/ProgramShot.cpp)
  target_compile_definitions(${program}Shot PRIVATE TORVI_PROGRAM_NAME="${program}")
endfunction()

function(_torvi_embed_program_resources program target)
  get_target_property(rc ${program}Core TORVI_PROGRAM_RC)
  get_target_property(rc_files ${program}Core TORVI_PROGRAM_RC_FILES)
  if(rc)
    if(NOT rc_files)
      set(rc_files)
    endif()
    torvi_embed_resources(${target} ${rc} ${rc_files})
  endif()
endfunction()

# torvi_add_bench(<name> SOURCES <files> LIBS <libraries>)
function(torvi_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} TestFixtures benchmark::benchmark benchmark::benchmark_main)
endfunction()
