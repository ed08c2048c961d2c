#!/usr/bin/env bash
# Renders the PNG icons from astar-graph.svg. The PNGs are kept in the tree so
# that neither the build nor the package needs librsvg; run this (it needs
# Debian's librsvg2-bin) after a change to the SVG and commit the result.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" astar-graph.svg --output "astar-graph-$size.png"
done
