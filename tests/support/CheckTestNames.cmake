# Fails when a test's name carries the raw bytes of its parameter (a case
# struct without PrintTo): such names change with every build, so that
# "ctest -R" or "--rerun-failed" with a name from an earlier log finds nothing.
execute_process(COMMAND ${CTEST} --test-dir ${BUILD_DIR} -N
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${result}):\n${listing}")
endif()
if(NOT listing MATCHES "GetParam\\(\\) = ")
  message(FATAL_ERROR "no parameterised test listed:\n${listing}")
endif()
string(REGEX MATCHALL "[^\n]*-byte object[^\n]*" raw "${listing}")
if(raw)
  list(JOIN raw "\n" lines)
  message(FATAL_ERROR "test names with raw parameter bytes (give the case a PrintTo):\n${lines}")
endif()
