# The script runner's input and output tests drive the replay library.
if(TARGET test_script_io)
  target_link_libraries(test_script_io PRIVATE plate_replay_lib)
endif()
