#!/usr/bin/env bash
# Builds the browser edition into build-web/ with emscripten: the page
# build-web/astar-graph.html and the script runner build-web/plate-replay.js.
# No Qt.
set -euo pipefail
cd "$(dirname "$0")/.."
# emscripten's optimiser needs acorn, which Debian keeps among node's own
# modules, also when the node on PATH is another one.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake cmake -S web -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build build-web --parallel "$(nproc)"
