# Plates large enough for the frame step's second thread, a few frames each
# through plate-replay: the neighbour grid splits from 1000 nodes, the edge
# drawing from 4096 lines. Each script's dumps must be those of a one-core
# run of it (tests/threads/compare.cmake); in the TSan tree any data race
# between the two threads is fatal as well.
file(GLOB threads_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/threads/*.script)
foreach(script ${threads_scripts})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME threads_${name}
    COMMAND ${CMAKE_COMMAND} -DREPLAY=$<TARGET_FILE:plate-replay> -DSCRIPT=${script}
            -DOUT=${CMAKE_CURRENT_BINARY_DIR}/threads_${name} -P ${CMAKE_CURRENT_SOURCE_DIR}/threads/compare.cmake)
  set_tests_properties(threads_${name} PROPERTIES
    LABELS threads ENVIRONMENT "${plate_test_environment}"
    FAIL_REGULAR_EXPRESSION "WARNING: ThreadSanitizer|ERROR: [A-Za-z]+Sanitizer|runtime error:")
endforeach()
add_dependencies(threads-tests plate-replay)

# A short soak in the TSan tree: random commands between frames while the
# plate grows and shrinks, dense enough for the edge drawing to split. (The
# grid's split from 1000 nodes is left to the scripts above: a soak that
# large builds a dense 1000-node plate first and takes many minutes here.)
if(PLATE_TSAN)
  add_test(NAME threads_soak COMMAND plate-soak --frames 300 --max-nodes 400 --seed 7)
  set_tests_properties(threads_soak PROPERTIES
    LABELS "threads;slow" ENVIRONMENT "${plate_test_environment}"
    FAIL_REGULAR_EXPRESSION "WARNING: ThreadSanitizer")
  add_dependencies(threads-tests plate-soak)
endif()
