# Plays one ready lesson, with a dump after it, in the runners given and
# checks that each ends with status 0, no error and the same output, and,
# with PICTURE, that its still (the lesson then a snapshot, in the first
# runner) is the docs' picture byte for byte.
#   cmake -DLESSON=<x.script> -DRUNNERS="<cmd>[|<cmd>...]" -DWORK=<dir> [-DPICTURE=<x.png>] -P lessons_check.cmake
# Each runner is a command with its arguments separated by ";" in place of
# blanks, e.g. "node;build-web/plate-replay.js".
cmake_minimum_required(VERSION 3.16)
get_filename_component(name ${LESSON} NAME_WE)
file(MAKE_DIRECTORY ${WORK})
file(READ ${LESSON} script)
file(WRITE ${WORK}/${name}-dump.script "${script}dump\n")
string(REPLACE "|" "\n" runners "${RUNNERS}")
string(REPLACE "\n" ";" runners "${runners}")
set(first "")
set(first_runner "")
foreach(runner ${runners})
  string(REPLACE "," ";" command "${runner}")
  execute_process(COMMAND ${command} ${WORK}/${name}-dump.script
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "${runner} ${LESSON}: status ${status}\n${err}")
  endif()
  if(out MATCHES "(^|\n)message ")
    message(FATAL_ERROR "${runner} ${LESSON} opens the error box:\n${out}")
  endif()
  if(first_runner STREQUAL "")
    set(first "${out}")
    set(first_runner "${command}")
  elseif(NOT out STREQUAL first)
    message(FATAL_ERROR "${runner} and ${first_runner} end ${LESSON} on other plates")
  endif()
endforeach()
if(PICTURE)
  file(WRITE ${WORK}/${name}-still.script "${script}snapshot ${WORK}/${name}.png\n")
  execute_process(COMMAND ${first_runner} ${WORK}/${name}-still.script OUTPUT_QUIET RESULT_VARIABLE status)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${PICTURE} ${WORK}/${name}.png RESULT_VARIABLE differ)
  if(NOT status EQUAL 0 OR NOT differ EQUAL 0)
    message(FATAL_ERROR "the still of ${LESSON} is not ${PICTURE}: make it again as the README says")
  endif()
endif()
