#!/usr/bin/env bash
# End to end: the terminal goes away under the program, twenty times. Each time a shell in a tmux
# session of its own runs zemra in an empty directory, one to three scenes are typed so that the
# list is unsaved, and the session is killed: the program's input ends, then hang-up signals
# come from the terminal and from the shell. Each close must leave exactly one new recovery
# file, whole: NOFILE.$01 of 158 + 83 x N bytes holding the N scenes typed, and no hidden
# temporary file. Half of the closes come at the menu level, half in the middle of an append.
# The closes run five at a time.
# Usage: terminal_close.sh path/to/zemra
set -u
. "$(dirname "$0")/lib/common.sh"

closes=20
at_once=5

pane() { tm capture-pane -p -t "$1" 2>/dev/null; }
pane_has() { pane "$1" | grep -qF -- "$2"; }
pane_row_is() { [ "$(pane "$1" | sed -n "$2p" | sed 's/ *$//')" = "$3" ]; }
gone() { ! kill -0 "$1" 2>/dev/null; }
# until_ok SECONDS COMMAND...: polls until the command succeeds; false after the time.
until_ok() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.1
    done
}

# One close in session c$i, directory $work/c$i; writes PASS or why not into its result file.
one_close() {
    local i=$1 s=c$1 d=$work/c$1 n=$((1 + $1 % 3)) k
    mkdir -p "$d"
    say() { echo "close $i: $1" >"$d/result"; }
    tm new-session -d -s "$s" -x 80 -y 25 -c "$d" \
        "env -i HOME=$d PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 PS1='e2e\$ ' bash --norc --noprofile" ||
        { say "tmux could not start a session"; return; }
    tm resize-window -t "$s" -x 80 -y 25 >/dev/null 2>&1
    until_ok 10 pane_has "$s" 'e2e$' || { say "no shell prompt"; return; }
    # The shell stays around the program; the program's process id goes into a file.
    tm send-keys -t "$s" "bash -c 'echo \$\$ > .pid; exec \"$bin\"'" Enter
    until_ok 15 pane_has "$s" "Press any key to continue..." || { say "no title screen"; return; }
    tm send-keys -t "$s" Space
    until_ok 10 pane_row_is "$s" 1 "  File   Editor   Search   Utilities" || { say "no main screen"; return; }
    tm send-keys -t "$s" F3
    until_ok 5 pane_has "$s" "Append  Insert  Edit  Block" || { say "no editor"; return; }
    tm send-keys -t "$s" a
    for k in $(seq 1 $n); do
        until_ok 5 pane_has "$s" "TIME CODE:" || { say "no time code prompt for scene $k"; return; }
        tm send-keys -t "$s" 1 0 2 0 0 5 2 0 3 0 0 5
        until_ok 5 pane_has "$s" "DESCRIPTION:" || { say "no description prompt for scene $k"; return; }
        tm send-keys -t "$s" -l "Close $i scene $k"
        tm send-keys -t "$s" Enter
        until_ok 5 pane_has "$s" "    $k    AutoHr" || { say "scene $k not counted"; return; }
    done
    until_ok 5 pane_has "$s" "* Log: NOFILE.LOG" || { say "the list is not marked unsaved"; return; }
    if [ $((i % 2)) = 0 ]; then
        tm send-keys -t "$s" Escape
        until_ok 5 pane_has "$s" "Append  Insert  Edit  Block" || { say "no editor after the append"; return; }
        tm send-keys -t "$s" Escape
        until_ok 5 pane_has "$s" "F3-edit    F5-set" || { say "no menu level"; return; }
    else
        until_ok 5 pane_has "$s" "TIME CODE:" || { say "no next append"; return; }
    fi
    local pid
    pid=$(cat "$d/.pid" 2>/dev/null)
    [ -n "$pid" ] || { say "no process id"; return; }
    tm kill-session -t "$s"
    until_ok 10 gone "$pid" || { say "the program still runs 10 s after its terminal closed"; return; }

    local f=$d/NOFILE.\$01 want=$((158 + 83 * n))
    local recovery
    recovery=$(cd "$d" && ls -A | grep -F 'NOFILE.$' | tr '\n' ' ')
    [ "$recovery" = 'NOFILE.$01 ' ] || { say "recovery files: '$recovery', expected NOFILE.\$01 only"; return; }
    local temps
    temps=$(cd "$d" && ls -A | grep -F '.zemra-save-' | tr '\n' ' ')
    [ -z "$temps" ] || { say "temporary files left: $temps"; return; }
    local size
    size=$(stat -c %s "$f")
    [ "$size" = "$want" ] || { say "NOFILE.\$01 has $size bytes, expected $want for $n scenes"; return; }
    local count
    count=$(od -An -tu2 -j3 -N2 "$f" | tr -d ' ')
    [ "$count" = "$n" ] || { say "the header counts $count scenes, expected $n"; return; }
    local described
    described=$(tr -c '[:print:]' '\n' <"$f" | grep -c "^Close $i scene [1-$n]\$")
    [ "$described" = "$n" ] || { say "$described scenes described in the file, expected $n"; return; }
    echo PASS >"$d/result"
}

i=1
while [ $i -le $closes ]; do
    for j in $(seq $i $((i + at_once - 1))); do
        [ $j -le $closes ] && one_close $j &
    done
    wait
    i=$((i + at_once))
done

failed=0
for i in $(seq 1 $closes); do
    r=$(cat "$work/c$i/result" 2>/dev/null || echo "close $i: no result")
    if [ "$r" != PASS ]; then
        echo "FAIL: $r" >&2
        failed=$((failed + 1))
    fi
done
[ $failed = 0 ] || { echo "FAIL: $failed of $closes terminal closes lost the list or left a wrong file" >&2; exit 1; }
echo "PASS: $closes terminal closes, each leaving one whole recovery file"
exit 0
