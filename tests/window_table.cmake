# The window's component table (facsSteer/window.tsv): what the build step
# that reads it refuses, one broken field at a time.
add_test(NAME window_table_refusals
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/window_table
    -P ${CMAKE_CURRENT_SOURCE_DIR}/window/refusals.cmake)
set_tests_properties(window_table_refusals PROPERTIES LABELS unit)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/window_table)
