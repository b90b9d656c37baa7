# The radar of voice indices and the option pages of the voice quality profile program. The
# library is also built when the programs are not, so the tests always run.
include(${CMAKE_SOURCE_DIR}/Timbrix/radar.cmake)
if(TARGET TimbrixRadar)
  torvi_add_test(test_radar DIRS Timbrix/Radar LIBS TimbrixRadar GUI)
  if(TARGET test_radar AND COMMAND torvi_embed_resources)
    torvi_embed_resources(test_radar ${CMAKE_SOURCE_DIR}/Timbrix/Timbrix.rc ${CMAKE_SOURCE_DIR}/Timbrix/res/Timbrix.png
                          ${CMAKE_SOURCE_DIR}/CommonResources/CommonResources.rc)
  endif()
endif()
# The pages in the program's options sheet, with its engine.
if(NOT TARGET TimbrixCore AND TARGET CommonLibs AND TARGET PlatformUi)
  add_subdirectory(${CMAKE_SOURCE_DIR}/Timbrix ${CMAKE_BINARY_DIR}/TimbrixCore)
endif()
if(TARGET TimbrixCore)
  torvi_add_test(test_radar_sheet DIRS Timbrix/Radar/Sheet LIBS TimbrixCore GUI)
  if(TARGET test_radar_sheet AND COMMAND torvi_embed_resources)
    torvi_embed_resources(test_radar_sheet ${CMAKE_SOURCE_DIR}/Timbrix/Timbrix.rc
                          ${CMAKE_SOURCE_DIR}/Timbrix/res/Timbrix.png ${CMAKE_SOURCE_DIR}/CommonResources/CommonResources.rc)
  endif()
endif()
