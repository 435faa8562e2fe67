#!/bin/sh
# What a player meets in the first minutes of the real window, with a real mouse and keyboard on a virtual screen:
#  1. every row of the main menu's lists takes a click (also where a row lies over another control), the row under
#     the pointer is highlighted, and the arrow keys, Return and Escape work in an open list;
#  2. the rack turn ends on the first release away from the handle, and the game says so; a striker that lies on
#     a piece is named in the hint line, not only by the board's red tint;
#  3. the queen-cover marker is a picture of the queen, not a blank square;
#  4. the control hint is put away under the pause menu and the quit dialog;
#  5. the quit dialog's Save and Quit keeps the match, and the resume offer shows the saved board behind it;
#  6. at a portrait and a small window shape every control of the main menu and the playing view lies wholly
#     inside the window and no two overlap, and the clicks that start a game reach their buttons;
#  7. two devices that go online join under different Guest names.
# usage: interface_session.sh CARROM CLOSE-WINDOW-HELPER OUT-FOLDER     (exit 77: the tools are missing, skipped)
set -u
CARROM=$1
CLOSER=$2
OUT=$3
TOOLS="Xvfb xdotool import convert compare python3"
. "$(dirname "$0")/session_common.sh"

# A check that failed: said, and the session goes on to the next one; it fails at the end.
MISSED=0
miss() { echo "FAIL: $*"; MISSED=$((MISSED + 1)); }
stop_xvfb() { [ -n "$XPID" ] && kill "$XPID" 2>/dev/null; wait "$XPID" 2>/dev/null; XPID=""; }
shot() { import -window root "$OUT/$1.png" || fail "cannot take the screenshot $1"; }
# The red, green and blue of a patch, and tests on them.
red_of() { set -- $(patch "$1" "$2"); echo "$1"; }
is_lit_row() {  # FILE GEOMETRY: a list row drawn highlighted (warm brown), not the list's near-black
    set -- $(patch "$1" "$2")
    [ "$1" -gt 70 ] && [ "$1" -gt $(($3 + 30)) ]
}
key() { xdotool key "$1"; sleep 0.4; }
# Bright text in a patch, per mille of its pixels.
ink() { convert "$1" -crop "$2" +repage -colorspace Gray -threshold 62% -format '%[fx:int(1000*mean)]' info:; }

# ---- 1. the main menu's lists, by click and by keyboard ----
start_game
xdotool windowfocus "$(xdotool search --name '^Carrom$' | head -1)" 2>/dev/null
# Each list: the centre of its closed control and the bottom of it; rows are 44 pixels apart below it.
pick_every_row() {  # NAME X Y BOTTOM ROWS
    name=$1 x=$2 y=$3 bottom=$4 rows=$5
    i=0
    while [ $i -lt "$rows" ]; do
        row=$((bottom + 21 + 44 * i))
        click_at "$x" "$y"                  # open
        xdotool mousemove "$x" "$row"; sleep 0.3
        shot "list-$name-hover-$i"
        is_lit_row "$OUT/list-$name-hover-$i.png" "8x6+$((x + 150))+$((row - 3))" ||
            miss "row $i of the $name list is not highlighted under the pointer"
        xdotool click 1; sleep 0.5         # pick
        click_at "$x" "$y"                  # open again: the picked row is the list's current one
        xdotool mousemove "$x" "$y"; sleep 0.3
        shot "list-$name-picked-$i"
        is_lit_row "$OUT/list-$name-picked-$i.png" "8x6+$((x + 150))+$((row - 3))" ||
            miss "a click on row $i of the $name list did not pick it"
        key Escape                          # closes the list, and only the list
        i=$((i + 1))
    done
}
pick_every_row difficulty 435 278 301 3
pick_every_row gametype 435 518 541 2
pick_every_row board 845 286 309 2
shot menu-after-lists
BACK=$(changed "$OUT/list-board-picked-1.png" "$OUT/menu-after-lists.png" 400x120+635+312)
[ "$BACK" -gt 2000 ] || miss "Escape did not close the open list ($BACK pixels changed)"
# The keyboard: Up and Return in the game-type list pick Standard back (Freestyle is current after the clicks).
click_at 435 518
key Up
key Return
click_at 435 518
xdotool mousemove 435 518; sleep 0.3
shot list-gametype-keys
is_lit_row "$OUT/list-gametype-keys.png" "8x6+585+559" || miss "Up and Return in an open list did not pick the row"
key Escape
if kill -0 "$GPID" 2>/dev/null; then
    close_game
else
    miss "Escape in an open list reached the game (it ended)"
    wait "$GPID"; GPID=""
fi
stop_xvfb
echo "lists checked"

