#!/bin/sh
# A person's session with the real window on a virtual screen: start the game, see the board, drag across it
# with the mouse (the view turns), close the window with its close button, and expect a clean exit.
# usage: window_session.sh CARROM CLOSE-WINDOW-HELPER OUT-FOLDER     (exit 77: the tools are missing, skipped)
set -u
CARROM=$1
CLOSER=$2
OUT=$3
TOOLS="Xvfb xdotool import convert compare"
. "$(dirname "$0")/session_common.sh"
start_game
import -window root "$OUT/start.png" || fail "cannot take a screenshot"

# Not blank: a picture of a room has contrast.
SD=$(convert "$OUT/start.png" -format '%[fx:int(1000*standard_deviation)]' info:)
[ "$SD" -gt 40 ] || fail "the picture is nearly flat (standard deviation $SD/1000)"

# Into a game as a player does: "Play vs Computer", then "White"; the view comes down to the board.
click_at() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; sleep 0.5; }
click_at 435 190
click_at 500 380
sleep 3
import -window root "$OUT/game.png" || fail "cannot take the game screenshot"

# The board is where a player sits before it: plywood-coloured patches between the near baseline and the near
# rail (light, warm, yellowish: unlike the frame, the floor or the interface).
for patch in 160x20+560+495 60x20+470+495 60x20+750+495; do
    set -- $(patch "$OUT/game.png" "$patch")
    R=$1 G=$2 B=$3
    echo "board patch $patch: $R $G $B"
    [ "$R" -gt 80 ] && [ $((G * 100)) -gt $((R * 78)) ] && [ "$R" -ge "$G" ] && [ $((R - B)) -gt 15 ] && [ $((G - B)) -gt 8 ] ||
        fail "no plywood at $patch (colour $R $G $B)"
done

# A slow drag across the board, off the striker and the interface, as a hand makes it.
xdotool mousemove 980 300
sleep 0.1
xdotool mousedown 1
sleep 0.1
i=0
while [ $i -lt 30 ]; do
    xdotool mousemove_relative -- -12 2
    sleep 0.04
    i=$((i + 1))
done
xdotool mouseup 1
sleep 1
kill -0 "$GPID" 2>/dev/null || fail "the game ended during the drag"
import -window root "$OUT/dragged.png" || fail "cannot take the second screenshot"

# The orbit camera turns the view with the drag: a large part of the picture changes (the clock's hand alone
# would change only a few pixels).
CHANGED=$(compare -metric AE -fuzz 6% "$OUT/game.png" "$OUT/dragged.png" null: 2>&1 | cut -d' ' -f1)
echo "pixels changed by the drag: $CHANGED"
[ "${CHANGED%.*}" -gt 20000 ] || fail "the view did not change with a drag across the board ($CHANGED pixels)"

# The close button: the window manager's close request, then a clean exit within a few seconds.
close_game
echo "window session passed (screenshots in $OUT)"
