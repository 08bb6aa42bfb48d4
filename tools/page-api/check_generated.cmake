# Runs the host's dump and fails when the generated page API differs from what it gives.
execute_process(COMMAND ${DUMP} OUTPUT_FILE ${SCRATCH} RESULT_VARIABLE dumped)
if(NOT dumped EQUAL 0)
  message(FATAL_ERROR "the command-table dump failed (${dumped})")
endif()
execute_process(COMMAND ${NODE} ${GENERATOR} --check ${SCRATCH} ${GENERATED} RESULT_VARIABLE checked)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "the generated page API is out of date")
endif()
