# Shared by the two-window sessions: one Xvfb with two screens, a window of the game on each, online through the
# server the first one hosts on a free port. Each window has a screen of its own (":N.0" white, ":N.1" black), so
# each sits at the screen's origin: a window moved by hand on a server with no window manager is never told where
# it went, and its pointer would be off by the distance moved. SDL is told to leave out XRandR, so that the screen
# named in DISPLAY is its first display. Source it after setting CARROM and OUT; it starts Xvfb.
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

# start_window NAME SCREEN [OPTIONS...]: the game in its own data folder on that screen; prints its pid.
start_window() {
    name=$1 screen=$2
    shift 2
    mkdir -p "$DATA/$name"
    DISPLAY=":$N.$screen" SDL_VIDEO_X11_XRANDR=0 "$CARROM" --data-dir "$DATA/$name" --server "127.0.0.1:$PORT" "$@" \
        >"$OUT/$name.log" 2>&1 &
    pid=$!
    DISPLAY=":$N.$screen" timeout 20 xdotool search --sync --onlyvisible --name '^Carrom$' >/dev/null 2>&1 ||
        fail "no window for $name"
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

