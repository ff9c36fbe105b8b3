# Writes what a program prints to a file at build time (the bash completion of kadexa-cli).
# cmake -DPROGRAM=... -DARGS="--completion;bash" -DOUTPUT=... -P write_output.cmake
execute_process(COMMAND ${PROGRAM} ${ARGS} OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${PROGRAM} ${ARGS} failed (${rc})")
endif()
