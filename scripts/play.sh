#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to the game (see build/bin/carrom --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/bin/carrom "$@"
