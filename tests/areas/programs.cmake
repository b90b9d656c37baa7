# Every analysis program's commands (menu states with and without a document, keys of greyed
# commands, toolbar) and its refusal of files that are no document: one table built into a test
# per program against its own library.
foreach(program Timbrix Prosody Glottra Spectrogram Phonetogram Matcher Rhinomanometry Effigra Sustora Nasilo
                Pulmeta Bandolo)
  if(TARGET ${program}Core)
    string(TOLOWER ${program} lower)
    torvi_add_program_test(${program} test_${lower}_commands DIRS Programs LIBS TestFixtures)
    if(TARGET test_${lower}_commands)
      target_compile_definitions(test_${lower}_commands PRIVATE TORVI_PROGRAM_NAME="${program}")
    endif()
  endif()
endforeach()
