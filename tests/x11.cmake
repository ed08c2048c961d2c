# The real program in a real X window on a private Xvfb: a smoke test (start,
# see the window, close it, exit status 0) and a session driven with real
# input events. Each uses its own display number; ctest runs them one by one.
find_program(PYTHON3_PROGRAM python3 REQUIRED)
set(x11_dir ${CMAKE_CURRENT_SOURCE_DIR}/x11)
add_test(NAME x11_smoke COMMAND ${PYTHON3_PROGRAM} ${x11_dir}/smoke.py $<TARGET_FILE:astar-graph> :91)
add_test(NAME x11_session COMMAND ${PYTHON3_PROGRAM} ${x11_dir}/session.py $<TARGET_FILE:astar-graph> :92)
set_tests_properties(x11_smoke x11_session PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
if(PLATE_SANITIZE)
  # Known leaks of libraries outside the program, each named with its reason.
  set_tests_properties(x11_smoke x11_session PROPERTIES
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp:print_suppressions=0")
endif()
