#!/bin/sh
# What a player hears of a shot in the real window: SDL's disk audio driver records what the game plays while a
# person places the striker near the left end, taps it into strike mode, pulls straight back and lets go. The
# striker runs up the board into the far rail: its rolling sound must be heard from the release on, steadily and
# well below the knock, until the knock of the rail.
# usage: shot_sound_session.sh CARROM CLOSE-WINDOW-HELPER SOUND-LEVELS-HELPER OUT-FOLDER   (exit 77: tools missing)
set -u
CARROM=$1
CLOSER=$2
LEVELS=$3
OUT=$4
TOOLS="Xvfb xdotool import"
. "$(dirname "$0")/session_common.sh"
SDL_AUDIODRIVER=disk
SDL_DISKAUDIOFILE="$OUT/sound.raw"
export SDL_AUDIODRIVER SDL_DISKAUDIOFILE
start_game
[ -f "$OUT/sound.raw" ] || fail "the disk audio driver writes no recording"

click_at 435 190  # "Play vs Computer"
click_at 500 380  # "White"
sleep 4
# "Drag to rotate pieces": the colour click was the rack's first release, so a tap beside the board leaves the
# rack as it is.
xdotool mousemove 1180 450; sleep 0.1; xdotool click 1; sleep 0.5

# The striker from the middle of the near baseline (640, 451 in the playing view, about 34 pixels a board unit
# there) to the left, clear of the pieces' column.
X=490
Y=451
xdotool mousemove 640 $Y; sleep 0.1; xdotool mousedown 1; sleep 0.1
x=640
while [ $x -gt $X ]; do x=$((x - 5)); xdotool mousemove $x $Y; sleep 0.03; done
sleep 0.1; xdotool mouseup 1; sleep 0.3
xdotool click 1; sleep 0.4  # a tap: strike mode
# Pull straight back, held longer than a tap, and let go.
xdotool mousedown 1; sleep 0.4
y=$Y
while [ $y -lt $((Y + 200)) ]; do y=$((y + 5)); xdotool mousemove $X $y; sleep 0.03; done
sleep 0.2
MARK=$(stat -c %s "$OUT/sound.raw")  # what was recorded before the release
xdotool mouseup 1
sleep 2.5
import -window root "$OUT/after_shot.png" || fail "cannot take a screenshot"
kill -0 "$GPID" 2>/dev/null || fail "the game ended during the shot"

close_game  # the recording is whole once the game has closed its mixer

"$LEVELS" "$OUT/sound.raw" "$MARK" >"$OUT/levels.txt" || fail "cannot read the recording"
# The first sound after the release, the first knock (a rail: far louder than the roll), and every 50 ms window
# between them.
awk '
    $3 > 100 && onset == "" { onset = $1 }
    $3 > 12000 && knock == "" { knock = $1 }
    onset != "" && knock == "" && $2 < -45 { quiet = quiet " " $1 "ms:" $2 "dB" }
    END {
        if (onset == "") { print "FAIL: nothing was heard after the release"; exit 1 }
        if (knock == "") { print "FAIL: no knock of the rail was heard"; exit 1 }
        print "first sound " onset " ms after the mark, knock at " knock " ms"
        if (knock - onset < 100) { print "FAIL: the first sound after the release is the knock: no rolling sound"; exit 1 }
        if (quiet != "") { print "FAIL: the roll fades out before the knock at" quiet; exit 1 }
    }' "$OUT/levels.txt" || { head -40 "$OUT/levels.txt"; fail "the rolling sound is not heard from the release to the knock"; }
echo "shot sound session passed (recording and levels in $OUT)"
