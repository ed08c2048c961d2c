# The game's tests act scripts out through both faces of the runner.
if(TARGET test_quiz)
  target_link_libraries(test_quiz PRIVATE plate_replay_lib)
endif()
