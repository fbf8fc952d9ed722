#!/usr/bin/env bash
# End to end: zemra started on a log that does not exist yet, in a directory below the start-up
# directory. F1 opens the File menu's help over the screen and F1 closes it; a scene typed in
# the editor is saved by Save under the name given on the command line; F10 ends with 0.
# Usage: help_and_named_log.sh path/to/zemra
set -u

. "$(dirname "$0")/lib/common.sh"

mkdir -p "$work/logs"
tm send-keys -t e2e "clear; '$bin' logs/reel.log; echo EXIT=\$? > '$work/exit'" Enter
wait_for 15 "the title screen" screen_has "Press any key to continue..."
tm send-keys -t e2e Space
wait_for 10 "the main screen's menu bar" first_row_is "  File   Editor   Search   Utilities"
wait_for 5 "the name on the status line" screen_has "Log: REEL.LOG"

before=$(screen)
tm send-keys -t e2e F1
wait_for 5 "the help window" screen_has "Help: File menu"
screen_has "New log: an empty list" || fail "the help does not list the File menu's items"
tm send-keys -t e2e F1
wait_for 5 "the help window to close" sh -c '! tmux -S "$0" capture-pane -p -t e2e | grep -qF "Help: File menu"' "$sock"
[ "$(screen)" = "$before" ] || fail "the screen differs after the help window closed"

new_scene_to_description
tm send-keys -t e2e X Enter
tm send-keys -t e2e Escape
sleep 0.2
tm send-keys -t e2e Escape
wait_for 5 "the menu level's prompt" screen_has "F3-edit"
tm send-keys -t e2e s
wait_for 5 "the directory question" screen_has "Drive/Path:"
tm send-keys -t e2e Enter
wait_for 5 "the name question" screen_has "REEL.LOG"
tm send-keys -t e2e Enter
wait_for 5 "the saved log" file_there "$work/logs/REEL.LOG"
size=$(stat -c %s "$work/logs/REEL.LOG")
[ "$size" = 241 ] || fail "the saved log holds $size bytes, expected 241"

tm send-keys -t e2e F10
wait_for 10 "the program to end" file_there "$work/exit"
[ "$(cat "$work/exit")" = EXIT=0 ] || fail "the program ended with $(cat "$work/exit")"

echo "PASS: F1 help over the menu and gone again, a new log named on the command line saved under its name"
exit 0
