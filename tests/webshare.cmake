# The plate passed on by link and the ready lessons in the page
# (web/share-test.mjs), once in each browser that is installed; left out as
# the other browser tests are (tests/web.cmake).
if(PLATE_SANITIZE OR PLATE_TSAN OR PLATE_FUZZ OR NOT NODE_EXECUTABLE
   OR NOT EXISTS ${CMAKE_SOURCE_DIR}/build-web/astar-graph-test.html
   OR NOT EXISTS ${CMAKE_SOURCE_DIR}/web/node_modules/puppeteer-core)
  return()
endif()
foreach(case "chromium;/usr/bin/chromium" "firefox;/usr/bin/firefox-esr")
  list(GET case 0 browser)
  list(GET case 1 executable)
  if(EXISTS ${executable})
    add_test(NAME web_share_${browser}
      COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/web/share-test.mjs ${CMAKE_SOURCE_DIR}/build-web/astar-graph-test.html
        $<TARGET_FILE:plate-replay> ${CMAKE_SOURCE_DIR}/docs/lessons ${browser})
    set_tests_properties(web_share_${browser} PROPERTIES TIMEOUT 300 LABELS web PROCESSORS 2)
  endif()
endforeach()
