# Runs one thread script twice through plate-replay: on one core (both halves
# of every job in turn, PLATE_ONE_CORE=1, as the browser edition runs them)
# and then as the program runs, and compares the two dumps byte for byte.
#   cmake -DREPLAY=<plate-replay> -DSCRIPT=<x.script> -DOUT=<prefix> -P compare.cmake
cmake_minimum_required(VERSION 3.16)
foreach(var REPLAY SCRIPT OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "compare.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env PLATE_ONE_CORE=1 ${REPLAY} ${SCRIPT}
  OUTPUT_FILE ${OUT}.one-core.out
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "PLATE_ONE_CORE=1 plate-replay ${SCRIPT} ended with ${status}:\n${errors}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=PLATE_ONE_CORE ${CMAKE_COMMAND} -DREPLAY=${REPLAY} -DSCRIPT=${SCRIPT}
          -DEXPECTED=${OUT}.one-core.out -DACTUAL=${OUT}.two-cores.out
          -P ${CMAKE_CURRENT_LIST_DIR}/../golden/compare.cmake
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "two cores and one core differ on ${SCRIPT}")
endif()
