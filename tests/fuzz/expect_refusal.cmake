# Runs PROGRAM with ARGS (separated by "|") and passes only when it fails on its own
# terms: a non-zero exit status, not a crash or a signal, and REASON in what
# it wrote to its error output.
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${args} RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT status MATCHES "^[0-9]+$" OR status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with \"${status}\" where it should have refused:\n${err}")
endif()
string(FIND "${err}" "${REASON}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} failed without saying \"${REASON}\":\n${err}")
endif()
