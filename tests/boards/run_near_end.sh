#!/bin/sh
# A near-the-end match prepared in a fresh data folder, then the game run headless on it with the first script (its
# pointer numbers filled in by the helper) and, if given, a second run of the game on the same folder.
#   run_near_end.sh HELPER GAME WORKDIR FIRST_TEMPLATE SECOND_SCRIPT|- [HELPER OPTIONS...]
set -eu
helper=$1 game=$2 work=$3 first=$4 second=$5
shift 5
rm -rf "$work"
mkdir -p "$work"
"$helper" --data-dir "$work/data" "$@" --script "$first" --out "$work/first.txt"
"$game" --headless --seed 7 --data-dir "$work/data" --script "$work/first.txt"
if [ "$second" != "-" ]; then
  exec "$game" --headless --seed 7 --data-dir "$work/data" --script "$second"
fi
