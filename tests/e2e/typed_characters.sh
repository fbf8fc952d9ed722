#!/usr/bin/env bash
# End to end: a description typed in a UTF-8 terminal with characters the PC set has (é) and
# lacks (– ’ Ø, and alef, which has no plain form). What the PC set lacks is typed as the import
# takes it (- ' O); the alef is refused with a beep; the scene shows the rest in order.
# Usage: typed_characters.sh path/to/zemra
set -u
. "$(dirname "$0")/lib/common.sh"

row_is() { [ "$(screen | sed -n "$1p" | sed 's/ *$//')" = "$2" ]; }

start_zemra "echo EXIT=\$? > '$work/exit'"

new_scene_to_description
tm send-keys -t e2e -l "Café – Ørsted’s crew"$'\xd8\xa7'"!"
tm send-keys -t e2e Enter
wait_for 5 "the scene's first row" row_is 2 "  1 00:05:20:10   Café - Orsted's crew!"

tm send-keys -t e2e Escape
wait_for 5 "the editor again" screen_has "Append  Insert  Edit  Block"
tm send-keys -t e2e Escape
wait_for 5 "the menu level prompt" screen_has "F3-edit    F5-set"
quit_giving_up "Save NOFILE.LOG?"
echo "PASS: characters the PC set lacks typed as their plain forms"
exit 0
