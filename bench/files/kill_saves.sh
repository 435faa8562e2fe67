#!/usr/bin/env bash
# Kill test of the saved match: save_storm saves a match over and over (one more judged turn each time) and is
# killed with SIGKILL at a random moment, KILLS times. After each kill the saved match must be readable and hold at
# least the turns known to be on disk; the game's next start must offer it and leave no temporary file behind.
# Usage: bench/files/kill_saves.sh BUILD_FOLDER [KILLS] (default 300)
set -uo pipefail
build="$1"; kills="${2:-300}"
data="$(mktemp -d)"; trap 'rm -rf "$data"' EXIT
lost=0; unreadable=0; leftovers_after_start=0; during_save=0; not_offered=0
for ((i = 1; i <= kills; i++)); do
  "$build/bin/save_storm" "$data" > "$data/../storm-$$.out" 2>/dev/null &
  pid=$!
  sleep "0.$(( RANDOM % 50 + 30 ))"
  kill -KILL "$pid"; wait "$pid" 2>/dev/null
  durable=$(tail -n 1 "$data/../storm-$$.out" 2>/dev/null); durable=${durable:-0}
  # A temporary file right after the kill: the kill came in the middle of a save.
  ls -a "$data" | grep -q '^\.PlayerInfo\.dat\.tmp-' && during_save=$((during_save + 1))
  if ! "$build/bin/carrom-save" check "$data/PlayerInfo.dat" > /dev/null 2>&1; then
    unreadable=$((unreadable + 1)); echo "kill $i: the saved match is unreadable"
  else
    turns=$("$build/bin/carrom-save" dump "$data/PlayerInfo.dat" |
            python3 -c 'import json,sys; m=json.load(sys.stdin)["members"]; print(len(m["CurrentGameTracker"] or []))')
    if [ "$turns" -lt "$durable" ]; then lost=$((lost + 1)); echo "kill $i: $turns turns on disk, $durable were saved"; fi
  fi
  # The next start of the game: the match is offered, and no temporary file is left.
  "$build/bin/carrom" --headless --frames 3 --data-dir "$data" --dump "$data/../dump-$$.json" > /dev/null 2>&1
  python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if any(o["name"]=="reloadgamemenu" and o.get("active") for o in d["objects"]) else 1)' \
    "$data/../dump-$$.json" || { not_offered=$((not_offered + 1)); echo "kill $i: the match was not offered"; }
  if ls -a "$data" | grep -q '\.tmp-'; then leftovers_after_start=$((leftovers_after_start + 1)); echo "kill $i: a temporary file is left"; fi
  rm -f "$data"/VersionInfo.dat.bad-* "$data"/PlayerInfo.dat.bad-*
done
rm -f "$data/../storm-$$.out" "$data/../dump-$$.json"
echo "{\"kills\": $kills, \"during_a_save\": $during_save, \"matches_lost\": $lost, \"unreadable\": $unreadable, \"not_offered\": $not_offered, \"temporary_files_left_after_start\": $leftovers_after_start}"
[ $lost -eq 0 ] && [ $unreadable -eq 0 ] && [ $not_offered -eq 0 ] && [ $leftovers_after_start -eq 0 ]
