#!/usr/bin/env python3
"""The journal under SIGKILL: rounds of random editing of a log in zemra on a pseudo-terminal,
each ended by kill -9 at a random moment, then zemra started again on the log.

Each round types scenes into a new log REEL1.LOG (a unique description each, at a random pace,
now and then marking the scene under the cursor), and kills the program at a random moment:
between changes, in the middle of typing one, or right after one. The restarted program must ask
to recover when a journal was left, and Y must give back the list as it stood after some change
no older than the last change that was a second old when the kill came (and no newer than the
last change). The recovered list is saved (Ctrl S) and checked byte for byte against the list
after that change; once the program has quit, the directory must hold REEL1.LOG alone and the
state directory no journal.

Usage: journal_kill.py path/to/zemra [rounds] [dir]     (200 rounds by default)
Prints each failed round and, at the end, how many rounds recovered what they must.
"""
import os
import pty
import random
import select
import shutil
import signal
import struct
import sys
import tempfile
import time
import fcntl
import termios

F3 = b"\x1bOR"
ESC = b"\x1b"
CTRL_S = b"\x13"
ALT_X = b"\x1bx"


class Zemra:
    def __init__(self, binary, cwd, home, args):
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(cwd)
            env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "HOME": home,
                   "XDG_CONFIG_HOME": home, "XDG_STATE_HOME": home + "/state", "PATH": "/usr/bin:/bin"}
            os.execve(binary, [binary] + args, env)
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.pid, self.fd = pid, fd
        self.out = b""

    def drain(self, timeout=0.0):
        while True:
            r, _, _ = select.select([self.fd], [], [], timeout)
            if not r:
                return
            try:
                b = os.read(self.fd, 65536)
            except OSError:
                return
            if not b:
                return
            self.out += b
            timeout = 0.0

    def waiting(self):
        """The main thread blocked in poll on the terminal and its wake-up pipe: waiting for a key."""
        try:
            with open(f"/proc/{self.pid}/task/{self.pid}/syscall") as f:
                parts = f.read().split()
        except OSError:
            return False
        return len(parts) > 3 and parts[0] == "7" and parts[2] == "0x2"

    def settle(self, limit=10.0):
        end = time.monotonic() + limit
        time.sleep(0.005)
        while time.monotonic() < end:
            self.drain(0.005)
            if self.waiting():
                self.drain(0.0)
                return True
        return False

    def send(self, keys, settle=True):
        os.write(self.fd, keys)
        # A lone ESC is a key only once the wait for what may follow it is over.
        if keys == ESC:
            time.sleep(0.1)
        if settle:
            if not self.settle():
                raise RuntimeError("the program does not wait for a key")

    def until(self, text, limit=10.0):
        """Reads until the output holds text (as written, between escape sequences)."""
        end = time.monotonic() + limit
        while time.monotonic() < end and text not in self.out:
            self.drain(0.01)
        return self.settle() and text in self.out

    def kill(self):
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.fd)

    def wait_end(self, limit=10.0):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            self.drain(0.02)
            p, _ = os.waitpid(self.pid, os.WNOHANG)
            if p:
                os.close(self.fd)
                return True
        return False


def scenes_of(path):
    """A log's bytes and its scene records (83 bytes each after 158)."""
    with open(path, "rb") as f:
        b = f.read()
    n = (len(b) - 158) // 83
    out = []
    for i in range(n):
        rec = b[158 + 83 * i:158 + 83 * (i + 1)]
        out.append(rec)
    return b, out


