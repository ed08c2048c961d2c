#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build and its tests, then
# the same tests under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer, then the fuzzers for a bounded time and a short soak run.
set -euo pipefail
cd "$(dirname "$0")"
stage() { echo; echo "== $1 ($(date -u +%H:%M:%S))"; }

tools/setup.sh
stage "build and test"
tools/build.sh
ctest --test-dir build --output-on-failure --timeout 600

stage "sanitizer build and test"
(
    . tools/fuzz/sanitizer-env.sh
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLATE_SANITIZE=ON >/dev/null
    cmake --build build-asan --parallel "$(nproc)"
    ctest --test-dir build-asan --output-on-failure --timeout 900
)

stage "browser edition"
# The page and the node runner, built with emscripten; then the golden scripts
# through the node runner and the browser test, which CTest picks up once
# build-web/ and web/node_modules are there.
tools/build-web.sh
(cd web && npm ci --no-audit --no-fund)
cmake build >/dev/null
ctest --test-dir build --output-on-failure --timeout 600 -R '^web_'

stage "fuzzers"
tools/fuzz/run-fuzzers.sh 60 30

stage "short soak"
tools/fuzz/soak.sh --frames 2000 --max-nodes 300
stage "done"
