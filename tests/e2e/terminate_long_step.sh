#!/usr/bin/env bash
# End to end: SIGTERM while the program is busy in a long step that never comes back to look for
# input. The printer LPT1 is a named pipe that nobody reads, so starting a printout waits in
# the host for as long as it stands. A scene is typed (the list is unsaved), the printout is
# started, and a storm of SIGTERM and SIGHUP comes. After the grace period of 3 s the host
# writes the recovery file itself: NOFILE.$01, whole (158 + 83 bytes, the scene in it), with no
# hidden temporary file; standard error names it; the program ends with 143 (128 + SIGTERM)
# and the terminal is given back.
# Usage: terminate_long_step.sh path/to/zemra
set -u
. "$(dirname "$0")/lib/common.sh"

mkdir -p "$work/.config/zemra"
mkfifo "$work/printer.fifo" || fail "no named pipe"
echo "lpt1 = file:$work/printer.fifo" >"$work/.config/zemra/host.conf"

tm send-keys -t e2e "clear; bash -c 'echo \$\$ > .pid; exec \"$bin\"' 2>err; echo EXIT=\$? > exit" Enter
wait_for 15 "the title screen" screen_has "Press any key to continue..."
tm send-keys -t e2e Space
wait_for 10 "the main screen's menu bar" first_row_is "  File   Editor   Search   Utilities"
new_scene_to_description
tm send-keys -t e2e -l "Before the long step"
tm send-keys -t e2e Enter
wait_for 5 "the unsaved-changes mark" screen_has "* Log: NOFILE.LOG"
tm send-keys -t e2e Escape
wait_for 5 "the editor again" screen_has "Append  Insert  Edit  Block"
tm send-keys -t e2e Escape
wait_for 5 "the menu level prompt" screen_has "F3-edit    F5-set"

tm send-keys -t e2e F8
wait_for 5 "the print question" screen_has "All scenes or Marked scenes"
tm send-keys -t e2e a
wait_for 5 "the start question" screen_has "Press 'Y' to start"
tm send-keys -t e2e y
pid=$(cat "$work/.pid")
# The printer's open waits for a reader of the pipe: the program is stuck in the host (where
# the kernel does not tell where a process waits, a second is given for it to get there).
stuck() { grep -qE 'fifo|partner' "/proc/$pid/wchan" 2>/dev/null; }
if [ "$(cat "/proc/$pid/wchan" 2>/dev/null)" = 0 ]; then sleep 1; else wait_for 5 "the printout to wait on the pipe" stuck; fi

start=$SECONDS
kill -TERM "$pid"
for i in 1 2 3 4 5 6 7 8 9 10; do
    sleep 0.2
    kill -HUP "$pid" 2>/dev/null
    kill -TERM "$pid" 2>/dev/null
done
wait_for 10 "the program to end" file_there "$work/exit"
took=$((SECONDS - start))
[ "$(cat "$work/exit")" = EXIT=143 ] || fail "the program ended with $(cat "$work/exit"), expected EXIT=143"
[ $took -ge 2 ] || fail "the program ended after $took s: the long step was not one"

f=$work/NOFILE.\$01
[ -f "$f" ] || fail "no recovery file NOFILE.\$01"
[ "$(stat -c %s "$f")" = 241 ] || fail "NOFILE.\$01 has $(stat -c %s "$f") bytes, expected 241"
[ "$(od -An -tu2 -j3 -N2 "$f" | tr -d ' ')" = 1 ] || fail "the header does not count one scene"
tr -c '[:print:]' '\n' <"$f" | grep -qx "Before the long step" || fail "the scene is not in the file"
others=$(cd "$work" && ls -A | grep -F -e 'NOFILE.$' -e '.zemra-save-' | tr '\n' ' ')
[ "$others" = 'NOFILE.$01 ' ] || fail "files left: $others"
[ "$(cat "$work/err")" = "zemra: the unsaved list was written to $f" ] || fail "standard error: $(cat "$work/err")"
wait_for 5 "the shell prompt after the program" screen_has 'e2e$'
echo "PASS: SIGTERM in a long step left one whole recovery file after the grace period"
exit 0
