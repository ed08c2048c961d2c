# The real program in a real X window on a private Xvfb: a smoke test (start,
# see the window, close it, exit status 0) and a session driven with real
# input events. Each starts its own Xvfb on a free display; ctest runs them one by one.
# Without Xvfb or xdotool they say "skipped: no Xvfb" (or xdotool) and CTest
# counts them as skipped; test.sh installs both, so CI always runs them.
# They are written in Python: without python3 (a desktop-only set-up) they
# are left out, and the program still builds.
find_program(PYTHON3_PROGRAM python3)
if(NOT PYTHON3_PROGRAM)
  message(STATUS "No python3: the X11 tests are left out")
  return()
endif()
set(x11_dir ${CMAKE_CURRENT_SOURCE_DIR}/x11)
add_test(NAME x11_smoke COMMAND ${PYTHON3_PROGRAM} ${x11_dir}/smoke.py $<TARGET_FILE:astar-graph>)
add_test(NAME x11_session COMMAND ${PYTHON3_PROGRAM} ${x11_dir}/session.py $<TARGET_FILE:astar-graph>)
set_tests_properties(x11_smoke x11_session PROPERTIES
  LABELS x11 TIMEOUT 120 RUN_SERIAL TRUE SKIP_RETURN_CODE 77 ENVIRONMENT "${plate_test_environment}")
add_test(NAME x11_window_gone COMMAND ${PYTHON3_PROGRAM} ${x11_dir}/window_gone.py $<TARGET_FILE:astar-graph>)
set_tests_properties(x11_window_gone PROPERTIES
  LABELS x11 TIMEOUT 120 RUN_SERIAL TRUE SKIP_RETURN_CODE 77 ENVIRONMENT "${plate_test_environment}")
