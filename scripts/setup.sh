#!/usr/bin/env bash
# Installs every Debian package the game, its tests and its tools need (only those missing), then configures and
# builds into build/. Usage: scripts/setup.sh [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build pkg-config g++ libbullet-dev libsdl2-dev libsdl2-mixer-dev libimgui-dev libstb-dev
  libepoxy-dev libglm-dev libenet-dev libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  fonts-dejavu-core xvfb libgl1-mesa-dri xdotool imagemagick mono-mcs mono-runtime clang libclang-rt-14-dev
  redis-server libhiredis-dev libcli11-dev libbox2d-dev)
# Building and checking the Debian packages (scripts/package.sh, scripts/check-package.sh).
packages+=(dpkg-dev lintian appstream desktop-file-utils librsvg2-bin man-db systemd)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build -j"$(nproc)"
