#!/usr/bin/env bash
# End to end: under TERM=st-256color (whose keypad is an editing pad), the keypad's arrows with
# NumLock off send the VT100 application codes (ESC O t, ESC O v, ...); typed into a scene's
# description they move the cursor and type nothing, and the scene keeps the description as typed.
# The pane passes the bytes on as they are (tmux send-keys -H).
# Usage: keypad_editing_pad.sh path/to/zemra
set -u

. "$(dirname "$0")/lib/common.sh"

infocmp st-256color >/dev/null 2>&1 || { echo "SKIP: st-256color is not in terminfo (ncurses-term)"; exit 77; }

tm send-keys -t e2e "clear; TERM=st-256color '$bin'; echo EXIT=\$? > '$work/exit'" Enter
wait_for 15 "the title screen" screen_has "Press any key to continue..."
tm send-keys -t e2e Space
wait_for 10 "the main screen's menu bar" first_row_is "  File   Editor   Search   Utilities"
new_scene_to_description

# "ab", the keypad's Left, "X", the keypad's Right twice, "c": the cursor goes back one cell and
# forth again, so "aXb" or "aX" (as the field inserts or types over) and then "c".
tm send-keys -t e2e -l ab
tm send-keys -t e2e -H 1b 4f 74
tm send-keys -t e2e -l X
tm send-keys -t e2e -H 1b 4f 76
tm send-keys -t e2e -H 1b 4f 76
tm send-keys -t e2e -l c
sleep 0.5
screen | grep -qE 'aXb?c' || fail "the keypad's arrows did not move the cursor in the description"
screen | grep -qE '[0-9]c|ab4|X6' && fail "a keypad arrow was typed as a digit"
# ENTER keeps the scene and asks for the next one's time code; ESC gives that up, ESC again
# leaves the editor.
tm send-keys -t e2e Enter
wait_for 5 "the next scene's time code" screen_has "TIME CODE:"
tm send-keys -t e2e Escape
wait_for 5 "the editor's prompt" screen_has "Append  Insert  Edit  Block"
tm send-keys -t e2e Escape
wait_for 5 "the menu level prompt" screen_has "F3-edit    F5-set"
screen | grep -qE 'aXb?c' || fail "the scene's description is not what was typed"
screen | grep -qE 'ab4|X6|[0-9]c' && fail "the scene list holds a keypad arrow as a digit"
quit_giving_up "Save NOFILE.LOG?"

echo "PASS: st's keypad arrows in application mode move the cursor in a description and type nothing"
exit 0
