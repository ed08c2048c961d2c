# The window playing scripts and lessons: through the window face of the runner.
if(TARGET test_windowplay)
  target_link_libraries(test_windowplay PRIVATE plate_replay_lib)
endif()
