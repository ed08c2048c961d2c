# Puts the page together: page.html with the worker (the compiled module and
# its glue) and the page's script in place of their markers.
# The search view's script runs after the page's, with what the page lends
# it; then the page's further features, the trace's first, the script player
# next.
#   cmake -DPAGE=... -DWINDOW_TABLE=... -DWINDOW_SCRIPT=... -DCATALOGUE=... [-DFIRST_SCRIPTS=a.js,b.js] -DPAGE_SCRIPT=... -DSEARCH_SCRIPT=... [-DMORE_SCRIPTS=a.js,b.js] -DMODULE=... -DWORKER=... -DOUTPUT=... -P assemble-page.cmake
cmake_minimum_required(VERSION 3.16)
file(READ ${PAGE} page)
# The window's markup, its title and its style's values, from its component
# table (WINDOW_TABLE, read by WINDOW_SCRIPT, its captions keys of CATALOGUE).
include(${WINDOW_SCRIPT})
window_read(${WINDOW_TABLE} ${CATALOGUE})
window_page(window_title window_style window_markup)
string(REPLACE "@WINDOW_TITLE@" "${window_title}" page "${page}")
string(REPLACE "@WINDOW_STYLE@" "${window_style}" page "${page}")
string(REPLACE "@WINDOW_MARKUP@" "${window_markup}" page "${page}")
file(READ ${PAGE_SCRIPT} script)
# What the page's script needs first (the texts), comma-separated in FIRST_SCRIPTS.
if(FIRST_SCRIPTS)
  string(REPLACE "," ";" first "${FIRST_SCRIPTS}")
  set(before "")
  foreach(file ${first})
    file(READ ${file} first_script)
    set(before "${before}${first_script}\n")
  endforeach()
  set(script "${before}${script}")
endif()
file(READ ${SEARCH_SCRIPT} search_script)
set(script "${script}\n${search_script}")
# The page's further features, each a script of its own, in the order given
# (comma-separated file names in MORE_SCRIPTS).
if(MORE_SCRIPTS)
  string(REPLACE "," ";" more "${MORE_SCRIPTS}")
  foreach(file ${more})
    file(READ ${file} more_script)
    set(script "${script}\n${more_script}")
  endforeach()
endif()
file(READ ${MODULE} module)
file(READ ${WORKER} glue)
set(worker "${module}\n${glue}")
# Inside a script element, "</script" would end it early.
foreach(part worker script)
  string(TOLOWER "${${part}}" lower)
  string(FIND "${lower}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the ${part} code holds \"</script\" and cannot go inline")
  endif()
endforeach()
string(REPLACE "@PLATE_WORKER@" "${worker}" page "${page}")
string(REPLACE "@PAGE_SCRIPT@" "${script}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
