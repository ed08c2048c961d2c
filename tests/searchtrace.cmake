# The trace's tests act scripts out through both faces of the runner.
if(TARGET test_searchtrace)
  target_link_libraries(test_searchtrace PRIVATE plate_replay_lib)
  target_compile_definitions(test_searchtrace PRIVATE PLATE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
