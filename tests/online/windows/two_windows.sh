#!/bin/sh
# Two game windows on one virtual screen play online through the server the first window starts inside itself,
# each driven by its own script; the scripts' awaits check the flow and their screenshots land in OUT.
#   two_windows.sh GAME SCRIPTS_DIR OUT
set -eu
game=$1 scripts=$2 out=$3
rm -rf "$out"
mkdir -p "$out/d1" "$out/d2"
cd "$out"
command -v xvfb-run > /dev/null || { echo "xvfb-run is missing: skipped"; exit 77; }
port=$((20000 + $$ % 20000))  # a port of this run's own; the first window hosts the server on it
export SDL_AUDIODRIVER=dummy
xvfb-run -a -s '-screen 0 1280x720x24' sh -c "
  '$game' --data-dir d1 --seed 3 --server 127.0.0.1:$port --script '$scripts/owner.txt' > owner.log 2>&1 & owner=\$!
  i=0; while [ ! -f practice.json ] && [ \$i -lt 300 ]; do sleep 0.2; i=\$((i+1)); done
  '$game' --data-dir d2 --seed 4 --server 127.0.0.1:$port --script '$scripts/joiner.txt' > joiner.log 2>&1; joiner=\$?
  wait \$owner; owner=\$?
  cat owner.log joiner.log
  [ \$owner -eq 0 ] && [ \$joiner -eq 0 ]"
