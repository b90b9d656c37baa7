# The glottal efficiency program: its searches on code arrays and generated tracks, and its engine
# in the framework on a generated take.
if(TARGET EffigraCore)
  torvi_add_program_test(Effigra test_effigra_engine DIRS Effigra)
endif()
