# Shared by the window sessions: a virtual screen, the game on it, and how a session fails or cleans up.
# Source it after setting CARROM, OUT, TOOLS (the commands the session needs) and CLOSER (the close-window helper,
# for close_game); it starts nothing itself.
for tool in $TOOLS; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
rm -rf "$OUT"
mkdir -p "$OUT"
DATA=$(mktemp -d)
XPID=""
GPID=""
cleanup() {
    [ -n "$GPID" ] && kill "$GPID" 2>/dev/null
    [ -n "$XPID" ] && kill "$XPID" 2>/dev/null
    rm -rf "$DATA"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -f "$OUT/carrom.log" ] && { echo "--- the game's output:"; grep -v '^ALSA' "$OUT/carrom.log" | tail -20; }
    exit 1
}
# The mean colour of a patch of a screenshot: "r g b" in 0..255.
patch() {  # FILE GEOMETRY
    convert "$1" -crop "$2" -resize '1x1!' -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:
}
# Xvfb on a free display number (no lock file and no socket), exported as DISPLAY.
start_xvfb() {
    N=90
    while [ -e "/tmp/.X$N-lock" ] || [ -e "/tmp/.X11-unix/X$N" ]; do N=$((N + 1)); done
    Xvfb ":$N" -screen 0 "${SCREEN:-1280x720}x24" -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
    XPID=$!
    export DISPLAY=":$N"
    i=0
    until xdotool getdisplaygeometry >/dev/null 2>&1; do
        i=$((i + 1)); [ $i -gt 50 ] && fail "Xvfb did not start on :$N"; sleep 0.1
    done
}
# Xvfb (SCREEN: its size, 1280x720 unless set), then the game's window on it; arguments go to the game.
start_game() {
    start_xvfb
    "$CARROM" --data-dir "$DATA" "$@" >"$OUT/carrom.log" 2>&1 &
    GPID=$!
    timeout 20 xdotool search --sync --name '^Carrom$' >/dev/null 2>&1 || fail "no window titled Carrom appeared"
    sleep 3  # the first frames (the board's picture is drawn at start)
    kill -0 "$GPID" 2>/dev/null || fail "the game ended on its own"
}
# The window's close button, as a window manager's, then a clean exit within 5 seconds.
close_game() {
    "$CLOSER" Carrom || fail "could not ask the window to close"
    i=0
    while kill -0 "$GPID" 2>/dev/null; do
        i=$((i + 1)); [ $i -gt 50 ] && fail "the game did not close within 5 seconds"; sleep 0.1
    done
    wait "$GPID"
    RC=$?
    GPID=""
    [ "$RC" -eq 0 ] || fail "the game exited with status $RC after closing"
}
# A click as a hand makes it: X Y.
click_at() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; sleep 0.5; }
# Pixels that differ between two screenshots, in a part of the picture (GEOMETRY) or all of it.
changed() {  # A B [GEOMETRY]
    if [ $# -ge 3 ]; then
        convert "$1" -crop "$3" +repage "$OUT/crop_a.png" && convert "$2" -crop "$3" +repage "$OUT/crop_b.png" &&
            set -- "$OUT/crop_a.png" "$OUT/crop_b.png"
    fi
    compare -metric AE -fuzz 6% "$1" "$2" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1
}
# A slow drag with the button held, as a hand makes it: FROM-X FROM-Y STEPS DX DY.
drag() {
    xdotool mousemove "$1" "$2"
    sleep 0.1
    xdotool mousedown 1
    sleep 0.1
    i=0
    while [ $i -lt "$3" ]; do
        xdotool mousemove_relative -- "$4" "$5"
        sleep 0.04
        i=$((i + 1))
    done
    xdotool mouseup 1
    sleep 1
}
