#!/usr/bin/env bash
# Builds the Debian packages from an existing build folder (build/ unless one is named): carrom (the game),
# carrom-tools and, once the room server is built, carrom-server. They land in BUILD_DIR/packages/.
# Usage: scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"

if [ ! -f "$build/CPackConfig.cmake" ]; then
  echo "package.sh: $build is not a configured build folder; run scripts/setup.sh first" >&2
  exit 2
fi
cmake --build "$build" -j"${JOBS:-4}"
rm -f "$build"/packages/*.deb
(cd "$build" && cpack -G DEB)
