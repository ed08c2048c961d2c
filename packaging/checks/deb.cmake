# Builds the .deb from the build tree into WORK_DIR and checks what a user of
# `apt install` would get: the control fields, exactly the files we mean to
# ship (stripped programs, the desktop entry, icons, metadata), an entry that
# names the shipped program and icon, and programs that start from the
# unpacked tree.
#   cmake -DCPACK=cpack -DBUILD_DIR=build -DWORK_DIR=DIR -DAPP_ID=ID -DSIZES="16;..." -P deb.cmake
set(faults "")
macro(fault text)
  string(APPEND faults "  ${text}\n")
endmacro()

function(run_or_die)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${out}")
  endif()
endfunction()

# The package, made the way the README says, into a folder of its own.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CPACK} -G DEB -B ${WORK_DIR} --config ${BUILD_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed (${rc}):\n${out}")
endif()
file(GLOB debs ${WORK_DIR}/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} .deb files, expected one: ${debs}\n${out}")
endif()
set(deb ${debs})

# Control fields. The Qt libraries come from dpkg-shlibdeps: an empty or
# hand-written Depends would install a program that cannot start.
function(field name out_var)
  execute_process(COMMAND dpkg-deb -f ${deb} ${name} OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out_var} "${value}" PARENT_SCOPE)
endfunction()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
field(Package package)
field(Architecture architecture)
field(Section section)
field(Maintainer maintainer)
field(Description description)
field(Depends depends)
field(Recommends recommends)
if(NOT package STREQUAL "astar-graph")
  fault("Package is '${package}', expected astar-graph")
endif()
if(NOT architecture STREQUAL arch)
  fault("Architecture is '${architecture}', expected ${arch}")
endif()
if(section STREQUAL "")
  fault("no Section")
endif()
if(NOT maintainer MATCHES "^[^<]+ <[^>]+@[^>]+>$")
  fault("Maintainer is '${maintainer}', expected 'Name <address>'")
endif()
if(NOT description MATCHES "^[^\n]+\n .+")
  fault("Description has no summary line and long description: '${description}'")
endif()
if(NOT recommends MATCHES "(^|, )qt6-translations-l10n( |,|$)")
  fault("Recommends lacks qt6-translations-l10n (Qt's own German words): '${recommends}'")
endif()
foreach(library libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc\\+\\+6)
  if(NOT depends MATCHES "(^|, )${library}( |,|$)")
    fault("Depends lacks ${library}: '${depends}'")
  endif()
endforeach()

# Exactly these files, so that nothing of the build (tests, static libraries,
# a /usr/local prefix) slips into the package.
set(root ${WORK_DIR}/root)
run_or_die(dpkg-deb -x ${deb} ${root})
set(expected
  usr/bin/astar-graph
  usr/bin/plate-replay
  usr/share/applications/${APP_ID}.desktop
  usr/share/metainfo/${APP_ID}.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg
  usr/share/doc/astar-graph/copyright
  usr/share/doc/astar-graph/changelog.gz
  usr/share/man/man1/astar-graph.1.gz
  usr/share/man/man1/plate-replay.1.gz)
foreach(size ${SIZES})
  list(APPEND expected usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
file(GLOB_RECURSE shipped LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
set(missing ${expected})
list(REMOVE_ITEM missing ${shipped})
set(extra ${shipped})
list(REMOVE_ITEM extra ${expected})
foreach(path ${missing})
  fault("missing from the package: /${path}")
endforeach()
foreach(path ${extra})
  fault("not meant for the package: /${path}")
endforeach()

# The build is RelWithDebInfo: the shipped programs must be stripped.
foreach(program astar-graph plate-replay)
  set(binary ${root}/usr/bin/${program})
  if(EXISTS ${binary})
    execute_process(COMMAND readelf -S ${binary} OUTPUT_VARIABLE sections)
    if(sections MATCHES "\\.debug_info")
      fault("/usr/bin/${program} carries debug information")
    endif()
  endif()
endforeach()

# The menu entry starts the shipped program with the shipped icon, and the
# window tells the desktop the same name, so the two are matched up.
set(entry ${root}/usr/share/applications/${APP_ID}.desktop)
if(EXISTS ${entry})
  file(STRINGS ${entry} exec REGEX "^Exec=")
  file(STRINGS ${entry} icon REGEX "^Icon=")
  if(NOT exec STREQUAL "Exec=astar-graph")
    fault("desktop entry has '${exec}', expected Exec=astar-graph")
  endif()
  if(NOT icon STREQUAL "Icon=${APP_ID}")
    fault("desktop entry has '${icon}', expected Icon=${APP_ID}")
  endif()
endif()
if(EXISTS ${root}/usr/bin/astar-graph)
  file(STRINGS ${root}/usr/bin/astar-graph id_in_program REGEX "^${APP_ID}$")
  if(NOT id_in_program)
    fault("astar-graph does not name its desktop file ${APP_ID}")
  endif()
endif()

# The unpacked programs run: plate-replay acts out a short script, and
# astar-graph is still running on Qt's offscreen platform after two seconds.
# Both start as root without a desktop session would, with no
# XDG_RUNTIME_DIR, and must not warn about it.
unset(ENV{XDG_RUNTIME_DIR})
if(EXISTS ${root}/usr/bin/plate-replay)
  file(WRITE ${WORK_DIR}/short.script "text 12\ncreate\nidle 3\ndump\n")
  execute_process(COMMAND ${root}/usr/bin/plate-replay ${WORK_DIR}/short.script
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR out STREQUAL "")
    fault("packaged plate-replay: exit ${rc}, ${err}")
  endif()
  if(err MATCHES "XDG_RUNTIME_DIR")
    fault("packaged plate-replay warns: ${err}")
  endif()
endif()
if(EXISTS ${root}/usr/bin/astar-graph)
  set(ENV{QT_QPA_PLATFORM} offscreen)
  execute_process(COMMAND ${root}/usr/bin/astar-graph
    TIMEOUT 2 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc MATCHES "timeout")
    fault("packaged astar-graph ended at start: '${rc}', ${err}")
  endif()
  if(err MATCHES "XDG_RUNTIME_DIR")
    fault("packaged astar-graph warns: ${err}")
  endif()
endif()

# Debian's own checker: any error or warning fails. Its informational tags
# (I:, P:, X:) are left to the reader of the log.
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  fault("no lintian to check the package with (tools/setup.sh all installs it)")
else()
  execute_process(COMMAND ${LINTIAN} ${deb} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" complaints "${out}")
  foreach(line ${complaints})
    string(STRIP "${line}" line)
    fault("lintian: ${line}")
  endforeach()
  if(rc GREATER 2 OR (out STREQUAL "" AND NOT rc EQUAL 0))
    fault("lintian failed (${rc}): ${err}")
  endif()
endif()

if(faults)
  message(FATAL_ERROR "${deb}:\n${faults}")
endif()
message(STATUS "${deb}: ${package} ${architecture}, Depends: ${depends}")
