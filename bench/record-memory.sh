#!/usr/bin/env bash
# The memory and the file size of a recording, for 10, 150 and 1500 frames,
# through each plate-replay given (default build/plate-replay), so that an
# older build and a newer one are measured in the same run:
#   bench/record-memory.sh [PLATE_REPLAY...]
# Two plates of 260 nodes recorded from their first frame: "settling" is
# docs/plate-moving.script (the README's moving picture; attach 60, the
# nodes come to rest), "restless" the same at the default attach distance,
# where they never do. "peak MB" is the maximum resident size of the whole
# run (GNU time's %M); "kB/frame" divides the file by its frames.
set -euo pipefail
cd "$(dirname "$0")/.."
replays=("$@")
[ ${#replays[@]} -gt 0 ] || replays=(build/plate-replay)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

plate() { # PLATE FRAMES
  case $1 in
    settling) sed "s|^record .*|record $work/r.gif $2|" docs/plate-moving.script ;;
    restless) sed -e '/^attach /d' -e "s|^record .*|record $work/r.gif $2|" docs/plate-moving.script ;;
  esac
}

echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-30s %-9s %7s %9s %10s %9s\n' plate-replay plate frames "peak MB" "file kB" kB/frame
for replay in "${replays[@]}"; do
  for name in settling restless; do
    for frames in 10 150 1500; do
      plate $name $frames >"$work/script"
      /usr/bin/time -f %M -o "$work/rss" "$replay" "$work/script" 2>"$work/err" ||
        { cat "$work/err" >&2; exit 1; }
      bytes=$(stat -c %s "$work/r.gif")
      awk -v r="$replay" -v p=$name -v f=$frames -v kb="$(tail -1 "$work/rss")" -v b="$bytes" \
        'BEGIN { printf "%-30s %-9s %7d %9.1f %10.1f %9.1f\n", r, p, f, kb / 1024, b / 1000, b / 1000 / f }'
    done
  done
done
