# The simulated acquisition board: the library's calls in process on a virtual clock, and a
# second real process holding a subsystem.
if(TARGET PlatformDaq AND TARGET DataAcq)
  add_executable(torvi_daq_holder ${CMAKE_CURRENT_SOURCE_DIR}/Platform/Daq/Holder/DaqHolder.cpp)
  target_link_libraries(torvi_daq_holder PRIVATE PlatformDaq)
  torvi_add_test(test_daq DIRS Platform/Daq DataAcq/Board LIBS PlatformDaq CommonDsp DataAcq)
  if(TARGET test_daq)
    add_dependencies(test_daq torvi_daq_holder)
    target_sources(test_daq PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc/IpcTestSupport.cpp)
    target_include_directories(test_daq PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Platform/System/Ipc
                                               ${CMAKE_CURRENT_SOURCE_DIR}/Platform/Daq)
    target_link_libraries(test_daq PRIVATE Qt6::Core)
  endif()
endif()
# Realistic inputs for the simulated board and their wiring, for trying the recorder by hand.
if(TARGET PlatformDaq AND TARGET CommonLibs)
  add_executable(workstation-sample ${CMAKE_CURRENT_SOURCE_DIR}/Platform/Daq/sample/WorkstationSample.cpp)
  target_link_libraries(workstation-sample PRIVATE TestFixtures PlatformSystem)
endif()
# Records every simulated input into WSIG files, for looking at them in the analysis programs.
if(TARGET PlatformDaq AND TARGET CommonLibs)
  add_executable(daq-record ${CMAKE_CURRENT_SOURCE_DIR}/Platform/Daq/record/RecordInputs.cpp)
  target_link_libraries(daq-record PRIVATE CommonLibs PlatformDaq)
endif()
