#!/usr/bin/env bash
# The browser edition's frame step against the desktop's, on the benchmark's
# plates: the same script through the native runner, held to one core, and
# through the WebAssembly runner under node, both with --profile. Each case
# creates N nodes at attach distance A and runs F whole frames; the figure is
# total_ms / F, the least of R rounds that alternate the runners, since the
# machine is shared and the least is the run that was disturbed least.
#
#   bench/bench-web.sh [--quick] [--rounds R] [NAME=COMMAND ...]
#
# NAME=COMMAND adds a runner (a command that takes --profile and a script on
# standard input), e.g. an older build to compare with.
#
#   bench/bench-web.sh --paint [chromium|firefox] [--rounds R] [--nodes N,...] [NAME=PAGE.html ...]
#
# measures instead how many of the worker's frames the page paints, at 500,
# 1000 and 2000 nodes at attach 115 (web/paint-bench.mjs), first as the
# machine is, then with both cores kept busy by two plates of 2000 nodes
# running beside the browser; NAME=PAGE.html adds a page to compare with,
# --rounds and --nodes go to web/paint-bench.mjs.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--paint" ]; then
    browser="${2:-chromium}"
    pages=("this=build-web/astar-graph-test.html" "${@:3}") # with the benchmark's options
    echo "bench-web --paint: $browser, $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores"
    echo
    echo "As the machine is (load average $(cut -d' ' -f1-3 /proc/loadavg)):"
    echo
    node web/paint-bench.mjs "$browser" "${pages[@]}"
    # Two plates that keep both cores busy for longer than the run.
    busy=()
    for _ in 1 2; do
        printf 'text 2000\ncreate\nidle 100000000\n' | build/plate-replay --no-window >/dev/null &
        busy+=($!)
    done
    trap 'kill "${busy[@]}" 2>/dev/null || true' EXIT
    sleep 2
    echo
    echo "Both cores busy with two plates beside it (load average $(cut -d' ' -f1-3 /proc/loadavg)):"
    echo
    node web/paint-bench.mjs "$browser" "${pages[@]}"
    exit 0
fi

rounds=3
cases=("40 115 400" "500 115 200" "1000 115 150" "2000 115 60" "2000 20 150" "5000 115 8" "10000 20 20" "10000 200 2")
runners=("native, one core=taskset -c 0 build/plate-replay --no-window"
         "wasm, node=node build-web/plate-replay.js")
while [ $# -gt 0 ]; do
    case "$1" in
    --quick) cases=("40 115 400" "500 115 100" "2000 115 30"); rounds=2 ;;
    --rounds) rounds="$2"; shift ;;
    *=*) runners+=("$1") ;;
    *) echo "usage: bench/bench-web.sh [--quick] [--rounds R] [NAME=COMMAND ...]" >&2; exit 2 ;;
    esac
    shift
done

# Milliseconds per frame of one run.
per_frame() { # runner command, nodes, attach, frames
    printf 'attach %s\ntext %s\ncreate\nidle %s\n' "$3" "$2" "$4" |
        $1 --profile | sed -n 's/^profile frames=\([0-9]*\) .* total_ms=\([0-9.]*\)$/\2 \1/p' |
        awk '{ printf "%.3f", $1 / $2 }'
}

echo "bench-web: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), $rounds rounds, node $(node --version)"
echo
header="| nodes | attach | frames |"
rule="|---:|---:|---:|"
for r in "${runners[@]}"; do header+=" ${r%%=*} ms |"; rule+="---:|"; done
for r in "${runners[@]:1}"; do header+=" ${r%%=*} / ${runners[0]%%=*} |"; rule+="---:|"; done
echo "$header"
echo "$rule"
for c in "${cases[@]}"; do
    read -r nodes attach frames <<<"$c"
    best=()
    for r in "${runners[@]}"; do best+=(""); done
    for ((k = 0; k < rounds; ++k)); do
        for i in "${!runners[@]}"; do
            ms=$(per_frame "${runners[$i]#*=}" "$nodes" "$attach" "$frames")
            best[$i]=$(awk -v a="${best[$i]}" -v b="$ms" 'BEGIN { print (a == "" || b < a) ? b : a }')
        done
    done
    row="| $nodes | $attach | $frames |"
    for b in "${best[@]}"; do row+=" $b |"; done
    for b in "${best[@]:1}"; do row+=" $(awk -v a="$b" -v n="${best[0]}" 'BEGIN { printf "%.2fx", a / n }') |"; done
    echo "$row"
done
