#!/usr/bin/env bash
# End to end: zemra-tool as `make install` puts it (cmake --install of this build into a
# temporary prefix, with its manual page): a CSV imported into a log, the log shown, exported,
# searched into a pick list and reported on, with the exit codes and the lines on standard error;
# no progress bar where standard error is a pipe, a bar where it is a terminal.
# Usage: tool_installed.sh path/to/zemra (zemra-tool is built beside it)
set -u
build=$(dirname "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$work/prefix" --strip >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(tail -3 "$work/install.log")"
tool=$work/prefix/bin/zemra-tool
[ -x "$tool" ] || fail "zemra-tool is not installed in bin/"
[ -f "$work/prefix/share/man/man1/zemra-tool.1.gz" ] || fail "its manual page is not installed (compressed)"
[ -f "$work/prefix/share/bash-completion/completions/zemra-tool" ] || fail "its bash completion is not installed"
[ -x "$work/prefix/bin/zemra-frames" ] || fail "the frame helper is not installed beside zemra"

"$tool" --version | grep -q '^zemra-tool ' || fail "--version"
# No terminal library is linked: the tool stands on the cores alone.
if command -v ldd >/dev/null && ldd "$tool" | grep -q ncurses; then fail "zemra-tool links ncurses"; fi
mkdir "$work/logs"
printf 'Scene,In,Out,Duration,Description,Tracks,Reel ID,Reel Code,Marked\r\n%s\r\n%s\r\n' \
    '1,01:00:00:00,01:00:10:00,00:00:10:00,"harbour at dawn, wide",VA1A2,R7,CAM-A,No' \
    '2,01:00:10:00,01:00:25:15,00:00:15:15,caf'$'\xc3\xa9'' on the pier,V,R7,CAM-A,Yes' >"$work/in.csv"
"$tool" import "$work/in.csv" -o "$work/logs/A.LOG" 2>"$work/err" || fail "import: $(cat "$work/err")"
[ "$(stat -c %s "$work/logs/A.LOG")" = 324 ] || fail "the log is not 158 + 2 x 83 bytes"

"$tool" show "$work/logs/A.LOG" >"$work/show" || fail "show"
grep -q 'log, version 3.1, 2 scenes' "$work/show" || fail "show: $(head -1 "$work/show")"
grep -q 'café on the pier' "$work/show" || fail "show: the é is not UTF-8 again"

"$tool" export "$work/logs/A.LOG" --format ale -o "$work/ale/" || fail "export"
[ -f "$work/ale/A.ale" ] || fail "export -o DIR/ wrote no A.ale"

"$tool" search "$work/logs" --string1 pier -o "$work/P.PIK" 2>"$work/err" || fail "search: $(cat "$work/err")"
[ -s "$work/err" ] && fail "a progress bar where standard error is a pipe: $(cat -A "$work/err")"
[ "$(stat -c %s "$work/P.PIK")" = 241 ] || fail "the pick list is not one scene"
script -qec "'$tool' search '$work/logs' --string1 pier -o '$work/Q.PIK'" /dev/null >"$work/pty" 2>&1 ||
    fail "search on a terminal"
grep -q 'Searching \[' "$work/pty" || fail "no progress bar on a terminal: $(cat -A "$work/pty")"
cmp -s "$work/P.PIK" "$work/Q.PIK" || fail "the pick lists differ"

"$tool" report "$work/logs" -o "$work/R.TXT" || fail "report"
grep -q $'^File:  C:\\\\A.LOG\r$' "$work/R.TXT" || fail "report: $(head -3 "$work/R.TXT" | cat -A)"

"$tool" show "$work/logs/MISSING.LOG" 2>"$work/err"
code=$?
[ $code = 1 ] || fail "a missing file answered $code"
[ "$(wc -l <"$work/err")" = 1 ] && grep -q "MISSING.LOG" "$work/err" || fail "the line: $(cat "$work/err")"
"$tool" export "$work/logs/A.LOG" 2>"$work/err"
code=$?
[ $code = 2 ] || fail "bad usage answered $code"

echo "PASS: the installed zemra-tool imports, shows, exports, searches and reports, exit codes 0, 1 and 2"
exit 0
