# Runs COMMAND (a list) and fails unless it exits with EXPECT_CODE and prints nothing.
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code STREQUAL "${EXPECT_CODE}")
  message(FATAL_ERROR "exit code ${code}, expected ${EXPECT_CODE}\nstdout: ${out}\nstderr: ${err}")
endif()
if(NOT out STREQUAL "" OR NOT err STREQUAL "")
  message(FATAL_ERROR "expected no output\nstdout: ${out}\nstderr: ${err}")
endif()
message(STATUS "exit code ${code}, no output")
