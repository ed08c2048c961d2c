# Golden replays: every golden/NAME.script runs through plate-replay, once
# through the window and once on the plate alone (--no-window), and each
# standard output must equal golden/NAME.out byte for byte. They pin the whole
# frame step, the commands and the search to the last digit, and that the
# window shows what the plate reports.
file(GLOB golden_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/golden/*.script)
foreach(script ${golden_scripts})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME golden_${name}
    COMMAND ${CMAKE_COMMAND}
      -DREPLAY=$<TARGET_FILE:plate-replay>
      -DSCRIPT=${script}
      -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/golden/${name}.out
      -DACTUAL=${CMAKE_CURRENT_BINARY_DIR}/golden_${name}.actual
      -P ${CMAKE_CURRENT_SOURCE_DIR}/golden/compare.cmake)
  add_test(NAME golden_nowindow_${name}
    COMMAND ${CMAKE_COMMAND}
      -DREPLAY=$<TARGET_FILE:plate-replay>
      -DREPLAY_OPTIONS=--no-window
      -DSCRIPT=${script}
      -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/golden/${name}.out
      -DACTUAL=${CMAKE_CURRENT_BINARY_DIR}/golden_nowindow_${name}.actual
      -P ${CMAKE_CURRENT_SOURCE_DIR}/golden/compare.cmake)
  set_tests_properties(golden_${name} golden_nowindow_${name} PROPERTIES LABELS golden ENVIRONMENT "${plate_test_environment}")
endforeach()

# The parser tests drive the replay library itself and start the program.
if(TARGET test_replay)
  target_link_libraries(test_replay PRIVATE plate_replay_lib)
  target_compile_definitions(test_replay PRIVATE PLATE_REPLAY_PATH="$<TARGET_FILE:plate-replay>"
                                                 PLATE_VERSION="${PROJECT_VERSION}"
                                                 PLATE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(test_replay plate-replay)
endif()
