# The README's pictures remade from their scripts through the window face of
# the runner; the scroll bars' key rows that the window's keyboard test and
# the browser test share.
if(TARGET test_docs_pictures)
  target_link_libraries(test_docs_pictures PRIVATE plate_replay_lib)
  target_compile_definitions(test_docs_pictures PRIVATE PLATE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
if(TARGET test_keyboard)
  target_compile_definitions(test_keyboard PRIVATE PLATE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
