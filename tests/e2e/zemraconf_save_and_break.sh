#!/usr/bin/env bash
# End to end: zemraconf in a real terminal. The settings screen comes up, S switches sound off,
# F8 with the start-up directory and the proposed name writes a 256-byte ZM.CFG, F10 then ends
# the program with exit code 0 (nothing unsaved). A second run reads the file back, and Ctrl C
# ends it at once with the screen cleared and exit code 0, the terminal in its normal mode.
# Usage: zemraconf_save_and_break.sh path/to/zemra (zemraconf lies beside it)
set -u

. "$(dirname "$0")/lib/common.sh"

conf=$(dirname "$bin")/zemraconf
[ -x "$conf" ] || fail "$conf is not an executable"
sound_off() { screen | grep -q 'Sound: *Off'; }

tm send-keys -t e2e "clear; '$conf'; echo EXIT=\$? > '$work/exit1'" Enter
wait_for 15 "the settings screen" screen_has "Zemra 3.01 CONFIGURATION"
wait_for 5 "the prompt line" screen_has "F6 defaults"
tm send-keys -t e2e s
wait_for 5 "sound off" sound_off
tm send-keys -t e2e F8
wait_for 5 "the directory question" screen_has "Drive/Path:"
tm send-keys -t e2e Enter
wait_for 5 "the file name question" screen_has "File Name:"
tm send-keys -t e2e Enter
wait_for 5 "the saved file" file_there "$work/ZM.CFG"
tm send-keys -t e2e F10
wait_for 10 "the program to end" file_there "$work/exit1"
[ "$(cat "$work/exit1")" = EXIT=0 ] || fail "the first run ended with $(cat "$work/exit1"), expected EXIT=0"

size=$(stat -c %s "$work/ZM.CFG")
[ "$size" = 256 ] || fail "ZM.CFG has $size bytes, not 256"
sound=$(od -An -tx1 -j34 -N2 "$work/ZM.CFG" | tr -d ' \n')
[ "$sound" = 0000 ] || fail "the sound word of ZM.CFG is $sound, expected 0000"

tm send-keys -t e2e "clear; '$conf'; echo EXIT=\$? > '$work/exit2'; stty -a > '$work/stty'" Enter
wait_for 15 "the settings screen again" screen_has "Zemra 3.01 CONFIGURATION"
wait_for 5 "the file's sound setting" sound_off
tm send-keys -t e2e C-c
wait_for 10 "the program to end on Ctrl C" file_there "$work/exit2"
[ "$(cat "$work/exit2")" = EXIT=0 ] || fail "Ctrl C ended with $(cat "$work/exit2"), expected EXIT=0"
wait_for 5 "the terminal settings" file_there "$work/stty"
for flag in echo icanon isig; do
    tr ' ' '\n' < "$work/stty" | grep -qx -- "$flag" || fail "the terminal was not restored: '$flag' is off"
done
screen_has "CONFIGURATION" && fail "the settings screen is still shown after Ctrl C"

echo "PASS: settings screen, sound off, F8 writes ZM.CFG, F10 ends; the file reads back; Ctrl C ends"
exit 0
