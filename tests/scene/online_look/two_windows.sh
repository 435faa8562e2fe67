#!/bin/sh
# Two real game windows on one virtual X server (two_screens.sh), playing online through the server the first one
# hosts, driven with the pointer as two players would: practice mode, the joiner's view from black's side, the turn
# timer, the quick-chat panel and a phrase arriving on the other screen, the break and the hand-over. Screenshots
# of each window go to OUT-FOLDER. Run by hand (about a minute); it checks nothing.
# usage: two_windows.sh CARROM OUT-FOLDER
set -u
CARROM=$1
OUT=$2
. "$(dirname "$0")/two_screens.sh"

APID=$(start_window white 0)
sleep 4
click 0 400 430                    # white: Online (finds no room, makes one, practises alone)
sleep 6
shot 01-white-practice 0

BPID=$(start_window black 1)
sleep 4
click 1 400 430                    # black: Online (joins white's room)
sleep 7
shot 02-black-joined-view-from-black 1
shot 03-white-turn-timer 0

click 0 74 550                     # white: the speech bubble
sleep 1
shot 04-white-phrase-panel 0
click 0 224 289                    # white: "great shot!"
sleep 0.6
shot 05-black-received-phrase 1
shot 06-white-message-sent 0

# White breaks: the rack turned a little by a drag on it (which ends the rack phase; the chat taps before it do
# not), the striker nudged along the baseline, tapped into strike mode, pulled back and let go; once the pieces
# stop, the turn passes to black.
sleep 2
drag 0 640 250 690 250
drag 0 640 450 655 450
click 0 655 450
sleep 0.5
drag 0 655 450 655 560
sleep 1
shot 07-white-after-the-break 0
sleep 6
shot 08-black-turn-timer 1
shot 09-white-opponents-turn 0
echo "two windows: screenshots in $OUT"
