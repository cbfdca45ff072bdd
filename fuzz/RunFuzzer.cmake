# Runs one fuzzer on a fresh copy of its seed corpus.
#   -DFUZZER=<executable> -DSEEDS=<seed folder> -DWORK=<work folder> -DOPTIONS=<list>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/artifacts")
file(COPY "${SEEDS}/" DESTINATION "${WORK}/corpus")
execute_process(
  COMMAND "${FUZZER}" ${OPTIONS} "-artifact_prefix=${WORK}/artifacts/" "${WORK}/corpus"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(GLOB findings "${WORK}/artifacts/*")
  message(FATAL_ERROR "${FUZZER} failed (${result}); inputs kept: ${findings}")
endif()
