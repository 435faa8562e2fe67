#!/bin/sh
# The online objects in the real window on a virtual screen: each group shown over a game in turn, screenshots
# taken, and a few points of each checked for the theme's colours where the layout puts them.
# usage: online_look_session.sh ONLINE-LOOK OUT-FOLDER     (exit 77: the tools are missing, skipped)
set -u
LOOK=$1
OUT=$2
CARROM=$LOOK CLOSER=true TOOLS="Xvfb xdotool convert"
. "$(dirname "$0")/../../window/session_common.sh"

start_xvfb
timeout 100 "$LOOK" "$OUT" >"$OUT/carrom.log" 2>&1 || fail "the look program failed"

# check FILE GEOMETRY WHAT TEST: the patch's mean colour as $1 $2 $3 (0..255) for TEST.
check() {
    set -- "$1" "$2" "$3" "$4" $(patch "$OUT/$1" "$2")
    echo "$3: $5 $6 $7"
    eval "$4" || fail "$3 is not there ($5 $6 $7 in $1 at $2)"
}
check replay-offer.png 100x30+720+460 "the replay offer's amber Yes" '[ $5 -gt 170 ] && [ $6 -gt 100 ] && [ $7 -lt 110 ]'
check replay-offer.png 100x30+460+460 "the replay offer's ivory No" '[ $5 -gt 190 ] && [ $6 -gt 180 ] && [ $7 -gt 140 ]'
check phrase-panel.png 40x4+200+254 "the phrase panel's walnut between two phrases" '[ $5 -lt 90 ] && [ $5 -gt $7 ]'
check phrase-panel.png 6x6+66+352 "the regret face's yellow" '[ $5 -gt 200 ] && [ $6 -gt 150 ] && [ $7 -lt 130 ]'
check your-turn.png 10x6+1179+380 "the turn timer's dial" '[ $5 -lt 120 ] && [ $5 -gt $7 ]'
check opponents-turn.png 10x6+1179+380 "the return wait's dial" '[ $5 -lt 120 ] && [ $5 -gt $7 ]'
# Without the dial the room behind shows there: the zen ground's sand, far lighter than the dial's dark face.
check practice.png 10x6+1179+380 "no dial while no timer runs" '[ $(($5 + $6 + $7)) -gt 230 ] || [ $7 -gt $5 ]'
check received-phrase.png 60x20+700+140 "the received phrase's light box" '[ $5 -gt 200 ] && [ $6 -gt 190 ]'
check practice.png 40x10+300+590 "the status line's plate" '[ $5 -lt 80 ] && [ $5 -gt $7 ]'
check practice.png 20x10+240+80 "white's player tag" '[ $5 -gt 140 ] && [ $7 -lt 80 ]'
echo "online look session passed (screenshots in $OUT)"
