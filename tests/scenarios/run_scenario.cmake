# Runs one scenario with `glintvale run` on a data folder of its own, emptied first, so no run sees
# what an earlier one left behind.
#
#   cmake -DGLINTVALE=exe -DSCENARIO=file.json -DDATA=dir [-DOPTIONS=--summary]
#         [-DCODE=2] [-DEXPECT=regex1;regex2] [-DCOMPARE=dir] -P run_scenario.cmake
#
# Passes when the run exits with CODE (default 0), its output matches every EXPECT regex and, with
# COMPARE, the data folder ends up holding exactly the files of that folder, byte for byte.
foreach(var GLINTVALE SCENARIO DATA)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_scenario.cmake: -D${var}=... is missing")
  endif()
endforeach()
if(NOT DEFINED CODE)
  set(CODE 0)
endif()

file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")

execute_process(COMMAND "${GLINTVALE}" run "${SCENARIO}" --data "${DATA}" ${OPTIONS}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
# Shown whatever the outcome, so a failing test's log says what the game did.
message("${out}${err}")
if(NOT code STREQUAL "${CODE}")
  message(FATAL_ERROR "glintvale run ${SCENARIO} exited with ${code}, expected ${CODE}")
endif()
foreach(pattern IN LISTS EXPECT)
  if(NOT "${out}${err}" MATCHES "${pattern}")
    message(FATAL_ERROR "the output of glintvale run ${SCENARIO} does not match \"${pattern}\"")
  endif()
endforeach()
if(DEFINED COMPARE)
  file(GLOB_RECURSE made RELATIVE "${DATA}" "${DATA}/*")
  file(GLOB_RECURSE kept RELATIVE "${COMPARE}" "${COMPARE}/*")
  list(SORT made)
  list(SORT kept)
  if(NOT made STREQUAL kept)
    message(FATAL_ERROR "the run left the files [${made}], ${COMPARE} holds [${kept}]")
  endif()
  foreach(f IN LISTS made)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${DATA}/${f}" "${COMPARE}/${f}" RESULT_VARIABLE differ)
    if(differ)
      message(FATAL_ERROR "${f} differs from ${COMPARE}/${f}: make that folder again with the first run (see README)")
    endif()
  endforeach()
endif()
