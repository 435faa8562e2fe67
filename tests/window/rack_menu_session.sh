#!/bin/sh
# The Menu button while the rack can be turned, with the real mouse: into a game, click Menu, click Resume, then a
# drag on the pieces still turns the rack (the clicks on the controls did not end the rack phase).
# usage: rack_menu_session.sh CARROM CLOSE-WINDOW-HELPER OUT-FOLDER     (exit 77: the tools are missing, skipped)
set -u
CARROM=$1
CLOSER=$2
OUT=$3
TOOLS="Xvfb xdotool import convert compare"
. "$(dirname "$0")/session_common.sh"
start_game
click_at 435 190  # "Play vs Computer"
click_at 500 380  # "White"
sleep 3
import -window root "$OUT/game.png" || fail "cannot take the game screenshot"

click_at 1200 185  # "Menu"
sleep 0.5
import -window root "$OUT/paused.png" || fail "cannot take the pause screenshot"
PANEL=$(changed "$OUT/game.png" "$OUT/paused.png" 400x300+440+150)
echo "pixels changed by the Menu click: $PANEL"
[ "$PANEL" -gt 30000 ] || fail "the Menu button did not open the pause menu ($PANEL pixels)"
click_at 640 440  # "Resume"
sleep 0.5
import -window root "$OUT/resumed.png" || fail "cannot take the resumed screenshot"
BACK=$(changed "$OUT/game.png" "$OUT/resumed.png" 900x560+190+60)
echo "pixels that differ from the game after Resume: $BACK"
[ "$BACK" -lt 3000 ] || fail "Resume did not close the pause menu ($BACK pixels differ)"

drag 640 255 12 6 0
kill -0 "$GPID" 2>/dev/null || fail "the game ended during the rack drag"
import -window root "$OUT/rack.png" || fail "cannot take the rack screenshot"
RACK=$(changed "$OUT/resumed.png" "$OUT/rack.png" 180x130+550+190)
REST=$(changed "$OUT/resumed.png" "$OUT/rack.png" 900x150+190+330)
echo "pixels changed by the rack drag: $RACK on the rack, $REST on the rest of the board"
[ "$RACK" -gt 3000 ] || fail "the rack did not turn after the pause menu was closed ($RACK pixels)"
[ "$REST" -lt 3000 ] || fail "the rack drag moved the view as well ($REST pixels beyond the rack)"

close_game
echo "rack menu session passed (screenshots in $OUT)"
