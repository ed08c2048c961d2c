#!/usr/bin/env bash
# The soak run under the sanitizer build (configured and built in build-asan/):
#   tools/fuzz/soak.sh [plate-soak options]   (default: 20000 frames, 0 to 3000 nodes)
# Every line it ran is kept in build-asan/soak-script.txt, a plate-replay script.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/fuzz/sanitizer-env.sh
nice -n 10 cmake --preset asan ${PLATE_WERROR:+-DPLATE_WERROR=$PLATE_WERROR} >/dev/null
nice -n 10 cmake --build --preset asan --target plate-soak
exec build-asan/plate-soak --script build-asan/soak-script.txt "$@"
