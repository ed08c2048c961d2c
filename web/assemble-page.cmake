# Puts the page together: page.html with the worker (the compiled module and
# its glue, then the worker's bundled script), the page's bundled script and
# the page's style in place of their markers, and the window's markup, title
# and style values from its component table.
#   cmake -DPAGE=... -DWINDOW_TABLE=... -DWINDOW_SCRIPT=... -DCATALOGUE=... -DPAGE_SCRIPT=... -DPAGE_STYLE=... -DMODULE=... -DWORKER=... -DOUTPUT=... -P assemble-page.cmake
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
file(READ ${PAGE_STYLE} style)
file(READ ${MODULE} module)
file(READ ${WORKER} glue)
set(worker "${module}\n${glue}")
# Inside a script element, "</script" would end it early, and "</style" a style element.
foreach(part worker script style)
  string(TOLOWER "${${part}}" lower)
  set(closing "</script")
  if(part STREQUAL "style")
    set(closing "</style")
  endif()
  string(FIND "${lower}" "${closing}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the ${part} code holds \"${closing}\" and cannot go inline")
  endif()
endforeach()
string(REPLACE "@PLATE_WORKER@" "${worker}" page "${page}")
string(REPLACE "@PAGE_SCRIPT@" "${script}" page "${page}")
string(REPLACE "@PAGE_STYLE@" "${style}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
