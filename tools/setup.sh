#!/usr/bin/env bash
# Installs with apt what one use of the project needs and is missing:
#   tools/setup.sh desktop   the desktop program (./run.sh): compiler, CMake, Qt, fonts
#   tools/setup.sh web       the browser edition (./run.sh --web): emscripten and node
#   tools/setup.sh all       everything ./test.sh runs: both of the above, clang
#                            and its sanitizers, Xvfb, the package checks, npm and
#                            both browsers
# Costs a dpkg query when everything is there.
set -euo pipefail

usage() {
  echo "usage: tools/setup.sh desktop|web|all" >&2
  exit 2
}
[ $# -eq 1 ] || usage

# The release tree: both programs, the tests' programs and the benchmark.
# plate-replay's record writes animated GIFs with giflib; the window watches
# for its X window's end with xcb's event types.
# Qt's own widgets (the help box's button) speak German from Qt's translations.
desktop=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n
  libgif-dev
  libxcb1-dev
  fonts-dejavu-core fonts-liberation2
)

# The page and the node runner: emscripten (which brings its own clang and
# node), and CMake and Ninja to drive it.
web=(cmake ninja-build emscripten)

# The rest of ./test.sh: clang for the sanitizer and fuzzer trees, a private
# X server and real input for the X11 tests, the .deb and its checks, and the
# browser test in both browsers.
all=(
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils python3
  dpkg-dev desktop-file-utils appstream lintian
  chromium firefox-esr
)

case "$1" in
  desktop) packages=("${desktop[@]}") ;;
  web) packages=("${web[@]}") ;;
  all) packages=("${desktop[@]}" "${web[@]}" "${all[@]}") ;;
  *) usage ;;
esac

# A node of another origin brings its own npm, which Debian's npm package
# cannot join: only what has no command yet is installed. Only the browser
# test needs npm (for its lock file's packages).
if [ "$1" != desktop ]; then
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
fi
if [ "$1" = all ]; then
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
declare -A seen=()
for p in "${packages[@]}"; do
  [ -n "${seen[$p]:-}" ] && continue
  seen[$p]=1
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "Missing packages (${missing[*]}) and neither root nor sudo to install them." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
