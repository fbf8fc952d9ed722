#!/usr/bin/env bash
# End to end: a scene typed in the real terminal. F3 opens the editor, A appends, the time codes
# are typed part by part (frames first), the description with ENTER; the scene's two rows show
# in the list, the status line counts it and marks the list as changed. ALT X then asks to save,
# N ends the program with exit code 0.
# Usage: scene_entry.sh path/to/zemra
set -u
. "$(dirname "$0")/lib/common.sh"

row_is() { [ "$(screen | sed -n "$1p" | sed 's/ *$//')" = "$2" ]; }

start_zemra "echo EXIT=\$? > '$work/exit'"

new_scene_to_description
tm send-keys -t e2e -l "Opening shot"
tm send-keys -t e2e Enter
wait_for 5 "the scene's first row" row_is 2 "  1 00:05:20:10   Opening shot"
row_is 3 "    00:05:30:20   -00:00:10:10-    V A1 A2" || fail "the scene's second row"
screen_has "    1    AutoHr +" || fail "the status line's count"
screen_has "* Log: NOFILE.LOG" || fail "the unsaved-changes mark"

# The next append waits at once; ESC ends it, ESC leaves the editor, ALT X asks to save.
tm send-keys -t e2e Escape
wait_for 5 "the editor again" screen_has "Append  Insert  Edit  Block"
tm send-keys -t e2e Escape
wait_for 5 "the menu level prompt" screen_has "F3-edit    F5-set"
quit_giving_up "Save NOFILE.LOG?"
echo "PASS: a scene typed, shown and counted; the quit question ends the program"
exit 0
