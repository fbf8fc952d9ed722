#!/usr/bin/env bash
# End to end: 2,000 characters pasted into a scene's description. The field takes what fits and
# refuses the rest with tones; the tones never hold typed keys back, so an ESC typed right
# after the paste takes effect within a second.
# Usage: paste_description.sh path/to/zemra
set -u
. "$(dirname "$0")/lib/common.sh"

start_zemra "echo EXIT=\$? > '$work/exit'"

new_scene_to_description

text=$(head -c 2000 /dev/zero | tr '\0' 'p')
tm set-buffer -b paste "$text"
tm paste-buffer -b paste -t e2e
tm send-keys -t e2e Escape
start=$(date +%s%N)
wait_for 5 "the description prompt to close" sh -c "! tmux -S '$sock' capture-pane -p -t e2e | grep -qF 'DESCRIPTION:'"
took=$((($(date +%s%N) - start) / 1000000))
[ "$took" -le 1000 ] || fail "ESC after the paste took ${took} ms"

# The program still answers: leave the editor and quit without saving.
tm send-keys -t e2e Escape
wait_for 5 "the menu level prompt" screen_has "F3-edit    F5-set"
tm send-keys -t e2e M-x
sleep 0.5
screen_has "Save NOFILE.LOG?" && tm send-keys -t e2e n
wait_for 10 "the program to end" file_there "$work/exit"
echo "PASS: ESC took effect ${took} ms after a 2,000-character paste"
exit 0
