#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build and its tests, then
# the same tests with clang under AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer, the plates that use the second thread under
# ThreadSanitizer, the fuzzers for a bounded time and a short soak run. Each
# tree comes from its preset in CMakePresets.json; warnings are fatal here.
set -euo pipefail
cd "$(dirname "$0")"
export PLATE_WERROR=ON
# Tests run side by side, one a core; the X11 tests keep to themselves
# (RUN_SERIAL) and a browser test takes two slots.
jobs="$(nproc)"

times=()
stage_name=""
stage_start=$SECONDS
end_stage() {
    [ -n "$stage_name" ] && times+=("$(printf '  %-36s %5d s' "$stage_name" $((SECONDS - stage_start)))")
    return 0
}
stage() {
    end_stage
    stage_name="$1"
    stage_start=$SECONDS
    echo; echo "== $1 ($(date -u +%H:%M:%S))"
}

stage "set-up"
tools/setup.sh all

stage "build and test"
tools/build.sh release
ctest --preset release -j "$jobs"

stage "sanitizer build and test (clang)"
tools/build.sh asan
ctest --preset asan -j "$jobs"

stage "thread sanitizer build and test"
tools/build.sh tsan
ctest --preset tsan -j "$jobs"

stage "browser edition"
# The page and the node runner, built with emscripten; then the golden
# scripts through the node runner, the browser test and ESLint over the page
# (web_lint), which CTest picks up once build-web/ and web/node_modules are
# there.
tools/build-web.sh
(cd web && npm ci --no-audit --no-fund)
cmake --preset release >/dev/null
ctest --preset release -L web -j "$jobs"

stage "fuzzers"
tools/fuzz/run-fuzzers.sh 120 30

stage "short soak"
tools/fuzz/soak.sh --frames 1000 --max-nodes 300

end_stage
echo; echo "== done ($(date -u +%H:%M:%S)), $((SECONDS / 60)) min $((SECONDS % 60)) s"
printf '%s\n' "${times[@]}"
