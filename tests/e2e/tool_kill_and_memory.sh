#!/usr/bin/env bash
# End to end: zemra-tool killed and starved as a user's machine does it.
# - kill -9 in the middle of a multi-file export leaves no hidden temporary file where the file
#   system has unnamed files, and the next run into the directory leaves none anywhere;
# - under a memory limit (ulimit -v) an export that needs more ends with one line and exit code 1,
#   while the OpenTimelineIO export of a log larger than the limit goes through (it reads and
#   writes a piece at a time).
# Usage: tool_kill_and_memory.sh path/to/zemra (zemra-tool is built beside it)
set -u
tool=$(dirname "$1")/zemra-tool
[ -x "$tool" ] || { echo "SKIP: no zemra-tool beside $1"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A log of two scenes, then copies of it, and a large one of its records repeated.
printf 'In,Out,Description,Reel ID,Reel Code,Marked\r\n%s\r\n%s\r\n' \
    '01:00:00:00,01:00:10:00,"harbour at dawn, wide",R7,CAM,No' \
    '01:00:10:00,01:00:25:15,=1+1 on the pier,R7,CAM,Yes' >"$work/in.csv"
"$tool" import "$work/in.csv" -o "$work/A.LOG" 2>"$work/err" || fail "import: $(cat "$work/err")"
mkdir "$work/logs"
for i in $(seq 1 3000); do cp "$work/A.LOG" "$work/logs/R$i.LOG"; done

# kill -9 at a few moments of an export of 3000 files.
cut_short=no
unnamed=$(python3 -c 'import os,sys; os.close(os.open(sys.argv[1], os.O_TMPFILE | os.O_WRONLY, 0o600))' "$work" 2>/dev/null && echo yes)
for delay in 0.05 0.15 0.3; do
    rm -rf "$work/out"
    mkdir "$work/out"
    "$tool" export "$work"/logs/*.LOG --format otio -o "$work/out/" 2>/dev/null &
    pid=$!
    sleep "$delay"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    left=$(find "$work/out" -name '.zemra-tool-*' | wc -l)
    done_files=$(find "$work/out" -name '*.otio' | wc -l)
    [ "$done_files" -lt 3000 ] && cut_short=yes
    if [ "$unnamed" = yes ] && [ "$left" != 0 ]; then fail "kill -9 after ${delay}s left $left temporary files"; fi
    "$tool" export "$work/A.LOG" --format csv -o "$work/out/" 2>"$work/err" || fail "export after kill: $(cat "$work/err")"
    left=$(find "$work/out" -name '.zemra-tool-*' | wc -l)
    [ "$left" = 0 ] || fail "the next run left $left temporary files of the killed one"
done

[ "$cut_short" = yes ] || echo "NOTE: every export ended before its kill"

# A large log: 2 scenes doubled to 2^17 (10.9 MB).
cp "$work/A.LOG" "$work/BIG.LOG"
head -c 158 "$work/A.LOG" >"$work/head"
tail -c 166 "$work/A.LOG" >"$work/recs"
for _ in $(seq 1 16); do cat "$work/recs" "$work/recs" >"$work/recs2" && mv "$work/recs2" "$work/recs"; done
cat "$work/head" "$work/recs" >"$work/BIG.LOG"
rm "$work/recs"

limit_kb=16000
(ulimit -v "$limit_kb" && exec "$tool" --version) >/dev/null 2>&1 || { echo "SKIP: zemra-tool does not start under ulimit -v $limit_kb"; exit 77; }
(ulimit -v "$limit_kb" && exec "$tool" export "$work/BIG.LOG" --format csv -o "$work/big.csv") 2>"$work/err"
code=$?
[ "$code" = 1 ] || fail "out of memory: exit code $code, not 1 ($(head -c 300 "$work/err"))"
[ "$(cat "$work/err")" = "zemra-tool: out of memory" ] || fail "out of memory: $(head -c 300 "$work/err")"
[ ! -e "$work/big.csv" ] || fail "out of memory left a big.csv"

(ulimit -v "$limit_kb" && exec "$tool" export "$work/BIG.LOG" --format otio -o "$work/big.otio") 2>"$work/err" ||
    fail "otio under the memory limit: $(head -c 300 "$work/err")"
[ "$(grep -c '"OTIO_SCHEMA": "Clip.1"' "$work/big.otio")" = 131072 ] && [ "$(tail -c 2 "$work/big.otio")" = "}" ] ||
    fail "the OTIO of the large log is not a timeline of its 131072 clips"
left=$(find "$work" -name '.zemra-tool-*' | wc -l)
[ "$left" = 0 ] || fail "$left temporary files left"
echo "PASS: no temporary file after kill -9, out of memory in one line, OTIO of an 11 MB log under ulimit -v $limit_kb"