# ---- 2-5. a game: the rack turn, the striker on a piece, the queen covered, the pause menu, the way out ----
cat >"$OUT/game.txt" <<EOF
await state.AIControl.colorselected == true 120
await state.Push.routinehasfinished == false 300
place White1 -9.3 9.3
frames 20
await state.Push.routinehasfinished == true 30
await state.Push.routinehasfinished == false 300
place Queen 9.3 9.3
place White2 -9.3 9.3
place White9 0 -7.1
frames 20
wait 3000
EOF
start_game --script "$OUT/game.txt"
xdotool windowfocus "$(xdotool search --name '^Carrom$' | head -1)" 2>/dev/null
click_at 435 190  # "Play vs Computer"
click_at 500 380  # "White"
sleep 4
shot rack
# A tap on the striker ends the rack turn: the handle goes, and the notice says what happened.
xdotool mousemove 640 451; sleep 0.2; xdotool click 1; sleep 0.6
shot rack-ended
NOTE=$(changed "$OUT/rack.png" "$OUT/rack-ended.png" 640x44+320+672)
echo "pixels of the notice after the tap that ended the rack turn: $NOTE"
[ "$NOTE" -gt 1500 ] || miss "nothing says the rack turn ended ($NOTE pixels changed at the notice)"
# Two shots from the left of the baseline straight up (the striker dragged there, a tap for strike mode, a pull
# back and the release). While the first rolls the script drops a white piece into a far hole (white plays on);
# while the second rolls, the queen and another white piece (white covers the queen), and it lays a piece where
# the striker comes back to.
shoot() {
    xdotool mousemove 640 451; sleep 0.1; xdotool mousedown 1; sleep 0.1
    x=640
    while [ $x -gt 490 ]; do x=$((x - 5)); xdotool mousemove $x 451; sleep 0.03; done
    sleep 0.1; xdotool mouseup 1; sleep 0.5
    xdotool click 1; sleep 0.4
    xdotool mousedown 1; sleep 0.4
    y=451
    while [ $y -lt 651 ]; do y=$((y + 5)); xdotool mousemove 490 $y; sleep 0.03; done
    sleep 0.2; xdotool mouseup 1
    sleep 7
}
shoot
shoot
shot queen-covered
set -- $(patch "$OUT/queen-covered.png" 16x16+62+134)
echo "queen-cover marker: $*"
[ "$1" -gt 120 ] && [ "$1" -gt $(($2 + 50)) ] || miss "the queen-cover marker is not the queen's red picture ($*)"
# The striker is back on its baseline, on the piece laid there: the board is tinted red and the hint line says
# why, in one short centred line (the placement hint's two long lines reach far to the left).
LEFT=$(ink "$OUT/queen-covered.png" 90x40+330+638)
MIDDLE=$(ink "$OUT/queen-covered.png" 200x40+540+638)
echo "hint ink while the striker lies on a piece: $LEFT at the left, $MIDDLE in the middle (per mille)"
[ "$MIDDLE" -gt 5 ] && [ "$LEFT" -lt 3 ] || miss "the hint does not say the striker lies on a piece"
# The pause menu (opened with Escape) and the quit dialog over it put the hint away: its bar beside the panels is
# gone.
shot before-pause
key Escape
shot paused
click_at 640 596  # "Quit Game"
shot quit-dialog
for screen in paused quit-dialog; do
    HINT=$(changed "$OUT/before-pause.png" "$OUT/$screen.png" 100x60+220+630)
    echo "pixels changed beside the $screen panel where the hint bar was: $HINT"
    [ "$HINT" -gt 1500 ] || miss "the hint bar stays under the $screen panel"
done
click_at 795 400  # "Save and Quit"
i=0
while kill -0 "$GPID" 2>/dev/null; do
    i=$((i + 1)); [ $i -gt 50 ] && fail "Save and Quit did not close the game"; sleep 0.1
done
wait "$GPID"; RC=$?; GPID=""
[ "$RC" -eq 0 ] || fail "the game exited with status $RC after Save and Quit"
[ -s "$DATA/PlayerInfo.dat" ] || miss "Save and Quit lost the match (no saved match)"
stop_xvfb
echo "game checked"

# The next start offers the match, with the saved board behind the offer: the queen is not on the centre spot.
printf 'wait 3\ndump %s\nwait 3000\n' "$OUT/offer.json" >"$OUT/offer.txt"
start_game --script "$OUT/offer.txt"
sleep 1
shot resume-offer
python3 - "$OUT/offer.json" <<'EOF' || miss "the resume offer does not show the saved board"
import json, sys
d = json.load(open(sys.argv[1]))
offer = [u for u in d["ui"] if u["path"].endswith("reloadgamemenu")]
assert offer and offer[0]["active"], "no resume offer"
queen = [o for o in d["objects"] if o["name"] == "Queen"][0]
x, y, z = queen["position"]
print("queen behind the offer at", x, y, z)
# Pocketed, the queen is kept under the board; on a fresh rack it sits on the centre spot.
assert y < -0.5, "the queen is on the board: a fresh rack"
EOF
click_at 780 430  # "Resume"
close_game
stop_xvfb

