#!/usr/bin/env bash
# The manual pages render with groff's man macros without a single warning.
# Usage: render.sh path/to/man
set -u
dir=$1
status=0
for page in "$dir"/zemra.1 "$dir"/zemraconf.1 "$dir"/zemra-tool.1; do
    [ -f "$page" ] || { echo "FAIL: $page is missing"; status=1; continue; }
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "FAIL: $page:"; echo "$warnings"; status=1
    fi
    lines=$(groff -man -Tutf8 "$page" 2>/dev/null | wc -l)
    [ "$lines" -gt 20 ] || { echo "FAIL: $page renders to $lines lines"; status=1; }
done
[ $status = 0 ] && echo "PASS: the manual pages render without warnings"
exit $status
