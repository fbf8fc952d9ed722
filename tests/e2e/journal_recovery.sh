#!/usr/bin/env bash
# End to end: the journal and the lock, in a local directory. zemra saves REEL1.LOG, a second
# scene is typed and the program is killed (SIGKILL) a moment later: the journal beside the log
# holds the unsaved list, and the next start asks to recover it; Y gives back both scenes,
# unsaved. A second zemra opening the log meanwhile, under another host name where unshare can
# give one, is asked whether to open it read-only; Y shows "RO Log:". Quitting leaves no
# journal, no lock and no temporary file.
# Usage: journal_recovery.sh path/to/zemra
set -u
. "$(dirname "$0")/lib/common.sh"

pid_of() { cat "$work/.pid" 2>/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }
hidden() { (cd "$work" && ls -A | grep -E '^\.(REEL1|zemra-save)' | tr '\n' ' '); }

# zemra on REEL1.LOG in the pane, its process number in .pid.
start_on_log() {
    rm -f "$work/.pid" "$work/exit"
    tm send-keys -t e2e "clear; bash -c 'echo \$\$ > .pid; exec \"$bin\" REEL1.LOG'; echo EXIT=\$? > exit" Enter
    wait_for 15 "the title screen" screen_has "Press any key to continue..."
    tm send-keys -t e2e Space
}

start_on_log
wait_for 10 "the main screen" first_row_is "  File   Editor   Search   Utilities"
new_scene_to_description
tm send-keys -t e2e -l "First scene"
tm send-keys -t e2e Enter
wait_for 5 "the next append" screen_has "TIME CODE:"
tm send-keys -t e2e Escape
wait_for 5 "the editor" screen_has "Append  Insert  Edit  Block"
tm send-keys -t e2e C-s
wait_for 5 "the saved log" file_there "$work/REEL1.LOG"
[ -s "$work/.REEL1.LOG.zemra-lock" ] || fail "no lock beside the saved log: $(hidden)"
tm send-keys -t e2e a
wait_for 5 "the time code prompt" screen_has "TIME CODE:"
tm send-keys -t e2e 1 0 2 0 0 6 2 0 3 0 0 6
wait_for 5 "the description prompt" screen_has "DESCRIPTION:"
tm send-keys -t e2e -l "Second scene"
tm send-keys -t e2e Enter
wait_for 5 "the unsaved mark" screen_has "* Log: REEL1.LOG"
wait_for 3 "the journal" file_there "$work/.REEL1.LOG.zemra-journal"

# A second zemra on the same log asks before it opens it.
other=$work/other
mkdir -p "$other"
cp "$bin" "$other/zemra"
tm new-window -d -t e2e -n second -c "$work" \
    "env -i HOME=$other PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 bash --norc --noprofile"
second() { tm capture-pane -p -t e2e:second 2>/dev/null; }
second_has() { second | grep -qF -- "$1"; }
if unshare -u true 2>/dev/null; then
    tm send-keys -t e2e:second "unshare -u sh -c 'hostname colleague; exec \"$bin\" REEL1.LOG'" Enter
    machine=colleague
else
    tm send-keys -t e2e:second "'$bin' REEL1.LOG" Enter
    machine=$(uname -n)
fi
wait_for 15 "the second title screen" second_has "Press any key to continue..."
tm send-keys -t e2e:second Space
wait_for 10 "the lock question" second_has "REEL1.LOG is open in zemra by"
second | grep -qF -- "Open it read-only?" || { second >&2; fail "the lock question lacks Open it read-only?"; }
tm send-keys -t e2e:second y
wait_for 5 "the read-only mark" second_has "RO Log: REEL1.LOG"
tm send-keys -t e2e:second M-x
sleep 0.5
tm kill-window -t e2e:second

pid=$(pid_of)
[ -n "$pid" ] || fail "no process id"
kill -9 "$pid"
wait_for 5 "the program to die" gone "$pid"
wait_for 5 "the shell" file_there "$work/exit"
[ -s "$work/.REEL1.LOG.zemra-journal" ] || fail "no journal after the kill: $(hidden)"

start_on_log
wait_for 10 "the recovery question" screen_has "Unsaved changes of REEL1.LOG from"
screen | grep -qE "from [0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2} found. Recover them\?" ||
    fail "the recovery question is not as expected"
tm send-keys -t e2e y
wait_for 5 "the recovered list" screen_has "* Log: REEL1.LOG"
screen_has "Second scene" || fail "the second scene was not recovered"
screen_has "First scene" || fail "the first scene is missing"
[ "$(stat -c %s "$work/REEL1.LOG")" = $((158 + 83)) ] || fail "the log was written by the recovery"
tm send-keys -t e2e M-x
wait_for 5 "the save question" screen_has "Save REEL1.LOG?"
tm send-keys -t e2e n
wait_for 10 "the program to end" file_there "$work/exit"
left=$(hidden)
[ -z "$left" ] || fail "files left after a clean quit: $left"
echo "PASS: journal written, recovered after SIGKILL, lock asked about on $machine, nothing left"
