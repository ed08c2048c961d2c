# Puts the page together: page.html with the worker (the compiled module and
# its glue, then the worker's bundled script), the page's bundled script and
# the page's style in place of their markers.
#   cmake -DPAGE=... -DPAGE_SCRIPT=... -DPAGE_STYLE=... -DMODULE=... -DWORKER=... -DOUTPUT=... -P assemble-page.cmake
cmake_minimum_required(VERSION 3.16)
file(READ ${PAGE} page)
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
