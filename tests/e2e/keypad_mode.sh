#!/usr/bin/env bash
# End to end: the keypad is in application mode while zemra has the screen, and in its normal
# mode whenever the shell has the terminal: after a stop (Ctrl Z), again after the resume (fg),
# and after the end (F10). tmux says which modes its pane is in (the pane's TERM, tmux-256color,
# sets them with "ESC [ ? 1 h" for the cursor keys and "ESC =" for the keypad).
# Usage: keypad_mode.sh path/to/zemra
set -u

. "$(dirname "$0")/lib/common.sh"

modes() { tm display-message -p -t e2e '#{keypad_cursor_flag}#{keypad_flag}'; }
modes_are() { [ "$(modes)" = "$1" ]; }

[ "$(modes)" = 00 ] || fail "the pane's keypad is in mode $(modes) before the program"

# The program's exit code comes from the fg that resumes it.
start_zemra ":"
wait_for 5 "the keypad's application mode" modes_are 11

# The cursor keys in this mode reach the program as keys (tmux sends the entry's strings): the
# menu bar stays.
tm send-keys -t e2e Up Down Home End
sleep 0.3
first_row_is "  File   Editor   Search   Utilities" || fail "the menu bar went after the cursor keys"

tm send-keys -t e2e C-z
wait_for 10 "the shell after the stop" screen_has 'Stopped'
wait_for 5 "the keypad's normal mode after the stop" modes_are 00

tm send-keys -t e2e "fg; echo EXIT=\$? > '$work/exit'" Enter
wait_for 10 "the main screen again" first_row_is "  File   Editor   Search   Utilities"
wait_for 5 "the keypad's application mode after the resume" modes_are 11

tm send-keys -t e2e F10
wait_for 10 "the program to end" file_there "$work/exit"
code=$(cat "$work/exit")
[ "$code" = EXIT=0 ] || fail "the program ended with $code, expected EXIT=0"
wait_for 5 "the keypad's normal mode after the end" modes_are 00

echo "PASS: the keypad's application mode while the program has the screen, normal mode after a stop and the end"
exit 0
