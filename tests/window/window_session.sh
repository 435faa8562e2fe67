#!/bin/sh
# A person's session with the real window on a virtual screen: start the game, see the board, turn the rack with
# a mouse drag right after the colour click (the rack turns, the view does not), drag across the board (the view
# turns), double click the board (the view comes back), close the window with its close button, and expect a
# clean exit.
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

# Right after the colour click the rack can be turned: a drag on the pieces turns them, and only them.
drag 640 255 12 6 0
kill -0 "$GPID" 2>/dev/null || fail "the game ended during the rack drag"
import -window root "$OUT/rack.png" || fail "cannot take the rack screenshot"
RACK=$(changed "$OUT/game.png" "$OUT/rack.png" 180x130+550+190)
REST=$(changed "$OUT/game.png" "$OUT/rack.png" 900x150+190+330)
echo "pixels changed by the rack drag: $RACK on the rack, $REST on the rest of the board"
[ "$RACK" -gt 3000 ] || fail "the rack did not turn with a drag right after the colour click ($RACK pixels)"
[ "$REST" -lt 3000 ] || fail "the rack drag moved the view as well ($REST pixels beyond the rack)"

# A slow drag across the board, off the striker and the interface: the orbit camera turns the view (a large part
# of the picture changes).
drag 980 300 30 -12 2
kill -0 "$GPID" 2>/dev/null || fail "the game ended during the drag"
import -window root "$OUT/dragged.png" || fail "cannot take the second screenshot"
CHANGED=$(changed "$OUT/rack.png" "$OUT/dragged.png")
echo "pixels changed by the drag: $CHANGED"
[ "$CHANGED" -gt 20000 ] || fail "the view did not change with a drag across the board ($CHANGED pixels)"

# A double click on the board turns the view back to the player's side, as the hint says.
xdotool mousemove 980 300
sleep 0.2
xdotool click --repeat 2 --delay 120 1
sleep 1
import -window root "$OUT/reset.png" || fail "cannot take the third screenshot"
BACK=$(changed "$OUT/rack.png" "$OUT/reset.png" 1280x620+0+0)  # above the hint, whose text the clicks change
echo "pixels that differ from the view before the drag after the double click: $BACK"
[ "$BACK" -lt 3000 ] || fail "a double click on the board did not turn the view back ($BACK pixels differ)"

# The close button: the window manager's close request, then a clean exit within a few seconds.
close_game
echo "window session passed (screenshots in $OUT)"
