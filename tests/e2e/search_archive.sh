#!/usr/bin/env bash
# End to end: the multi-file search over an archive in the real terminal. 260 logs of 10 scenes,
# two of each log's descriptions holding "lighthouse": the Parameters window takes String 1 and
# the archive's directory through the file picker, the search shows each file as it goes, stops
# at 500 scenes with its question, saves TEMP.PIK byte for byte and goes on to the last 20, and
# the list is left as an unsaved pick list. ALT X, N ends the program with exit code 0.
# Usage: search_archive.sh path/to/zemra
set -u
. "$(dirname "$0")/lib/common.sh"

# One scene record: in 01:05:00:00, out 01:05:30:00, duration 00:00:30:00, then the description
# in its 58 bytes and the empty reel tag.
record() {
    printf '\001\005\000\000\001\005\036\000\000\000\036\000\000\000%s' "$1"
    head -c $((69 - ${#1})) /dev/zero
}
# A version 3.1 log of 10 scenes with reel ID "R7".
{
    printf '\003\001\032\012\000'
    head -c 15 /dev/zero
    printf 'R7'
    head -c 136 /dev/zero
    for i in 1 2 3 4 5 6 7 8 9 10; do
        case $i in
            3 | 8) record "Sc $i: the old lighthouse at dusk" ;;
            *) record "Sc $i: wide shot of the harbour" ;;
        esac
    done
} >"$work/one.log"
[ "$(stat -c %s "$work/one.log")" = 988 ] || fail "the log written for the test is not 988 bytes"
mkdir "$work/ARCHIVE"
for n in $(seq -w 1 260); do cp "$work/one.log" "$work/ARCHIVE/R$n.LOG"; done

start_zemra "echo EXIT=\$? > '$work/exit'"

# Search > Parameters: String 1, then Path through the picker (a whole path in its mask).
wait_for 5 "the File menu" screen_has "Merge output"
tm send-keys -t e2e Right Right
wait_for 5 "the Search menu" screen_has "Zemra report"
tm send-keys -t e2e p
wait_for 5 "the Parameters window" screen_has "Set Find"
tm send-keys -t e2e 1
wait_for 5 "the String 1 question" screen_has "Search String #1:"
tm send-keys -t e2e -l "lighthouse"
tm send-keys -t e2e Enter
wait_for 5 "String 1 shown" screen_has "String 1:  lighthouse"
tm send-keys -t e2e p
wait_for 5 "the picker's mask question" screen_has "File Mask:"
tm send-keys -t e2e -l 'C:\ARCHIVE\*.LOG'
tm send-keys -t e2e Enter
wait_for 5 "the archive's files" screen_has "R001.LOG"
tm send-keys -t e2e Enter
wait_for 5 "the path shown" screen_has 'Path:      C:\ARCHIVE\'
tm send-keys -t e2e Escape
wait_for 5 "the Search menu again" screen_has "F3-edit    F5-set"
screen_has "Zemra report" || fail "the Search menu open after the Parameters window"

# Search > Search: 250 files make 500 scenes and the question; Yes, the name kept, and on.
tm send-keys -t e2e s
wait_for 20 "the limit's question" screen_has "Reached limit. Save & continue?"
screen_has "Searching C:\\ARCHIVE\\R250.LOG ..." || fail "the banner naming the file being searched"
screen_has "  1 01:05:00:00   Sc 3: the old lighthouse at dusk" || fail "the first scene found"
tm send-keys -t e2e y
wait_for 5 "the directory question" screen_has "Drive/Path:"
tm send-keys -t e2e Enter
wait_for 5 "the file name question" screen_has "TEMP.PIK"
tm send-keys -t e2e Enter
wait_for 20 "the search's end" screen_has "   20    AutoHr"
screen_has "* Pick: NOFILE.PIK" || fail "the unsaved pick list on the status line"
[ "$(stat -c %s "$work/TEMP.PIK")" = $((158 + 500 * 83)) ] || fail "TEMP.PIK does not hold 500 scenes"
[ "$(head -c 3 "$work/TEMP.PIK" | od -An -tu1 | tr -s ' ')" = " 3 1 53" ] || fail "TEMP.PIK is not a pick list"
last=$(tail -c 83 "$work/TEMP.PIK" | od -An -tu1 -w83 -v | tr -s ' ')
case $last in
    " 1 5 0 0 1 5 30 0 0 0 30 0 "*) ;;
    *) fail "TEMP.PIK's last scene has other time codes: $last" ;;
esac
[ "$(tail -c 69 "$work/TEMP.PIK" | head -c 32)" = "Sc 8: the old lighthouse at dusk" ] || fail "TEMP.PIK's last description"
[ "$(tail -c 11 "$work/TEMP.PIK" | head -c 2)" = R7 ] || fail "the reel tag of the scenes saved"

quit_giving_up "Save NOFILE.PIK?"
echo "PASS: the search over 260 logs stopped at the limit, saved TEMP.PIK and left 20 scenes"
exit 0
