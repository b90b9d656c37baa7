# The radar of voice indices, the settings record and the option pages, as a library of
# their own so that tests reach them without the program's window.
if(NOT TARGET TimbrixRadar AND TARGET CommonResources)
  add_library(TimbrixRadar STATIC
    ${CMAKE_CURRENT_LIST_DIR}/TimbrixSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GraphMDVP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DlgPropSignal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DlgPropStat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DlgPropRadar.cpp)
  target_include_directories(TimbrixRadar PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(TimbrixRadar PUBLIC CommonResources CommonLibs PlatformUi)
endif()
