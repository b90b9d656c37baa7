# The generated takes of the measurement programs (airflows, pressures and speech with known
# truth, in tests/fixtures): the tool that writes one beside a document (build/bin/measure-sample),
# and the tests of the generators.
add_executable(measure-sample ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/sample/MeasureSample.cpp)
target_link_libraries(measure-sample PRIVATE TestFixtures)
torvi_add_test(test_takes DIRS fixtures/Tests LIBS CommonData)
