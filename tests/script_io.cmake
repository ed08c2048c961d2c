# The script runner's input and output tests drive the replay library.
if(TARGET test_script_io)
  target_link_libraries(test_script_io PRIVATE plate_replay_lib)
  target_compile_definitions(test_script_io PRIVATE PLATE_REPLAY_PATH="$<TARGET_FILE:plate-replay>")
  add_dependencies(test_script_io plate-replay)
endif()
