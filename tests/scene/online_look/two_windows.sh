#!/bin/sh
# Two real game windows side by side on one virtual screen, playing online through the server the first one
# hosts, driven with the pointer as two players would: practice mode, the joiner's view from black's side, the
# turn timer, the quick-chat panel and a phrase arriving on the other screen. Screenshots of each window go to
# OUT-FOLDER. Run by hand (it takes about a minute); it checks nothing itself.
# usage: two_windows.sh CARROM OUT-FOLDER
set -u
CARROM=$1
OUT=$2
for tool in Xvfb xdotool import convert python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
rm -rf "$OUT"
mkdir -p "$OUT"
DATA=$(mktemp -d)
XPID="" APID="" BPID=""
cleanup() {
    for p in $APID $BPID $XPID; do kill "$p" 2>/dev/null; done
    rm -rf "$DATA"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A free port for the room service (UDP), so that no other game on this machine is met.
PORT=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
N=90
while [ -e "/tmp/.X$N-lock" ] || [ -e "/tmp/.X11-unix/X$N" ]; do N=$((N + 1)); done
Xvfb ":$N" -screen 0 2560x720x24 -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
XPID=$!
export DISPLAY=":$N"
i=0
until xdotool getdisplaygeometry >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -gt 50 ] && fail "Xvfb did not start on :$N"; sleep 0.1
done

# start_window NAME X: the game in its own data folder, its window moved to x = X; prints its pid.
start_window() {
    mkdir -p "$DATA/$1"
    "$CARROM" --data-dir "$DATA/$1" --server "127.0.0.1:$PORT" >"$OUT/$1.log" 2>&1 &
    pid=$!
    win=""
    i=0
    while [ -z "$win" ]; do
        i=$((i + 1)); [ $i -gt 200 ] && fail "no window for $1"
        win=$(xdotool search --pid "$pid" --name '^Carrom$' 2>/dev/null | tail -1)
        sleep 0.1
    done
    xdotool windowmove "$win" "$2" 0
    echo "$pid"
}
# shot NAME X: a screenshot of the window at x = X.
shot() {
    import -window root -crop "1280x720+$2+0" +repage "$OUT/$1.png" || fail "no screenshot $1"
    echo "screenshot $OUT/$1.png"
}
click() { xdotool mousemove "$1" "$2" click 1; }

APID=$(start_window white 0)
sleep 4
click 400 430                      # white: Online (finds no room, makes one, practises alone)
sleep 6
shot 01-white-practice 0

BPID=$(start_window black 1280)
sleep 4
click 1680 430                     # black: Online (joins white's room)
sleep 7
shot 02-black-joined-view-from-black 1280
shot 03-white-turn-timer 0

click 74 550                       # white: the speech bubble
sleep 1
shot 04-white-phrase-panel 0
click 224 289                      # white: "great shot!"
sleep 0.6
shot 05-black-received-phrase 1280
shot 06-white-message-sent 0
echo "two windows: screenshots in $OUT"
