# Every ready lesson (docs/lessons/) plays without an error and to the same
# plate through the window and the plate alone, and its still is the one in
# docs/lessons/; with the browser edition built, through the node runner too.
file(GLOB lesson_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/lessons/*.script)
set(lesson_runners "$<TARGET_FILE:plate-replay>|$<TARGET_FILE:plate-replay>,--no-window")
find_program(NODE_EXECUTABLE NAMES node nodejs)
if(NODE_EXECUTABLE AND EXISTS ${CMAKE_SOURCE_DIR}/build-web/plate-replay.js
   AND NOT (PLATE_SANITIZE OR PLATE_TSAN OR PLATE_FUZZ))
  string(APPEND lesson_runners "|${NODE_EXECUTABLE},${CMAKE_SOURCE_DIR}/build-web/plate-replay.js")
endif()
foreach(lesson ${lesson_scripts})
  get_filename_component(name ${lesson} NAME_WE)
  add_test(NAME lesson_${name}
    COMMAND ${CMAKE_COMMAND} -DLESSON=${lesson} "-DRUNNERS=${lesson_runners}"
      -DWORK=${CMAKE_CURRENT_BINARY_DIR}/lessons -DPICTURE=${CMAKE_SOURCE_DIR}/docs/lessons/${name}.png
      -P ${CMAKE_CURRENT_SOURCE_DIR}/golden/lessons_check.cmake)
  set_tests_properties(lesson_${name} PROPERTIES LABELS golden ENVIRONMENT "${plate_test_environment}")
endforeach()
