#!/usr/bin/env bash
# End to end on a network file system: one directory served by an sshd on the loopback (started
# here, with host keys and an authorized key of its own) and mounted twice with sshfs, as two
# machines mount one share. zemra on the first mount saves REEL1.LOG and types a scene; a second
# zemra on the other mount, under another host name (its own UTS namespace), is asked whether to
# open it read-only. The first is killed (SIGKILL): the second, of another machine, still does
# not break its lock. The first restarted recovers the unsaved scene from the journal; a clean
# quit leaves no journal, lock or temporary file on the share. Skipped (77) where sshd, sshfs,
# FUSE or unshare is missing.
# Usage: journal_sshfs.sh path/to/zemra
set -u
skip() {
    echo "SKIP: $1" >&2
    exit 77
}
sshd_bin=$(command -v sshd || echo /usr/sbin/sshd)
[ -x "$sshd_bin" ] || skip "no sshd (openssh-server)"
command -v sshfs >/dev/null || skip "no sshfs"
command -v ssh-keygen >/dev/null || skip "no ssh-keygen (openssh-client)"
command -v fusermount3 >/dev/null || command -v fusermount >/dev/null || skip "no fusermount (fuse3)"
[ -c /dev/fuse ] || skip "no /dev/fuse"
unshare -u true 2>/dev/null || skip "unshare -u is not allowed here"

. "$(dirname "$0")/lib/common.sh"

