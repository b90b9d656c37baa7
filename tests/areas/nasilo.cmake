# The velum leakage program: its engine on generated speech and airflows in the application
# (volumes, nasalances, interval sources, reversal, document, menus, readout).
if(TARGET NasiloCore)
  torvi_add_program_test(Nasilo test_nasilo_engine DIRS Nasilo)
endif()
