#!/bin/sh
# A player's way into a game in the real window on a virtual screen: the main menu is there at start, a click on
# "Play vs Computer" opens the colour choice, a click on "White" starts the game, and the board with the in-game
# panel is seen once the camera has come down.
# usage: menus_window_session.sh CARROM CLOSE-WINDOW-HELPER OUT-FOLDER     (exit 77: the tools are missing, skipped)
set -u
CARROM=$1
CLOSER=$2
OUT=$3
TOOLS="Xvfb xdotool import convert"
. "$(dirname "$0")/../window/session_common.sh"
start_game
import -window root "$OUT/menu.png" || fail "cannot take a screenshot"

# The main menu: its amber "Play vs Computer" button and its walnut panel where the layout puts them.
set -- $(patch "$OUT/menu.png" 300x40+285+170)
echo "play button: $1 $2 $3"
[ "$1" -gt 180 ] && [ "$2" -gt 110 ] && [ "$3" -lt 110 ] || fail "no amber play button at the top left of the menu ($1 $2 $3)"
set -- $(patch "$OUT/menu.png" 40x200+630+300)
echo "menu panel: $1 $2 $3"
[ "$1" -lt 90 ] && [ "$1" -gt "$3" ] || fail "no walnut menu panel in the middle ($1 $2 $3)"

# Into a game with the pointer, as a player does.
xdotool mousemove 435 190 click 1
sleep 1
import -window root "$OUT/colour.png" || fail "cannot take the second screenshot"
set -- $(patch "$OUT/colour.png" 160x50+420+360)
echo "white button: $1 $2 $3"
[ "$1" -gt 200 ] && [ "$2" -gt 200 ] && [ "$3" -gt 190 ] || fail "the colour choice's White button is not there ($1 $2 $3)"
xdotool mousemove 500 380 click 1
sleep 4
kill -0 "$GPID" 2>/dev/null || fail "the game ended on its own"
import -window root "$OUT/game.png" || fail "cannot take the third screenshot"

# The board in front of the player (plywood between the baselines), the in-game menu button at the top right
# (brass) and the green ring round white's turn marker at the top left.
set -- $(patch "$OUT/game.png" 120x20+580+420)
echo "board: $1 $2 $3"
[ "$1" -gt 150 ] && [ "$1" -ge "$2" ] && [ $(($1 - $3)) -gt 30 ] || fail "no board in the middle ($1 $2 $3)"
set -- $(patch "$OUT/game.png" 80x30+1160+170)
echo "menu button: $1 $2 $3"
[ "$1" -gt 150 ] && [ $(($1 - $3)) -gt 50 ] || fail "no in-game menu button ($1 $2 $3)"
# The side to move has a green ring round its marker (white here), which reads on a white disc and a black one.
set -- $(patch "$OUT/game.png" 4x10+30+45)
echo "white's turn marker ring: $1 $2 $3"
[ "$2" -gt 180 ] && [ "$1" -lt 150 ] || fail "white's turn marker is not lit ($1 $2 $3)"
set -- $(patch "$OUT/game.png" 4x10+1246+45)
echo "black's turn marker ring: $1 $2 $3"
[ "$2" -lt 180 ] || fail "black's turn marker is lit while white is to move ($1 $2 $3)"

close_game
# Closing the window keeps the saved match.
[ -f "$DATA/PlayerInfo.dat" ] || fail "closing the window lost the saved match"
echo "menus window session passed (screenshots in $OUT)"
