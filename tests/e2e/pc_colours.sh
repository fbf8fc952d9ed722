#!/usr/bin/env bash
# End to end: the colours a real terminal gets (tmux with TERM=tmux-256color). The pull-down
# menu's bar and the open menu's title on the menu bar are white on brown: brown is the 256-colour
# palette's 130 (#AF5F00) by default, the PC's own #AA5500 with COLORTERM=truecolor, and the
# terminal's own colour 3 with "colours = terminal" in host.conf. What tmux keeps of each cell
# is read back with capture-pane -e.
# Usage: pc_colours.sh path/to/zemra
set -u
. "$(dirname "$0")/lib/common.sh"

# The foreground and background in effect where TEXT first starts on row ROW, as "fg bg" in
# SGR terms ("5;231 5;130", "2;255;255;255 2;170;85;0", "97 43"; "-" for the default).
colours_at() {
    tm capture-pane -e -p -t e2e | sed -n "$1p" | awk -v text="$2" '
        {
            line = $0
            at = index(line, text)
            if (at == 0) { print "absent"; exit }
            prefix = substr(line, 1, at - 1)
            fg = "-"; bg = "-"
            while (match(prefix, /\033\[[0-9;]*m/)) {
                n = split(substr(prefix, RSTART + 2, RLENGTH - 3), p, ";")
                for (i = 1; i <= n; i++) {
                    v = p[i] + 0
                    if (p[i] == "" || v == 0) { fg = "-"; bg = "-" }
                    else if ((v == 38 || v == 48) && p[i + 1] == 5) {
                        c = "5;" p[i + 2]; i += 2
                        if (v == 38) fg = c; else bg = c
                    } else if ((v == 38 || v == 48) && p[i + 1] == 2) {
                        c = "2;" p[i + 2] ";" p[i + 3] ";" p[i + 4]; i += 4
                        if (v == 38) fg = c; else bg = c
                    } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg = v
                    else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) bg = v
                    else if (v == 39) fg = "-"
                    else if (v == 49) bg = "-"
                }
                prefix = substr(prefix, RSTART + RLENGTH)
            }
            print fg " " bg
        }'
}

# white_on_brown EXPECTED: the menu bar's "File" and the bar on one of the File menu's items
# are white on brown as EXPECTED says; seen_colours says what was found.
white_on_brown() {
    local row item
    seen="title $(colours_at 1 File)"
    [ "${seen#title }" = "$1" ] || return 1
    for row in $(seq 3 14); do
        item=$(screen | sed -n "${row}p" | sed -n 's/^  │ \([A-Za-z][A-Za-z ]*[a-z]\) *│.*/\1/p')
        [ -n "$item" ] || continue
        [ "$(colours_at "$row" " $item")" = "$1" ] && { seen="$seen, bar on $item"; return 0; }
    done
    seen="$seen, no item"
    return 1
}
# check WHAT EXPECTED
check() {
    seen=""
    white_on_brown "$2" || { sleep 1; white_on_brown "$2"; } ||
        fail "$1: white on brown should be '$2'; seen: $seen"
    echo "ok: $1: white on brown is $2 ($seen)"
}

# quit: F10 from the menu level ends the program at once (nothing was changed).
quit() {
    tm send-keys -t e2e F10
    wait_for 10 "the program to end" file_there "$work/exit"
    [ "$(cat "$work/exit")" = EXIT=0 ] || fail "the program ended with $(cat "$work/exit")"
    rm -f "$work/exit"
    wait_for 5 "the shell prompt" screen_has 'e2e$'
}

start_zemra "echo EXIT=\$? > '$work/exit'"
check "256 colours" "5;231 5;130"
quit

tm send-keys -t e2e "clear; COLORTERM=truecolor '$bin'; echo EXIT=\$? > '$work/exit'" Enter
wait_for 15 "the title screen" screen_has "Press any key to continue..."
tm send-keys -t e2e Space
wait_for 10 "the main screen's menu bar" first_row_is "  File   Editor   Search   Utilities"
check "direct colour" "2;255;255;255 2;170;85;0"
quit

mkdir -p "$work/.config/zemra"
printf 'colours = terminal\n' > "$work/.config/zemra/host.conf"
tm send-keys -t e2e "clear; COLORTERM=truecolor '$bin'; echo EXIT=\$? > '$work/exit'" Enter
wait_for 15 "the title screen" screen_has "Press any key to continue..."
tm send-keys -t e2e Space
wait_for 10 "the main screen's menu bar" first_row_is "  File   Editor   Search   Utilities"
check "colours = terminal" "97 43"
quit

echo "PASS: white on brown is 256-colour 130, #AA5500 in direct colour, the terminal's colour 3 with colours = terminal"
exit 0
