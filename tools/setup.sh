#!/usr/bin/env bash
# Installs with apt whatever the build and the tests need and is missing.
# Costs a dpkg query when everything is there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  fonts-dejavu-core fonts-liberation2
  xvfb xauth xdotool x11-utils python3
  clang libclang-rt-14-dev
  dpkg-dev desktop-file-utils appstream  # the .deb (dpkg-shlibdeps) and its checks
  libgif-dev  # plate-replay's record: animated GIF
)

# The browser edition: its compiler, node for its runner and tests, and a
# browser for the tests. A node of another origin brings its own npm, which
# Debian's npm package cannot join: only what has no command yet is installed.
packages+=(emscripten chromium)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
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
