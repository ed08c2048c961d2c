#!/usr/bin/env bash
# Sets up, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")"

# --web: the browser edition. Builds build-web/astar-graph.html and opens it,
# or prints its path where there is no display.
if [ "${1:-}" = "--web" ]; then
    tools/setup.sh web
    tools/build-web.sh
    page="$PWD/build-web/astar-graph.html"
    if { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; } && command -v xdg-open >/dev/null; then
        exec xdg-open "$page"
    fi
    echo "$page"
    exit 0
fi

tools/setup.sh desktop
tools/build.sh
exec build/astar-graph
