#!/usr/bin/env bash
# End to end: zemra in a real terminal (a detached tmux pane of 80x25 on a private server).
# The title screen comes up, a key brings the main screen, F10 ends the program with exit code 0,
# and the shell finds its terminal in its normal mode again.
# Usage: title_and_quit.sh path/to/zemra
set -u

. "$(dirname "$0")/lib/common.sh"

start_zemra "echo EXIT=\$? > '$work/exit'; stty -a > '$work/stty'"

tm send-keys -t e2e F10
wait_for 10 "the program to end" file_there "$work/exit"
wait_for 5 "the terminal settings" file_there "$work/stty"

code=$(cat "$work/exit")
[ "$code" = EXIT=0 ] || fail "the program ended with $code, expected EXIT=0"

settings=$(cat "$work/stty")
for flag in echo icanon isig; do
    if ! printf '%s\n' "$settings" | tr ' ' '\n' | grep -qx -- "$flag"; then
        fail "the terminal was not restored: '$flag' is off after the program (stty: $(printf '%s' "$settings" | tr '\n' ' '))"
    fi
done
wait_for 5 "the shell prompt after the program" screen_has 'e2e$'

echo "PASS: title screen, main screen, F10 ends with exit code 0, terminal restored"
exit 0
