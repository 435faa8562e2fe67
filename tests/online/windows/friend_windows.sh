#!/bin/sh
# Play a friend in two real windows, each on a virtual screen of its own, driven by the mouse and the keyboard
# (xdotool): the first makes a room and shows its code (the server is the one built into the first window); the
# second opens Play a friend, types a wrong code (told so), then the right one in small letters with a space, and
# joins. Screenshots of both screens land in OUT.
#   friend_windows.sh GAME OUT
set -eu
CARROM=$1 OUT=$2
TOOLS="Xvfb xdotool import"
CLOSER=true
. "$(dirname "$0")/../../window/session_common.sh"
export SDL_AUDIODRIVER=dummy
port=$((20000 + $$ % 20000))
P2=""
XPID2=""
trap 'cleanup; [ -n "$P2" ] && kill "$P2" 2>/dev/null; [ -n "$XPID2" ] && kill "$XPID2" 2>/dev/null' EXIT
start_xvfb
D1=$DISPLAY
XPID_FIRST=$XPID
start_xvfb  # the next free display number: the second screen
D2=$DISPLAY
XPID2=$XPID
XPID=$XPID_FIRST
on() { DISPLAY=$1; export DISPLAY; }
shot() { import -display "$1" -window root "$OUT/$2"; }

on "$D1"
mkdir -p "$DATA/d1" "$DATA/d2"
"$CARROM" --data-dir "$DATA/d1" --server "127.0.0.1:$port" > "$OUT/first.log" 2>&1 &
GPID=$!
timeout 20 xdotool search --sync --name '^Carrom$' > /dev/null || fail "the first window did not appear"
sleep 3
# The main menu's buttons and the panel's controls, in the 1280x720 window.
click_at 478 430                      # Play a friend
shot "$D1" friend_panel.png
click_at 640 320                      # Make a Room
i=0
until grep -q "its code is" "$OUT/first.log"; do i=$((i + 1)); [ $i -gt 100 ] && fail "no room was made"; sleep 0.2; done
code=$(sed -n 's/.*its code is \([A-Z0-9]*\).*/\1/p' "$OUT/first.log" | head -1)
echo "the room's code: $code"
sleep 3
shot "$D1" code_shown.png

on "$D2"
"$CARROM" --data-dir "$DATA/d2" --server "127.0.0.1:$port" > "$OUT/second.log" 2>&1 &
P2=$!
timeout 20 xdotool search --sync --name '^Carrom$' > /dev/null || fail "the second window did not appear"
# No window manager gives the keyboard to the window: the session does, as a click on a window would.
xdotool windowfocus --sync "$(xdotool search --name '^Carrom$' | head -1)"
sleep 3
click_at 478 430                      # Play a friend
click_at 570 410                      # the code field
xdotool type --delay 80 "ZZZZ22"
click_at 800 410                      # Join
sleep 2
shot "$D2" wrong_code.png
click_at 570 410
xdotool key --delay 50 ctrl+a BackSpace
# Typed in small letters, with a space in the middle: the same code.
lower=$(echo "$code" | tr 'A-Z' 'a-z' | sed 's/^\(...\)/\1 /')
xdotool type --delay 80 "$lower"
shot "$D2" code_typed.png
click_at 800 410                      # Join
i=0
until grep -q "online: player .* joined" "$OUT/first.log"; do
    i=$((i + 1)); [ $i -gt 100 ] && fail "the friend did not arrive"; sleep 0.2
done
sleep 4
grep -q "online: private room .* made" "$OUT/first.log" || fail "the first window made no private room"
grep -q "No room has the code ZZZZ22" "$OUT/second.log" || fail "the wrong code was not refused"
shot "$D1" first_joined.png
shot "$D2" second_joined.png
grep -h '^online' "$OUT/first.log" "$OUT/second.log"
