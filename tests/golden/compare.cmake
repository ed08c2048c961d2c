# Runs plate-replay on one golden script and compares its standard output byte
# for byte with the recorded dump.
#   cmake -DREPLAY=<plate-replay> [-DREPLAY_OPTIONS=<option>] -DSCRIPT=<x.script> -DEXPECTED=<x.out>
#         -DACTUAL=<file> -P compare.cmake
cmake_minimum_required(VERSION 3.16)
foreach(var REPLAY SCRIPT EXPECTED ACTUAL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "compare.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(
  COMMAND ${REPLAY} ${REPLAY_OPTIONS} ${SCRIPT}
  OUTPUT_FILE ${ACTUAL}
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "plate-replay ${REPLAY_OPTIONS} ${SCRIPT} ended with ${status}:\n${errors}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED} ${ACTUAL} RESULT_VARIABLE differ)
if(differ EQUAL 0)
  return()
endif()

# Name the first line that differs, so that a failure says where the plate went another way.
file(READ ${EXPECTED} expected_text)
file(READ ${ACTUAL} actual_text)
string(REPLACE ";" "\\;" expected_text "${expected_text}")
string(REPLACE ";" "\\;" actual_text "${actual_text}")
string(REPLACE "\n" ";" expected_lines "${expected_text}")
string(REPLACE "\n" ";" actual_lines "${actual_text}")
list(LENGTH expected_lines expected_count)
list(LENGTH actual_lines actual_count)
set(line 0)
while(line LESS expected_count AND line LESS actual_count)
  list(GET expected_lines ${line} e)
  list(GET actual_lines ${line} a)
  if(NOT e STREQUAL a)
    break()
  endif()
  math(EXPR line "${line} + 1")
endwhile()
math(EXPR number "${line} + 1")
set(e "<end of file>")
set(a "<end of file>")
if(line LESS expected_count)
  list(GET expected_lines ${line} e)
endif()
if(line LESS actual_count)
  list(GET actual_lines ${line} a)
endif()
message(FATAL_ERROR "${ACTUAL} differs from ${EXPECTED} at line ${number}:\n"
                    "  expected: ${e}\n  actual:   ${a}")
