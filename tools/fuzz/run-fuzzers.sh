#!/usr/bin/env bash
# Builds the fuzzers with clang in build-fuzz/ (preset fuzz), then runs both at
# once, each for a bounded time:
#   tools/fuzz/run-fuzzers.sh [--merge] [SCRIPT_SECONDS [STRTOINT_SECONDS]]   (default 120 and 30)
# Each run starts by running every seed of tools/fuzz/corpus/ once (what
# `ctest --preset fuzz` does alone), and its time counts from its start: on a
# slow machine the seeds can take the whole of SCRIPT_SECONDS, and the run
# ends as soon as they have all passed.
# --merge: afterwards the new inputs that reach new code are merged into
# tools/fuzz/corpus/ (commit them when they add coverage). Without it the
# seeds are left as they are, as a run in CI should leave them.
# A crash or a broken invariant fails the run; the input that did it is left in
# build-fuzz/fuzz-artifacts/ (crash-*, and plate-fuzz-failure.txt: the script
# that ran, for build/plate-replay).
set -euo pipefail
cd "$(dirname "$0")/../.."
merge=0
if [ "${1:-}" = "--merge" ]; then
    merge=1
    shift
fi
script_seconds="${1:-120}"
strtoint_seconds="${2:-30}"
. tools/fuzz/sanitizer-env.sh

nice -n 10 cmake --preset fuzz ${PLATE_WERROR:+-DPLATE_WERROR=$PLATE_WERROR} >/dev/null
nice -n 10 cmake --build --preset fuzz

artifacts="$PWD/build-fuzz/fuzz-artifacts"
rm -rf "$artifacts" && mkdir -p "$artifacts"
export PLATE_FUZZ_REPRO_DIR="$artifacts"

run() { # name seconds dict
    local name="$1" seconds="$2" dict="$3"
    local corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    if ! build-fuzz/fuzz-"$name" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
        -dict="tools/fuzz/$dict" -artifact_prefix="$artifacts/" "$corpus" "tools/fuzz/corpus/$name" \
        >"build-fuzz/fuzz-$name.log" 2>&1; then
        echo "== fuzz $name FAILED"
        tail -n 60 "build-fuzz/fuzz-$name.log"
        echo "fuzz $name FAILED; reproducing input in $artifacts:" && ls "$artifacts"
        return 1
    fi
    # libFuzzer runs every seed before it looks at the clock; a log without
    # INITED would mean that some seed never ran.
    if ! grep -q 'INITED' "build-fuzz/fuzz-$name.log"; then
        echo "fuzz $name ended before all its seeds had run" && tail -n 20 "build-fuzz/fuzz-$name.log"
        return 1
    fi
    echo "== fuzz $name: its seeds and ${seconds}s in all"
    grep -E '^(INFO: seed corpus|Done|stat::number_of_executed_units)' "build-fuzz/fuzz-$name.log" || true
    [ "$merge" = 1 ] || return 0
    # What the run learned goes back to the seeds: libFuzzer's merge adds the
    # fewest and smallest inputs that reach code the seeds do not.
    build-fuzz/fuzz-"$name" -merge=1 -timeout=30 "tools/fuzz/corpus/$name" "$corpus" \
        >"build-fuzz/fuzz-$name-merge.log" 2>&1 || { tail -n 20 "build-fuzz/fuzz-$name-merge.log"; return 1; }
    grep -E '^MERGE-OUTER: [0-9]+ new files' "build-fuzz/fuzz-$name-merge.log" || true
}

# The two fuzzers side by side: the string conversion's is small and takes
# one core; the plate's takes the other, and both for frames past 1000 nodes.
echo "== fuzz strtoint for ${strtoint_seconds}s and plate-script for ${script_seconds}s, side by side"
run strtoint "$strtoint_seconds" strtoint.dict &
strtoint=$!
status=0
run plate-script "$script_seconds" plate-script.dict || status=1
wait "$strtoint" || status=1
exit "$status"
