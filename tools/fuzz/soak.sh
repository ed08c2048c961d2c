#!/usr/bin/env bash
# The soak run under the sanitizer build (configured and built in build-asan/):
#   tools/fuzz/soak.sh [plate-soak options]   (default: 20000 frames, 0 to 3000 nodes)
# Every line it ran is kept in build-asan/soak-script.txt, a plate-replay script.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/fuzz/sanitizer-env.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLATE_SANITIZE=ON >/dev/null
cmake --build build-asan --parallel "$(nproc)" --target plate-soak
exec build-asan/plate-soak --script build-asan/soak-script.txt "$@"