# ---- 6. other window shapes: everything inside, nothing overlapping, the start clicks reach their buttons ----
check_layout() {  # DUMP WIDTH HEIGHT
    python3 - "$@" <<'EOF'
import json, sys
d = json.load(open(sys.argv[1])); W, H = float(sys.argv[2]), float(sys.argv[3])
controls = ("Button", "Slider", "Dropdown", "Toggle", "InputField")
shown = [u for u in d["ui"] if u.get("active") and "rect" in u]
bad = []
for u in shown:
    x, y, w, h = u["rect"]
    visible = u["type"] in controls or (u["type"] == "Text" and u.get("text"))
    if visible and w > 0 and h > 0 and (x < -0.5 or y < -0.5 or x + w > W + 0.5 or y + h > H + 0.5):
        bad.append("outside the window: %s %s" % (u["path"], u["rect"]))
boxes = [u for u in shown if u["type"] in controls]
for i, a in enumerate(boxes):
    for b in boxes[i + 1:]:
        if a["path"].startswith(b["path"] + "/") or b["path"].startswith(a["path"] + "/"):
            continue
        ax, ay, aw, ah = a["rect"]; bx, by, bw, bh = b["rect"]
        if ax < bx + bw - 0.5 and bx < ax + aw - 0.5 and ay < by + bh - 0.5 and by < ay + ah - 0.5:
            bad.append("overlapping: %s and %s" % (a["path"], b["path"]))
print("\n".join(bad) if bad else "%d shown controls and texts inside, none overlapping" % len(shown))
sys.exit(1 if bad else 0)
EOF
}
for shape in 720x1280 640x480; do
    W=${shape%x*} H=${shape#*x}
    rm -f "$DATA/PlayerInfo.dat"
    printf 'wait 2\ndump %s\nawait state.AIControl.colorselected == true 60\nwait 3\ndump %s\nwait 3000\n' \
        "$OUT/menu-$shape.json" "$OUT/game-$shape.json" >"$OUT/shape.txt"
    SCREEN=$shape start_game --width "$W" --height "$H" --script "$OUT/shape.txt"
    # The start buttons where the layout puts them at this shape (the interface scales to fit the window).
    set -- $(python3 -c "
W, H = $W, $H; s = min(H / 720, W / 900)
print(int(W / 2 - 205 * s), int(H / 2 - 170 * s), int(W / 2 - 140 * s), int(H / 2 + 20 * s))")
    shot "menu-$shape"
    click_at "$1" "$2"  # "Play vs Computer"
    click_at "$3" "$4"  # "White"
    i=0
    until [ -f "$OUT/game-$shape.json" ] || [ $i -gt 80 ]; do i=$((i + 1)); sleep 0.1; done
    shot "game-$shape"
    check_layout "$OUT/menu-$shape.json" "$W" "$H" || miss "the main menu's layout at $shape"
    if [ -f "$OUT/game-$shape.json" ]; then
        check_layout "$OUT/game-$shape.json" "$W" "$H" || miss "the playing view's layout at $shape"
    else
        miss "at $shape the clicks did not start a game"
    fi
    close_game
    stop_xvfb
done
# ---- 7. two devices going online get different Guest names ----
# Two games with their own data folders on two screens; Online clicked on each; each says the name it joins as.
DATA2=$(mktemp -d)
start_game
D1=$DISPLAY P1=$GPID X1=$XPID
LOG1=$OUT/carrom.log
mv "$LOG1" "$OUT/first.log"; LOG1=$OUT/first.log
start_xvfb
D2=$DISPLAY X2=$XPID
"$CARROM" --data-dir "$DATA2" >"$OUT/second.log" 2>&1 &
P2=$!
timeout 20 xdotool search --sync --name '^Carrom$' >/dev/null 2>&1 || fail "no second window appeared"
sleep 3
for d in "$D1" "$D2"; do DISPLAY=$d; export DISPLAY; click_at 327 430; done  # "Online" (left of "Play a friend")
sleep 2
N1=$(grep -o 'as Guest[0-9]*' "$OUT/first.log" | head -1)
N2=$(grep -o 'as Guest[0-9]*' "$OUT/second.log" | head -1)
echo "the two devices join $N1 and $N2"
[ -n "$N1" ] && [ -n "$N2" ] || miss "a device did not say the name it joins as"
[ "$N1" != "$N2" ] || miss "both devices join under the same name ($N1)"
kill "$P1" "$P2" 2>/dev/null; wait "$P1" "$P2" 2>/dev/null
GPID=""
kill "$X1" "$X2" 2>/dev/null; XPID=""
rm -rf "$DATA2"

[ "$MISSED" -eq 0 ] || { echo "$MISSED checks failed (screenshots in $OUT)"; exit 1; }
echo "interface session passed (screenshots in $OUT)"
