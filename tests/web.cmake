# The browser edition (build-web/, made by tools/build-web.sh): every golden
# script through the node runner, whose output must equal the same .out byte
# for byte, and the browser test of the page's test build in headless Chromium
# and Firefox. Skipped when the browser edition was not built, and in the
# sanitizer trees.
set(web_build ${CMAKE_SOURCE_DIR}/build-web)
find_program(NODE_EXECUTABLE NAMES node nodejs)

# The page's bundler (web/bundle-test.mjs), and ESLint over the page's
# modules, its worker, the bundler and the browser tests
# (web/eslint.config.mjs) once web/node_modules is there; neither needs a
# build of the browser edition.
if(NOT (PLATE_SANITIZE OR PLATE_TSAN OR PLATE_FUZZ) AND NODE_EXECUTABLE)
  add_test(NAME web_bundle COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/web/bundle-test.mjs)
  set_tests_properties(web_bundle PROPERTIES LABELS web)
endif()
if(NOT (PLATE_SANITIZE OR PLATE_TSAN OR PLATE_FUZZ) AND NODE_EXECUTABLE
   AND EXISTS ${CMAKE_SOURCE_DIR}/web/node_modules/eslint/bin/eslint.js)
  add_test(NAME web_lint
    COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/web/node_modules/eslint/bin/eslint.js --max-warnings 0 .
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/web)
  set_tests_properties(web_lint PROPERTIES LABELS web)
endif()

if(PLATE_SANITIZE OR PLATE_TSAN OR PLATE_FUZZ OR NOT NODE_EXECUTABLE OR NOT EXISTS ${web_build}/plate-replay.js)
  message(STATUS "Browser edition not built (tools/build-web.sh): its tests are left out")
  return()
endif()

file(GLOB web_golden_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/golden/*.script)
foreach(script ${web_golden_scripts})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME web_golden_${name}
    COMMAND ${CMAKE_COMMAND}
      -DREPLAY=${NODE_EXECUTABLE}
      -DREPLAY_OPTIONS=${web_build}/plate-replay.js
      -DSCRIPT=${script}
      -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/golden/${name}.out
      -DACTUAL=${CMAKE_CURRENT_BINARY_DIR}/web_golden_${name}.actual
      -P ${CMAKE_CURRENT_SOURCE_DIR}/golden/compare.cmake)
  set_tests_properties(web_golden_${name} PROPERTIES LABELS web)
endforeach()

# Having no picture writer, the node runner refuses snapshot and record lines
# as bad lines; the docs' scripts end with one of each.
foreach(case "snapshot;plate;pictures" "record;plate-moving;animations")
  list(GET case 0 word)
  list(GET case 1 script)
  list(GET case 2 what)
  add_test(NAME web_replay_refuses_${word}
    COMMAND ${NODE_EXECUTABLE} ${web_build}/plate-replay.js ${CMAKE_SOURCE_DIR}/docs/${script}.script)
  set_tests_properties(web_replay_refuses_${word} PROPERTIES LABELS web
    PASS_REGULAR_EXPRESSION "line [0-9]+: this runner cannot write ${what}: ${word} ")
endforeach()

# The page that run.sh opens carries none of the test build's hooks.
if(EXISTS ${web_build}/astar-graph.html)
  add_test(NAME web_page_without_test_hooks
    COMMAND ${NODE_EXECUTABLE} -e
      "const page = require('fs').readFileSync(process.argv[1], 'utf8'); const hook = /window\\.plate(Test|Link)\\b/.exec(page); if (hook) { console.error('the page holds ' + hook[0]); process.exit(1); }"
      ${web_build}/astar-graph.html)
  set_tests_properties(web_page_without_test_hooks PROPERTIES LABELS web)
endif()

# The browser test, once in each browser that is installed.
if(EXISTS ${web_build}/astar-graph-test.html AND EXISTS ${CMAKE_SOURCE_DIR}/web/node_modules/puppeteer-core)
  foreach(case "chromium;/usr/bin/chromium" "firefox;/usr/bin/firefox-esr")
    list(GET case 0 browser)
    list(GET case 1 executable)
    if(NOT EXISTS ${executable})
      message(STATUS "${executable} missing: the browser test in ${browser} is left out")
      continue()
    endif()
    add_test(NAME web_browser_${browser}
      COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/web/browser-test.mjs
        ${web_build}/astar-graph-test.html $<TARGET_FILE:plate-replay> ${browser})
    set_tests_properties(web_browser_${browser} PROPERTIES TIMEOUT 300 LABELS web PROCESSORS 2)
  endforeach()
else()
  message(STATUS "web/node_modules missing (npm ci in web/): the browser test is left out")
endif()