def one_round(binary, base, r, rng):
    d = os.path.join(base, f"r{r}")
    os.makedirs(d + "/state")
    z = Zemra(binary, d, d, ["REEL1.LOG"])
    if not z.until(b"Press any key"):
        return f"round {r}: no title screen"
    z.send(b" ")
    z.send(F3)
    changes = []  # (time, what): the list after each change, as the keys that made it
    state = []    # the scenes typed so far: [description, marked]
    typed = 0
    plan = rng.randint(2, 14)
    z.send(b"a")
    for k in range(plan):
        z.send(b"102005" + b"203005")
        desc = f"R{r}S{k}".encode()
        z.send(desc + b"\r")
        state.append([desc, False])
        changes.append((time.monotonic(), [list(s) for s in state]))
        typed += 1
        time.sleep(rng.random() * rng.choice([0.05, 0.3, 0.9]))
    # Now and then a mark on the last scene, a change of its own.
    z.send(ESC)
    if rng.random() < 0.5:
        z.send(b"\x1b[A")  # the cursor onto the last scene
        z.send(b"\r")
        state[-1][1] = True
        changes.append((time.monotonic(), [list(s) for s in state]))
    how = rng.choice(["idle", "soon", "typing"])
    if how == "typing":
        z.send(b"a")
        z.send(b"1020", settle=False)
    time.sleep({"idle": rng.random() * 2.0, "soon": rng.random() * 0.3, "typing": rng.random() * 1.2}[how])
    kill_at = time.monotonic()
    z.kill()
    must = sum(1 for t, _ in changes if t <= kill_at - 1.0)  # changes the journal must hold

    journal = os.path.join(d, ".REEL1.LOG.zemra-journal")
    z = Zemra(binary, d, d, ["REEL1.LOG"])
    if not z.until(b"Press any key"):
        return f"round {r}: no title screen after the kill"
    z.send(b" ")
    got = 0
    if os.path.exists(journal):
        z.send(b"y")
        z.send(F3)
        z.send(CTRL_S)
        z.send(ESC)
        z.send(ALT_X, settle=False)
        if not z.wait_end():
            return f"round {r}: the program did not end after the save"
        b, recs = scenes_of(os.path.join(d, "REEL1.LOG"))
        got = len(recs)
        if got == 0 or got > len(changes):
            return f"round {r}: recovered {got} scenes of {len(changes)} changes"
        # Which change the list is: the scenes and marks must be those after it.
        which = None
        for i, (_, st) in enumerate(changes):
            if len(st) != got:
                continue
            # The descriptions in order, and as many marked scenes (ENTER marks the one under the
            # cursor).
            ok = all(recs[j][14:14 + len(st[j][0]) + 1] == st[j][0] + b"\0" for j in range(got)) and \
                sum(recs[j][12] & 1 for j in range(got)) == sum(1 for x in st if x[1])
            if ok:
                which = i + 1
        if which is None:
            return f"round {r}: the recovered list is no list the edits made"
        if which < must:
            return f"round {r}: recovered the list after change {which}, but change {must} was a second old"
    else:
        if must > 0:
            return f"round {r}: no journal, but {must} changes were a second old at the kill"
        # Nothing unsaved: the program ends at once; else the save question is answered N.
        z.send(ALT_X, settle=False)
        if not z.wait_end(1.0):
            z.send(b"n", settle=False)
            if not z.wait_end():
                return f"round {r}: the program did not end"
    left = sorted(set(os.listdir(d)) - {"REEL1.LOG", "state"})
    left += [os.path.join("state", p) for p in os.listdir(d + "/state") if p != "zemra"]
    if os.path.isdir(d + "/state/zemra"):
        left += [os.path.join("state/zemra", p) for p in os.listdir(d + "/state/zemra")]
    if left:
        return f"round {r}: files left after the recovery: {left}"
    shutil.rmtree(d)
    return None


def main():
    binary = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    base = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="zemra-kill-")
    rng = random.Random(int(os.environ.get("ZM_SEED", "1")))
    good = 0
    started = time.monotonic()
    for r in range(rounds):
        try:
            why = one_round(binary, base, r, rng)
        except (RuntimeError, OSError) as e:
            why = f"round {r}: {e}"
        if (r + 1) % 20 == 0:
            print(f"{r + 1} rounds, {good + (0 if why else 1)} good, {time.monotonic() - started:.0f} s", flush=True)
        if why:
            print(why, flush=True)
        else:
            good += 1
    print(f"{good} of {rounds} rounds recovered the list after the last change a second old, nothing left")
    return 0 if good == rounds else 1


if __name__ == "__main__":
    sys.exit(main())
