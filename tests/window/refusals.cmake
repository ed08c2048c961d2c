# The window's component table is checked as it is read: each case below
# breaks one field of one row of the real table, and the build step must stop
# with the reason; the real table itself must pass.
#   cmake -DSOURCE=repo -DWORK=dir -P refusals.cmake
cmake_minimum_required(VERSION 3.16)
set(table ${SOURCE}/facsSteer/window.tsv)
file(READ ${table} original)

# what | row | column (0 is the name; "drop" drops the last) | new value | the reason said
set(cases
  "a row with a column too few|Label1|drop||17 columns, not 18"
  "a name given twice|Label2|0|Label1|a name is a new identifier"
  "a kind the window does not know|Label1|1|lable|no kind 'lable'"
  "a parent made after the row|Label4|2|GroupBox9|its parent 'GroupBox9' is no window or group box made before it"
  "a label as a parent|Label4|2|Label1|its parent 'Label1' is no window or group box made before it"
  "a second window|GroupBox3|1|window|the first row is the window, and no other"
  "a place that is no whole number|Button2|3|35.5|left is a whole number"
  "a caption no catalogue has|Label1|7|caption.cont|the German catalogue has no 'caption.cont'"
  "a colour by name|Label1|9|white|a colour is #rrggbb"
  "the window's font without its families|MovePlate|10|10|the window's font is a height and its families"
  "a font that is no height|Label1|10|11 Tahoma|a font is a height in pixels"
  "a tab order against the rows' order|ScrollBar_DistRot|11|0|the rows within GroupBox2 go in their tab order"
  "a button that sets a value of the plate|Button2|12|radius|only a scroll bar sets a value of the plate"
  "a scroll bar without its value|ScrollBar1|12|-|a scroll bar sets radius, attach or repel"
  "a component without a place|Button2|6|-|only the idle component has no place")

function(run file out_result out_error)
  execute_process(COMMAND ${CMAKE_COMMAND} -DTABLE=${file} -DCATALOGUE=${SOURCE}/texts/de.txt
      -DHEADER=${WORK}/windowtable.inc -P ${SOURCE}/facsSteer/window.cmake
    RESULT_VARIABLE result ERROR_VARIABLE error)
  set(${out_result} ${result} PARENT_SCOPE)
  string(REGEX REPLACE "[ \n]+" " " error "${error}") # CMake folds long messages
  set(${out_error} "${error}" PARENT_SCOPE)
endfunction()

set(failures 0)
run(${table} result error)
if(NOT result EQUAL 0 OR NOT EXISTS ${WORK}/windowtable.inc)
  message(SEND_ERROR "the real table is refused: ${error}")
  math(EXPR failures "${failures} + 1")
endif()

foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 what)
  list(GET case 1 row)
  list(GET case 2 column)
  list(GET case 3 value)
  list(GET case 4 reason)
  string(REGEX MATCH "\n${row}\t[^\n]*" line "${original}")
  if(NOT line)
    message(FATAL_ERROR "${what}: the table has no row ${row}")
  endif()
  string(SUBSTRING "${line}" 1 -1 line)
  string(REPLACE "\t" ";" fields "${line}")
  if(column STREQUAL "drop")
    list(POP_BACK fields)
  else()
    list(REMOVE_AT fields ${column})
    list(INSERT fields ${column} "${value}")
  endif()
  string(REPLACE ";" "\t" broken "${fields}")
  string(REPLACE "\n${line}\n" "\n${broken}\n" text "${original}")
  file(WRITE ${WORK}/broken.tsv "${text}")
  run(${WORK}/broken.tsv result error)
  string(REGEX REPLACE "[ \n]+" " " reason "${reason}")
  string(FIND "${error}" "${reason}" at)
  if(result EQUAL 0 OR at EQUAL -1)
    message(SEND_ERROR "${what}: not refused with \"${reason}\" (exit ${result}): ${error}")
    math(EXPR failures "${failures} + 1")
  else()
    message(STATUS "refused: ${what}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures} of the window table's checks failed")
endif()
