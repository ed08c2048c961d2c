#!/usr/bin/env bash
# Sets up, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
tools/build.sh
exec build/astar-graph
