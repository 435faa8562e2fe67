#!/bin/sh
# Two real game windows on one virtual X server, playing online through the server the first one hosts, driven with
# the pointer as two players would: practice mode, the joiner's view from black's side, the turn timer, the
# quick-chat panel and a phrase arriving on the other screen, the break and the hand-over. Each window has a
# screen of its own on that server (":N.0" white, ":N.1" black), so each sits at the screen's origin: a window
# moved by hand on a server with no window manager is never told where it went, and its pointer would be off by
# the distance moved. SDL is told to leave out XRandR, so that the screen named in DISPLAY is its first display. Screenshots of each window go to OUT-FOLDER. Run by hand (about a minute); it checks nothing.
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
Xvfb ":$N" -screen 0 1280x720x24 -screen 1 1280x720x24 -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
XPID=$!
i=0
until DISPLAY=":$N.1" xdotool getdisplaygeometry >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -gt 50 ] && fail "Xvfb did not start on :$N"; sleep 0.1
done

# start_window NAME SCREEN: the game in its own data folder on that screen; prints its pid.
start_window() {
    mkdir -p "$DATA/$1"
    DISPLAY=":$N.$2" SDL_VIDEO_X11_XRANDR=0 "$CARROM" --data-dir "$DATA/$1" --server "127.0.0.1:$PORT" >"$OUT/$1.log" 2>&1 &
    pid=$!
    DISPLAY=":$N.$2" timeout 20 xdotool search --sync --onlyvisible --name '^Carrom$' >/dev/null 2>&1 ||
        fail "no window for $1"
    echo "$pid"
}
# shot NAME SCREEN: a screenshot of that screen (its one window).
shot() {
    import -display ":$N.$2" -window root "$OUT/$1.png" || fail "no screenshot $1"
    echo "screenshot $OUT/$1.png"
}
# The pointer goes to the screen named (xdotool would otherwise stay on the screen the pointer is on).
click() { DISPLAY=":$N.$1" xdotool mousemove --screen "$1" "$2" "$3" click 1; }
drag() {  # SCREEN X0 Y0 X1 Y1: a press, a move in steps, a release
    export DISPLAY=":$N.$1"
    xdotool mousemove --screen "$1" "$2" "$3" mousedown 1
    sleep 0.2
    for t in 1 2 3 4; do
        xdotool mousemove --screen "$1" $(($2 + ($4 - $2) * t / 4)) $(($3 + ($5 - $3) * t / 4))
        sleep 0.1
    done
    xdotool mouseup 1
    sleep 0.5
}

APID=$(start_window white 0)
sleep 4
click 0 400 430                    # white: Online (finds no room, makes one, practises alone)
sleep 6
shot 01-white-practice 0

BPID=$(start_window black 1)
sleep 4
click 1 400 430                    # black: Online (joins white's room)
sleep 7
shot 02-black-joined-view-from-black 1
shot 03-white-turn-timer 0

click 0 74 550                     # white: the speech bubble
sleep 1
shot 04-white-phrase-panel 0
click 0 224 289                    # white: "great shot!"
sleep 0.6
shot 05-black-received-phrase 1
shot 06-white-message-sent 0

# White breaks: a first press and release (the rack's first), the rack turned a little by a drag on it (which
# ends the rack phase), the striker nudged along the baseline, tapped into strike mode, pulled back and let go;
# once the pieces stop, the turn passes to black.
sleep 2
click 0 5 5
sleep 0.3
drag 0 640 250 690 250
drag 0 640 450 655 450
click 0 655 450
sleep 0.5
drag 0 655 450 655 560
sleep 1
shot 07-white-after-the-break 0
sleep 6
shot 08-black-turn-timer 1
shot 09-white-opponents-turn 0
echo "two windows: screenshots in $OUT"
