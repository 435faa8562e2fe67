#!/bin/sh
# The look of the game as a player meets it on the software renderer (Xvfb, Mesa llvmpipe): the main menu, the
# playing view against the computer (on the Classic and the Artisan board) and a break in motion, at 1280x720 and
# 1920x1080, as PNG files in OUT.
# usage: bench/window/look_screenshots.sh CARROM OUT
CARROM=${1:?usage: look_screenshots.sh CARROM OUT}
OUT=${2:?usage: look_screenshots.sh CARROM OUT}
mkdir -p "$OUT"
N=150
while [ -e "/tmp/.X$N-lock" ] || [ -e "/tmp/.X11-unix/X$N" ]; do N=$((N + 1)); done
Xvfb ":$N" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
DATA=$(mktemp -d)
trap 'kill $XPID 2>/dev/null; rm -rf "$DATA"' EXIT
export DISPLAY=":$N"
sleep 1
shoot() {  # W H NAME SCRIPT-STEPS
    printf '%s\nscreenshot %s\nquit\n' "$4" "$OUT/look-$3-$1x$2.png" >"$DATA/script.txt"
    rm -rf "$DATA/d"
    timeout 60 "$CARROM" --data-dir "$DATA/d" --width "$1" --height "$2" --script "$DATA/script.txt" >/dev/null 2>&1 ||
        echo "the $3 run at $1x$2 failed"
}
for size in "1280 720" "1920 1080"; do
    set -- $size
    shoot "$1" "$2" menu 'wait 1.5'
    shoot "$1" "$2" playing 'click "Play vs Computer"
click White
wait 3'
    shoot "$1" "$2" playing-artisan 'select main_menu_board_options 1
click "Play vs Computer"
click White
wait 3'
    shoot "$1" "$2" break 'click "Two Players"
wait 2.5
pointer down at Queen
pointer move at Queen 1 0
pointer move at Queen 2 0
pointer up at Queen 2 0
frames 2
pointer down at CueDisk
pointer up at CueDisk
frames 2
pointer down at CueDisk
pointer move at CueDisk 0 -1
pointer move at CueDisk 0 -3
pointer move at CueDisk 0 -5
pointer up at CueDisk 0 -5
frames 14'
done
