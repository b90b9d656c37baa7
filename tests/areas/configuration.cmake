# Helper programs that the configuration tests start: a registry writer racing another one, and
# the installer's registry step.
if(TARGET PlatformSystem)
  add_executable(torvi-regwriter ${CMAKE_SOURCE_DIR}/tests/Platform/System/helpers/RegistryWriter.cpp)
  target_link_libraries(torvi-regwriter PRIVATE PlatformSystem)
  if(TARGET test_system)
    add_dependencies(test_system torvi-regwriter torvi-register)
  endif()
endif()
