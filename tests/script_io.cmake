# The script runner's input and output tests drive the replay library.
if(TARGET test_script_io)
  target_link_libraries(test_script_io PRIVATE plate_replay_lib)
  target_compile_definitions(test_script_io PRIVATE PLATE_REPLAY_PATH="$<TARGET_FILE:plate-replay>")
  add_dependencies(test_script_io plate-replay)
endif()

# One table of what the runners answer to their command line and their
# standard streams, run against each runner: plate-replay through the window
# and on the plate alone, and the browser edition's node runner when
# tools/build-web.sh has built it (as web.cmake finds it).
add_test(NAME runner_statuses COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/runner_statuses.sh $<TARGET_FILE:plate-replay>)
add_test(NAME runner_statuses_nowindow
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/runner_statuses.sh $<TARGET_FILE:plate-replay> --no-window)
set_tests_properties(runner_statuses runner_statuses_nowindow PROPERTIES LABELS unit ENVIRONMENT "${plate_test_environment}")

find_program(NODE_EXECUTABLE NAMES node nodejs)
if(NOT PLATE_SANITIZE AND NOT PLATE_TSAN AND NOT PLATE_FUZZ AND NODE_EXECUTABLE
   AND EXISTS ${CMAKE_SOURCE_DIR}/build-web/plate-replay.js)
  add_test(NAME web_runner_statuses
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/runner_statuses.sh ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/build-web/plate-replay.js)
  set_tests_properties(web_runner_statuses PROPERTIES LABELS web)
endif()

# The runtime folder's cases run plate-replay once, without a usable TMPDIR.
if(TARGET test_runtime_folder)
  target_compile_definitions(test_runtime_folder PRIVATE PLATE_REPLAY_PATH="$<TARGET_FILE:plate-replay>")
  add_dependencies(test_runtime_folder plate-replay)
endif()
