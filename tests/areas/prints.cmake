# Printing from the command line against the window, over every analysis program's sample
# document: the programs, their screenshot tools and the sample generators it runs. The tools are
# made by later areas, so the dependencies are added once every area is read.
torvi_add_test(test_prints DIRS Prints LIBS CommonData TestNoPrograms)
function(_torvi_prints_dependencies)
  if(NOT TARGET test_prints)
    return()
  endif()
  foreach(program Timbrix Prosody Glottra Spectrogram Phonetogram Rhinomanometry Effigra Sustora Nasilo Pulmeta
                  Bandolo)
    foreach(target ${program} ${program}Shot)
      if(TARGET ${target})
        add_dependencies(test_prints ${target})
      endif()
    endforeach()
  endforeach()
  foreach(tool timbrix-sample prosody-sample glottra-sample spectrogram-sample phonetogram-sample measure-sample)
    if(TARGET ${tool})
      add_dependencies(test_prints ${tool})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL _torvi_prints_dependencies)
