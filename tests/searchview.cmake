# The search view's tests act scripts out through both faces of the runner,
# and remake the docs' picture of the view.
if(TARGET test_searchview)
  target_link_libraries(test_searchview PRIVATE plate_replay_lib)
  target_compile_definitions(test_searchview PRIVATE PLATE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
