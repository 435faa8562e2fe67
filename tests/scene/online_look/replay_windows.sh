#!/bin/sh
# Two real game windows (two_screens.sh) play a whole online game to its replay offer, every press, drag and click
# made with xdotool: five boards, each won by the side that breaks it, then "Yes" on both and white's new game.
# The shortcut to each board's end is the loopback test's: while a shot rolls, each window's script puts that
# turn's pieces into the holes (`place`), and the game's own pocketing, judging and remote calls do the rest. The
# scripts also dump the state where the pointer must act next, so that this script knows where the striker, the
# rack and the buttons are on the screen. Screenshots of each window go to OUT-FOLDER; it fails when a step does
# not come (about two minutes).
# usage: replay_windows.sh CARROM OUT-FOLDER
set -u
CARROM=$1
OUT=$2
. "$(dirname "$0")/two_screens.sh"

# wait_for FILE SECONDS: a dump a window's script writes when it is the pointer's turn.
wait_for() {
    i=0
    while [ ! -s "$OUT/$1" ]; do
        i=$((i + 1)); [ $i -gt $(($2 * 10)) ] && fail "no $1 after $2 s (see $OUT/*.log)"; sleep 0.1
    done
    sleep 0.2  # the dump is written whole before the script goes on; this only spares a half-written read
}
# screen_of DUMP NAME: "X Y" of a scene object on the screen, or of an interface object's centre.
screen_of() {
    python3 - "$OUT/$1" "$2" <<'EOF'
import json, sys
d = json.load(open(sys.argv[1]))
for o in d["objects"]:
    if o["name"] == sys.argv[2] and "screen" in o:
        print(int(o["screen"][0]), int(o["screen"][1])); sys.exit(0)
for u in d.get("ui", []):
    if u["path"].split("/")[-1] == sys.argv[2] and "rect" in u:
        r = u["rect"]; print(int(r[0] + r[2] / 2), int(r[1] + r[3] / 2)); sys.exit(0)
sys.exit(1)
EOF
}

# A window's script: the pieces of each of its turns into the holes while the shot rolls, and a dump where the
# pointer must act. script SIDE COLOUR BOARDS...
holes="9.3 9.3|-9.3 9.3|9.3 -9.3|-9.3 -9.3"
into_holes() {  # PIECES...: one piece a hole at a time, four at once
    k=0
    for p in "$@"; do
        echo "place $p $(echo "$holes" | cut -d'|' -f$((k % 4 + 1)))"
        k=$((k + 1))
        [ $((k % 4)) -eq 0 ] && echo "frames 20"
    done
    echo "frames 20"
}
script() {
    side=$1 kind=$2
    shift 2
    if [ "$side" = w ]; then
        echo "await state.PhotonControl.practice_mode == true 60"
        echo "dump $OUT/w-practice.json"
        echo "await state.PhotonControl.practice_mode == false 120"  # black has joined: white breaks
    else
        echo "await state.PhotonControl.my_colour == black 120"
    fi
    for board in "$@"; do
        echo "await state.PhotonControl.striker_is_mine == true 180"
        echo "await state.AIControl.rotating == false 10"
        echo "wait 1"
        echo "dump $OUT/$side-board$board-a.json"
        echo "await state.Push.routinehasfinished == false 60"
        into_holes "${kind}1" "${kind}2" "${kind}3" "${kind}4"
        echo "await state.Push.routinehasfinished == true 10"
        echo "wait 0.5"
        echo "dump $OUT/$side-board$board-b.json"
        echo "await state.Push.routinehasfinished == false 60"
        into_holes Queen "${kind}5" "${kind}6" "${kind}7" "${kind}8" "${kind}9"
        [ "$board" -lt 5 ] && echo "await state.PhotonControl.striker_is_mine == false 20"
    done
    echo "await state.PhotonControl.PhotonReplayMenu == true 120"
    echo "wait 1"
    echo "dump $OUT/$side-gameover.json"
    echo "await state.PhotonControl.starting_game_reload == true 120"
    echo "wait 2.5"
    echo "dump $OUT/$side-newgame.json"
    echo "wait 4"
}
script w White 1 3 5 >"$DATA/white.txt"
script b Black 2 4 >"$DATA/black.txt"

# A turn of the pointer on SCREEN from the dump: the rack turned a little first when ARROW is "rack", then the
# striker nudged along the baseline, tapped into strike mode, pulled back 75 pixels (a soft shot) and let go.
turn() {  # SCREEN DUMP rack|-
    if [ "$3" = rack ]; then
        at=$(screen_of "$2" Queen) || fail "no rack in $2"
        set -- "$1" "$2" "$3" $at
        drag "$1" "$4" "$5" $(($4 + 40)) "$5"
    fi
    at=$(screen_of "$2" CueDisk) || fail "no striker in $2"
    set -- "$1" "$2" "$3" $at
    drag "$1" "$4" "$5" $(($4 + 12)) "$5"
    click "$1" $(($4 + 12)) "$5"
    sleep 0.5
    drag "$1" $(($4 + 12)) "$5" $(($4 + 12)) $(($5 + 75))
}

APID=$(start_window white 0 --script "$DATA/white.txt")
sleep 3
click 0 400 430                    # white: Online (finds no room, makes one, practises alone)
wait_for w-practice.json 30
BPID=$(start_window black 1 --script "$DATA/black.txt")
sleep 3
click 1 400 430                    # black: Online (joins white's room)

board=1
while [ $board -le 5 ]; do
    if [ $((board % 2)) -eq 1 ]; then side=w screen=0; else side=b screen=1; fi
    wait_for "$side-board$board-a.json" 90
    turn $screen "$side-board$board-a.json" rack
    wait_for "$side-board$board-b.json" 30
    turn $screen "$side-board$board-b.json" -
    echo "board $board played"
    board=$((board + 1))
done

wait_for w-gameover.json 30
wait_for b-gameover.json 30
shot 10-white-replay-offer 0
shot 11-black-replay-offer 1
at=$(screen_of w-gameover.json replay_yes_button) || fail "no Yes on white's screen"
click 0 $at                        # white: Yes
sleep 1.5
shot 12-white-waits-for-the-answer 0
at=$(screen_of b-gameover.json replay_yes_button) || fail "no Yes on black's screen"
click 1 $at                        # black: Yes
wait_for w-newgame.json 30
wait_for b-newgame.json 30
shot 13-white-new-game 0
shot 14-black-new-game 1
echo "replay windows: screenshots in $OUT"
