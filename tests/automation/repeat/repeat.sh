#!/bin/sh
# Runs the same script twice with the same seed on fresh data folders and compares the dumps byte for byte.
# usage: repeat.sh GAME WORKDIR SCRIPT
set -e
game=$1 work=$2 script=$3
rm -rf "$work" && mkdir -p "$work/a" "$work/b"
for run in a b; do
    (cd "$work/$run" && "$game" --headless --seed 7 --data-dir "$work/$run/data" --script "$script" \
        --dump "$work/$run/end.json" >"$work/$run/log.txt" 2>&1) || { echo "run $run failed:"; cat "$work/$run/log.txt"; exit 1; }
done
status=0
for f in moving.json rest.json end.json; do
    [ -s "$work/a/$f" ] || { echo "no $f written"; exit 1; }
    if ! cmp "$work/a/$f" "$work/b/$f"; then
        diff "$work/a/$f" "$work/b/$f" | head -20
        status=1
    fi
done
exit $status
