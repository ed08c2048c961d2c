# The catalogues of the program's texts: the window and the runners in each
# language, and a third language loaded from tests/texts/ at run time.
if(TARGET test_texts)
  target_link_libraries(test_texts PRIVATE plate_replay_lib)
  target_compile_definitions(test_texts PRIVATE TEST_TEXTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/texts"
                                                SOURCE_TEXTS_DIR="${CMAKE_SOURCE_DIR}/texts")
endif()
