# Shared by the end-to-end scripts: a private tmux server with one 80x25 pane running a plain
# shell in an empty directory, and helpers to wait for what the screen shows.
# The sourcing script passes the zemra binary as its first argument.

bin=${1:?usage: $0 path/to/zemra}
case $bin in /*) ;; *) bin=$PWD/$bin ;; esac
if [ ! -x "$bin" ]; then
    echo "FAIL: $bin is not an executable" >&2
    exit 1
fi
if ! command -v tmux >/dev/null 2>&1; then
    echo "FAIL: tmux is needed for this test (apt-get install tmux)" >&2
    exit 1
fi

work=$(mktemp -d /tmp/zm-e2e.XXXXXX)
sock=$work/tmux.sock
tm() { tmux -S "$sock" "$@"; }
cleanup() {
    tm kill-server >/dev/null 2>&1
    # The pane's shell may still be writing its history into the directory as it ends.
    rm -rf "$work" 2>/dev/null || { sleep 0.5; rm -rf "$work"; }
}
trap cleanup EXIT

screen() { tm capture-pane -p -t e2e 2>/dev/null; }

fail() {
    echo "FAIL: $1" >&2
    echo "--- screen ---" >&2
    screen >&2
    echo "--------------" >&2
    exit 1
}

# wait_for SECONDS DESCRIPTION COMMAND...: polls until the command succeeds.
wait_for() {
    local limit=$1 what=$2
    shift 2
    local end=$((SECONDS + limit))
    while ! "$@"; do
        [ $SECONDS -ge $end ] && fail "timed out after ${limit}s waiting for $what"
        sleep 0.1
    done
}

screen_has() { screen | grep -qF -- "$1"; }
first_row_is() { [ "$(screen | head -n 1 | sed 's/ *$//')" = "$1" ]; }
file_there() { [ -s "$1" ]; }

# A plain shell in the pane, in an empty directory (no ZM.CFG).
tm -f /dev/null new-session -d -s e2e -x 80 -y 25 -c "$work" \
    "env -i HOME=$work PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 PS1='e2e\$ ' bash --norc --noprofile" ||
    fail "tmux could not start a session"
tm resize-window -t e2e -x 80 -y 25 >/dev/null 2>&1
wait_for 10 "the shell prompt" screen_has 'e2e$'

size=$(tm display-message -p -t e2e '#{pane_width}x#{pane_height}')
[ "$size" = 80x25 ] || fail "the pane is $size, not 80x25"


# start_zemra AFTER: runs zemra in the pane (then the shell command AFTER, which records what a
# test checks), passes the title screen with a key and waits for the main screen.
start_zemra() {
    tm send-keys -t e2e "clear; '$bin'; $1" Enter
    wait_for 15 "the title screen" screen_has "Press any key to continue..."
    tm send-keys -t e2e Space
    wait_for 10 "the main screen's menu bar" first_row_is "  File   Editor   Search   Utilities"
}

# From the menu level: F3, A, and the two time codes 01:00:02:00 ... typed as "10 20 05" twice,
# so that the new scene's description is being asked for.
new_scene_to_description() {
    tm send-keys -t e2e F3
    wait_for 5 "the editor's prompt" screen_has "Append  Insert  Edit  Block"
    tm send-keys -t e2e a
    wait_for 5 "the time code prompt" screen_has "TIME CODE:"
    # Automatic hour is on: frames, seconds and minutes complete each point.
    tm send-keys -t e2e 1 0 2 0 0 5
    tm send-keys -t e2e 2 0 3 0 0 5
    wait_for 5 "the description prompt" screen_has "DESCRIPTION:"
}

# quit_giving_up QUESTION: ALT X, the save question QUESTION answered N; the program must end
# with exit code 0 (start_zemra's AFTER writes EXIT=code to $work/exit).
quit_giving_up() {
    tm send-keys -t e2e M-x
    wait_for 5 "the save question" screen_has "$1"
    tm send-keys -t e2e n
    wait_for 10 "the program to end" file_there "$work/exit"
    local code
    code=$(cat "$work/exit")
    [ "$code" = EXIT=0 ] || fail "the program ended with $code, expected EXIT=0"
}
