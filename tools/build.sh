#!/usr/bin/env bash
# Configures and builds one tree from its preset in CMakePresets.json:
#   tools/build.sh [PRESET]   (release, asan, fuzz or tsan; default release, in build/)
# PLATE_WERROR=ON in the environment makes warnings fatal (test.sh sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
nice -n 10 cmake --preset "$preset" ${PLATE_WERROR:+-DPLATE_WERROR=$PLATE_WERROR} >/dev/null
nice -n 10 cmake --build --preset "$preset"
