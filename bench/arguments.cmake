# bench-plate's command line: every number it cannot run is refused with
# status 2 and a message naming it, before the first case starts (nothing on
# standard output); the smallest case it accepts runs.
#   cmake -DBENCH=path/to/bench-plate -P arguments.cmake
set(faults "")

# Each row: the arguments (separated by '|'), then '@' and what standard error
# must say. Each must end with status 2.
set(rows
  "--case|-1|0@--case NODES must be a whole number from 1 to 10000, not '-1'"
  "--case|0|115@--case NODES must be a whole number from 1 to 10000, not '0'"
  "--case|10001|115@not '10001'"
  "--case|99999|5@not '99999'"
  "--case|2147483648|115@not '2147483648'"
  "--case|40|abc@--case ATTACH must be a whole number from 5 to 200, not 'abc'"
  "--case|40|4@ATTACH .* not '4'"
  "--case|40|201@ATTACH .* not '201'"
  "--case|40| 115x@ATTACH .* not ' 115x'"
  "--case|40@--case needs NODES and ATTACH"
  "--settle|-5@--settle FRAMES must be a whole number from 0 to 2147483647, not '-5'"
  "--settle|ten@--settle FRAMES .* not 'ten'"
  "--settle@--settle needs FRAMES"
  "--frames|3@unknown option --frames")

foreach(row ${rows})
  string(REGEX MATCH "^([^@]*)@(.*)$" _ "${row}")
  string(REPLACE "|" ";" args "${CMAKE_MATCH_1}")
  set(expected_error "${CMAKE_MATCH_2}")
  execute_process(COMMAND ${BENCH} ${args} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT status EQUAL 2)
    string(APPEND faults "  '${args}': status ${status}, expected 2\n")
  endif()
  if(NOT err MATCHES "${expected_error}")
    string(APPEND faults "  '${args}': standard error '${err}' does not say '${expected_error}'\n")
  endif()
  if(NOT out STREQUAL "")
    string(APPEND faults "  '${args}': started running: '${out}'\n")
  endif()
endforeach()

# The least of every range is a case that runs.
execute_process(COMMAND ${BENCH} --quick --case 1 5 --settle 0 --no-loop --no-plain
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT out MATCHES "\n\\| 1 \\| 5 \\| [0-9]")
  string(APPEND faults "  --case 1 5 --settle 0: status ${status}, '${out}' '${err}'\n")
endif()

if(faults)
  message(FATAL_ERROR "bench-plate's arguments:\n${faults}")
endif()
