#!/bin/sh
# Pocketed pieces leave no shade behind: the game keeps them under the board at their rack places, where a contact
# shade drawn for every piece would leave one dark disc each near the middle. Two runs in the real window, the same
# but for where 18 of the 19 pieces go: into the holes in one, to two rows far from the middle in the other. The
# middle of the board (the rack's place, with the one piece left in it) must look the same in both.
# usage: pocketed_shade_session.sh CARROM OUT-FOLDER     (exit 77: the tools are missing, skipped)
set -u
CARROM=$1
OUT=$2
TOOLS="Xvfb xdotool convert compare"
. "$(dirname "$0")/session_common.sh"
start_xvfb

PIECES="Black1 Black2 Black3 Black4 Black5 Black6 Black7 Black8 Black9 Queen White1 White2 White3 White4 White5 White6 White7 White8"
HOLES="9.3 9.3|-9.3 9.3|9.3 -9.3|-9.3 -9.3"
# run NAME: the game in the window with a script whose piece steps come on standard input; a screenshot at the end.
run() {
    {
        echo 'click "Two Players"'
        echo 'wait 2.5'
        cat
        echo 'frames 90'
        echo "screenshot $OUT/$1.png"
        echo 'quit'
    } >"$OUT/$1.txt"
    rm -rf "$DATA/$1"
    timeout 60 "$CARROM" --data-dir "$DATA/$1" --script "$OUT/$1.txt" >"$OUT/carrom.log" 2>&1 ||
        fail "the $1 run failed"
    [ -s "$OUT/$1.png" ] || fail "the $1 run took no screenshot"
}
k=0
for p in $PIECES; do
    echo "place $p $(echo "$HOLES" | cut -d'|' -f$((k % 4 + 1)))"
    k=$((k + 1))
    [ $((k % 4)) -eq 0 ] && echo "frames 20"
done | run pocketed
k=0
for p in $PIECES; do
    echo "place $p $(( (k % 9) - 4 )) $([ $k -lt 9 ] && echo 5 || echo -5)"
    k=$((k + 1))
done | run aside

# The rack's place on the board at 1280x720 while the rack can be turned, and a patch of bare board beside it.
MIDDLE=$(changed "$OUT/aside.png" "$OUT/pocketed.png" 170x130+555+190)
echo "pixels of the board's middle that differ between pieces pocketed and pieces set aside: $MIDDLE"
[ "$MIDDLE" -lt 150 ] || fail "pocketed pieces leave shade on the board ($MIDDLE pixels of the middle differ)"
echo "pocketed shade session passed (screenshots in $OUT)"
