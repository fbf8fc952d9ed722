#!/usr/bin/env bash
# End to end: undo and redo in the real terminal. Three scenes are typed, two of them deleted as a
# block; U brings them back with row 25 saying so and the screen as before the block was chosen,
# Ctrl R deletes them again, and U three times more takes the typed scenes back one by one.
# Usage: undo_redo.sh path/to/zemra
set -u
. "$(dirname "$0")/lib/common.sh"

list_rows() { screen | sed -n '2,23p'; }
count_is() { screen_has "    $1    AutoHr"; }

start_zemra "echo EXIT=\$? > '$work/exit'"

new_scene_to_description
tm send-keys -t e2e -l "One"
tm send-keys -t e2e Enter
for d in Two Three; do
    wait_for 5 "the next time code" screen_has "TIME CODE:"
    tm send-keys -t e2e 1 0 2 0 0 5
    tm send-keys -t e2e 2 0 3 0 0 5
    wait_for 5 "the description prompt" screen_has "DESCRIPTION:"
    tm send-keys -t e2e -l "$d"
    tm send-keys -t e2e Enter
done
wait_for 5 "the next time code" screen_has "TIME CODE:"
tm send-keys -t e2e Escape
wait_for 5 "the editor again" screen_has "Append  Insert  Edit  Block"
count_is 3 || fail "three scenes typed"
before=$(list_rows)

# The block of the first two scenes, deleted.
tm send-keys -t e2e Home b Down Enter
wait_for 5 "the block's commands" screen_has "BLOCK:  Copy"
tm send-keys -t e2e d
wait_for 5 "the block deleted" count_is 1

tm send-keys -t e2e u
wait_for 5 "the undo's line" screen_has "Undone: block delete of 2 scenes."
count_is 3 || fail "the scenes back"
[ "$(list_rows)" = "$before" ] || fail "the list is not as it was"
screen_has "* Log: NOFILE.LOG" || fail "three typed scenes are still unsaved"

tm send-keys -t e2e C-r
wait_for 5 "the redo's line" screen_has "Redone: block delete of 2 scenes."
count_is 1 || fail "the block deleted again"

# Back past the block to each typed scene, then to the empty list with nothing unsaved.
tm send-keys -t e2e u
wait_for 5 "the block back" count_is 3
for n in 3 2 1; do
    tm send-keys -t e2e u
    wait_for 5 "typed scene $n undone" screen_has "Undone: typed scene $n."
done
count_is 0 || fail "the list empty"
screen_has "* Log:" && fail "the unsaved mark is still there at the list as it started"
tm send-keys -t e2e u
wait_for 5 "nothing more" screen_has "Nothing to undo."

# The line goes with the next key.
tm send-keys -t e2e Down
wait_for 5 "the editor's own line" screen_has "Append  Insert  Edit  Block"
tm send-keys -t e2e Escape
wait_for 5 "the menu level prompt" screen_has "F3-edit    F5-set"
tm send-keys -t e2e M-x
wait_for 10 "the program to end" file_there "$work/exit"
[ "$(cat "$work/exit")" = EXIT=0 ] || fail "the program ended with $(cat "$work/exit")"
echo "PASS: a block delete undone and redone, the typed scenes undone one by one"
exit 0
