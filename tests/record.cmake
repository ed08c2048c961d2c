# The record tests drive the replay library and read the GIFs back with giflib.
if(TARGET test_record)
  find_package(GIF 5 REQUIRED)
  target_link_libraries(test_record PRIVATE plate_replay_lib GIF::GIF)
  target_compile_definitions(test_record PRIVATE PLATE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
