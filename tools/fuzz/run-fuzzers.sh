#!/usr/bin/env bash
# Builds the fuzzers with clang in build-fuzz/ (preset fuzz), runs every seed
# once, then each fuzzer for a bounded time:
#   tools/fuzz/run-fuzzers.sh [SCRIPT_SECONDS [STRTOINT_SECONDS]]   (default 60 and 30)
# New inputs that reach new code are merged into tools/fuzz/corpus/ at the end.
# A crash or a broken invariant fails the run; the input that did it is left in
# build-fuzz/fuzz-artifacts/ (crash-*, and plate-fuzz-failure.txt: the script
# that ran, for build/plate-replay).
set -euo pipefail
cd "$(dirname "$0")/../.."
script_seconds="${1:-60}"
strtoint_seconds="${2:-30}"
. tools/fuzz/sanitizer-env.sh

nice -n 10 cmake --preset fuzz ${PLATE_WERROR:+-DPLATE_WERROR=$PLATE_WERROR} >/dev/null
nice -n 10 cmake --build --preset fuzz
echo "== fuzz seeds, each once"
ctest --preset fuzz

artifacts="$PWD/build-fuzz/fuzz-artifacts"
rm -rf "$artifacts" && mkdir -p "$artifacts"
export PLATE_FUZZ_REPRO_DIR="$artifacts"

run() { # name seconds dict
    local name="$1" seconds="$2" dict="$3"
    local corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    echo "== fuzz $name for ${seconds}s"
    if ! build-fuzz/fuzz-"$name" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
        -dict="tools/fuzz/$dict" -artifact_prefix="$artifacts/" "$corpus" "tools/fuzz/corpus/$name" \
        >"build-fuzz/fuzz-$name.log" 2>&1; then
        tail -n 60 "build-fuzz/fuzz-$name.log"
        echo "fuzz $name FAILED; reproducing input in $artifacts:" && ls "$artifacts"
        return 1
    fi
    grep -E '^(Done|stat::number_of_executed_units)' "build-fuzz/fuzz-$name.log" || true
    # What the run learned goes back to the seeds: libFuzzer's merge adds the
    # fewest and smallest inputs that reach code the seeds do not.
    build-fuzz/fuzz-"$name" -merge=1 -timeout=30 "tools/fuzz/corpus/$name" "$corpus" \
        >"build-fuzz/fuzz-$name-merge.log" 2>&1 || { tail -n 20 "build-fuzz/fuzz-$name-merge.log"; return 1; }
    grep -E '^MERGE-OUTER: [0-9]+ new files' "build-fuzz/fuzz-$name-merge.log" || true
}

run strtoint "$strtoint_seconds" strtoint.dict
run plate-script "$script_seconds" plate-script.dict
