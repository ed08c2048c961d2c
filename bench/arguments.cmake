# The benchmarks' command line, through their one parser: every number a
# program cannot run is refused with status 2 and a message naming it, before
# anything starts (nothing on standard output); --help answers with status 0;
# the smallest run it accepts runs.
#   cmake -DBENCH=path/to/bench-plate|bench-searchview|bench-searchtrace|bench-tempo -P arguments.cmake
set(faults "")
get_filename_component(program ${BENCH} NAME)

# Each row: the arguments (separated by '|'), then '@' and what standard error
# must say. Each must end with status 2.
if(program STREQUAL "bench-plate")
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
  # The least of every range is a case that runs; --quick after --case
  # shortens that case and runs no other.
  set(smallest --case 1 5 --quick --settle 0 --no-loop --no-plain)
  set(smallest_output "\n\\| 1 \\| 5 \\| [0-9]")
  set(not_run "\n\\| 40 \\| ")
elseif(program STREQUAL "bench-searchtrace")
  set(rows
    "--nodes|10001@--nodes N must be a whole number from 1 to 10000, not '10001'"
    "--nodes|-3@--nodes N .* not '-3'"
    "--attach|4@--attach A must be a whole number from 5 to 200, not '4'"
    "--repeats|0@--repeats R must be a whole number from 1 to 10000, not '0'"
    "--repeats@--repeats needs R"
    "15@unknown option 15")
  set(smallest --nodes 2 --attach 5 --repeats 1)
  set(smallest_output "\n\\| 2 \\| 5 \\| ")
elseif(program STREQUAL "bench-tempo")
  set(rows
    "--seconds|0@--seconds S must be a whole number from 1 to 600, not '0'"
    "--seconds|2.5@--seconds S .* not '2.5'"
    "--nodes|40,1000@--nodes N must be a whole number from 0 to 10000, not '40,1000'"
    "--nodes|10001@--nodes N .* not '10001'"
    "--nodes@--nodes needs N"
    "--rounds|1@unknown option --rounds")
  set(smallest --seconds 1 --nodes 0)
  set(smallest_output "\n\\| 0 \\| [0-9]")
  set(not_run "\n\\| 40 \\| ")
else()
  set(rows
    "--nodes|10001@--nodes N must be a whole number from 1 to 10000, not '10001'"
    "--nodes|12x@--nodes N must be a whole number from 1 to 10000, not '12x'"
    "--nodes|0@--nodes N .* not '0'"
    "--attach|5000@--attach A must be a whole number from 5 to 200, not '5000'"
    "--attach|4@--attach A .* not '4'"
    "--rounds|1e9@--rounds R must be a whole number from 1 to 10000, not '1e9'"
    "--rounds|0@--rounds R .* not '0'"
    "--frames|10001@--frames F must be a whole number from 1 to 10000, not '10001'"
    "--frames@--frames needs F"
    "--quick@unknown option --quick"
    "10@unknown option 10")
  set(smallest --nodes 1 --attach 5 --rounds 1 --frames 1)
  set(smallest_output "\n\\| 1 \\| 5 \\| 1 \\| [0-9]")
endif()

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

execute_process(COMMAND ${BENCH} ${smallest} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT out MATCHES "${smallest_output}" OR (not_run AND out MATCHES "${not_run}"))
  string(APPEND faults "  '${smallest}': status ${status}, '${out}' '${err}'\n")
endif()

# --help answers on standard output with status 0 and names every option.
execute_process(COMMAND ${BENCH} --help RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT status EQUAL 0 OR NOT out MATCHES "^usage: ${program} " OR NOT err STREQUAL "")
  string(APPEND faults "  --help: status ${status}, '${out}' '${err}'\n")
endif()
foreach(option ${smallest})
  if(option MATCHES "^--" AND NOT out MATCHES "  ${option}")
    string(APPEND faults "  --help does not name ${option}\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "${program}'s arguments:\n${faults}")
endif()
