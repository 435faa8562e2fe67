#!/bin/sh
# The window's figures on Mesa's software renderer under Xvfb: shown frames a second (paced and unpaced, playing
# view and a break in motion) on 4 and on 2 pinned cores, repeated frames while pieces move, the time to the first
# frame and the resident memory. Each figure is printed with the machine's load (uptime) at the time it was taken.
# usage: bench/window/measure.sh WINDOW_BENCH [WIDTH HEIGHT] [ROUNDS]
BENCH=${1:?usage: measure.sh WINDOW_BENCH [WIDTH HEIGHT] [ROUNDS]}
W=${2:-1280}
H=${3:-720}
ROUNDS=${4:-1}
N=140
while [ -e "/tmp/.X$N-lock" ] || [ -e "/tmp/.X11-unix/X$N" ]; do N=$((N + 1)); done
Xvfb ":$N" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
trap 'kill $XPID 2>/dev/null' EXIT
export DISPLAY=":$N"
sleep 1
run() {  # CORES LABEL ARGS...
    cores=$1; label=$2; shift 2
    load=$(uptime | sed 's/.*load average: //')
    out=$(taskset -c "$cores" "$BENCH" "$@" 2>&1 | grep -v '^ALSA')
    fps=$(echo "$out" | sed -n 's/^frames per second: \([0-9.]*\).*/\1/p')
    first=$(echo "$out" | sed -n 's/^start to first drawn frame: \([0-9.]*\).*/\1/p')
    rss=$(echo "$out" | sed -n 's/^resident memory with the window open: \([0-9]*\).*/\1/p')
    cpu=$(echo "$out" | sed -n 's/.*core, \([0-9.]*\) ms of processor time a frame.*/\1/p')
    rep=$(echo "$out" | sed -n "s/^repeated frames while pieces move: \\(.*\\)/\\1/p")
    echo "$label | cores $cores | fps $fps | cpu ${cpu} ms/frame | first frame ${first} ms | rss ${rss} MB${rep:+ | repeats $rep} | load $load"
}
r=0
while [ $r -lt "$ROUNDS" ]; do
    for cores in 0-3 0-1; do
        run $cores "play unpaced" --play 300 $W $H
        run $cores "play paced  " --play --paced 300 $W $H
        run $cores "break unpaced" --break 90 $W $H
        run $cores "break paced " --break --paced 90 $W $H
    done
    run 0-3 "break repeats" --break --paced --repeats 90 $W $H
    run 0-3 "menu first frame" 20 $W $H
    r=$((r + 1))
done