net=$work/net
share=$net/share
m1=$net/m1
m2=$net/m2
mkdir -p "$share" "$m1" "$m2" "$net/keys"
chmod 700 "$net/keys"
sshd_pid=
down() {
    for m in "$m1" "$m2"; do
        fusermount3 -uz "$m" 2>/dev/null || fusermount -uz "$m" 2>/dev/null || umount -l "$m" 2>/dev/null
    done
    [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null
}
trap 'down; cleanup' EXIT

ssh-keygen -q -t ed25519 -N '' -f "$net/keys/host" || skip "ssh-keygen failed"
ssh-keygen -q -t ed25519 -N '' -f "$net/keys/client" || skip "ssh-keygen failed"
cp "$net/keys/client.pub" "$net/keys/authorized_keys"
# A port nothing listens on.
port=
for _ in $(seq 1 50); do
    p=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
        port=$p
        break
    fi
done
[ -n "$port" ] || skip "no free port"
cat >"$net/sshd_config" <<CFG
Port $port
ListenAddress 127.0.0.1
HostKey $net/keys/host
AuthorizedKeysFile $net/keys/authorized_keys
PidFile $net/sshd.pid
StrictModes no
UsePAM no
PermitRootLogin yes
PasswordAuthentication no
KbdInteractiveAuthentication no
Subsystem sftp internal-sftp
CFG
mkdir -p /run/sshd 2>/dev/null
"$sshd_bin" -D -e -f "$net/sshd_config" 2>"$net/sshd.log" &
sshd_pid=$!
me=$(id -un)
opts="-p $port -o IdentityFile=$net/keys/client -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null"
opts="$opts -o BatchMode=yes -o dir_cache=no -o attr_timeout=0 -o entry_timeout=0 -o negative_timeout=0"
mounted=
for _ in $(seq 1 50); do
    # shellcheck disable=SC2086
    if sshfs $opts "$me@127.0.0.1:$share" "$m1" 2>"$net/sshfs.log"; then
        mounted=1
        break
    fi
    sleep 0.1
done
[ -n "$mounted" ] || skip "sshfs could not mount: $(tail -n 2 "$net/sshfs.log" "$net/sshd.log" | tr '\n' ' ')"
# shellcheck disable=SC2086
sshfs $opts "$me@127.0.0.1:$share" "$m2" || fail "the second mount failed"
[ "$(stat -f -c %T "$m1")" = fuseblk ] || [ "$(stat -f -c %T "$m1")" = fuse ] ||
    stat -f -c %T "$m1" | grep -qi fuse || fail "the first mount is no FUSE mount"

pid_of() { cat "$m1/.pid" 2>/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }
hidden() { (cd "$share" && ls -A | grep -E '^\.(REEL1|zemra-save)' | tr '\n' ' '); }
in_share() { [ -s "$share/$1" ]; }

start_first() {
    rm -f "$m1/.pid" "$work/exit"
    tm send-keys -t e2e "clear; cd '$m1' && bash -c 'echo \$\$ > .pid; exec \"$bin\" REEL1.LOG'; echo EXIT=\$? > '$work/exit'" Enter
    wait_for 15 "the title screen" screen_has "Press any key to continue..."
    tm send-keys -t e2e Space
}

second() { tm capture-pane -p -t e2e:second 2>/dev/null; }
second_has() { second | grep -qF -- "$1"; }
# A zemra on the second mount, as the machine "colleague", at its lock question.
start_second() {
    tm new-window -d -t e2e -n second -c "$m2" \
        "env -i HOME=$net PATH=/usr/bin:/bin:/usr/sbin TERM=tmux-256color LANG=C.UTF-8 bash --norc --noprofile"
    sleep 0.3
    tm send-keys -t e2e:second "unshare -u sh -c 'hostname colleague; exec \"$bin\" REEL1.LOG'" Enter
    wait_for 15 "the second title screen" second_has "Press any key to continue..."
    tm send-keys -t e2e:second Space
    wait_for 10 "the lock question on the other machine" second_has "REEL1.LOG is open in zemra by $me on"
    second_has "Open it read-only?" || fail "the lock question lacks 'Open it read-only?'"
}

start_first
wait_for 10 "the main screen" first_row_is "  File   Editor   Search   Utilities"
new_scene_to_description
tm send-keys -t e2e -l "First scene"
tm send-keys -t e2e Enter
wait_for 5 "the next append" screen_has "TIME CODE:"
tm send-keys -t e2e Escape
wait_for 5 "the editor" screen_has "Append  Insert  Edit  Block"
tm send-keys -t e2e C-s
wait_for 10 "the log saved on the share" in_share REEL1.LOG
wait_for 5 "the lock on the share" in_share .REEL1.LOG.zemra-lock
tm send-keys -t e2e a
wait_for 5 "the time code prompt" screen_has "TIME CODE:"
tm send-keys -t e2e 1 0 2 0 0 6 2 0 3 0 0 6
wait_for 5 "the description prompt" screen_has "DESCRIPTION:"
tm send-keys -t e2e -l "Second scene"
tm send-keys -t e2e Enter
wait_for 5 "the unsaved mark" screen_has "* Log: REEL1.LOG"
wait_for 5 "the journal on the share" in_share .REEL1.LOG.zemra-journal

start_second
tm send-keys -t e2e:second y
wait_for 5 "the read-only mark" second_has "RO Log: REEL1.LOG"
tm send-keys -t e2e:second M-x
sleep 0.3
tm kill-window -t e2e:second

pid=$(pid_of)
[ -n "$pid" ] || fail "no process id"
kill -9 "$pid"
wait_for 5 "the program to die" gone "$pid"
[ -s "$share/.REEL1.LOG.zemra-journal" ] || fail "no journal after the kill: $(hidden)"

# Another machine can not tell that the process is gone: it asks again and takes nothing.
start_second
tm send-keys -t e2e:second n
sleep 0.5
tm kill-window -t e2e:second
[ -s "$share/.REEL1.LOG.zemra-lock" ] || fail "the other machine broke the lock"

start_first
wait_for 10 "the recovery question" screen_has "Unsaved changes of REEL1.LOG from"
tm send-keys -t e2e y
wait_for 5 "the recovered list" screen_has "* Log: REEL1.LOG"
screen_has "Second scene" || fail "the second scene was not recovered"
tm send-keys -t e2e M-x
wait_for 5 "the save question" screen_has "Save REEL1.LOG?"
tm send-keys -t e2e y
wait_for 5 "the save prompt" screen_has "Drive/Path:"
tm send-keys -t e2e Enter
wait_for 5 "the file name prompt" screen_has "File Name:"
tm send-keys -t e2e Enter
sleep 0.5
screen_has "Replace existing file?" && tm send-keys -t e2e y
wait_for 10 "the program to end" file_there "$work/exit"
[ "$(stat -c %s "$share/REEL1.LOG")" = $((158 + 2 * 83)) ] || fail "REEL1.LOG does not hold both scenes"
left=$(hidden)
[ -z "$left" ] || fail "files left on the share after a clean save and quit: $left"
echo "PASS: journal, lock and recovery over sshfs with two mounts and two host names"
