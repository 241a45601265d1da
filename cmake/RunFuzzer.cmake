# Runs one libFuzzer program for a bounded time on a scratch copy of its seed corpus.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
if(EXISTS ${CORPUS})
  file(COPY ${CORPUS}/ DESTINATION ${WORKDIR})
endif()
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -rss_limit_mb=2048 -timeout=10
          -max_len=65536 -print_final_stats=1 ${WORKDIR}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzzer ${FUZZER} failed with ${rc}")
endif()
