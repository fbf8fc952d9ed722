#!/usr/bin/env bash
# End to end: zemra turns the mouse's SGR reports on while it has the screen and off after, and
# clicks typed into the pane as the terminal sends them work the menus: a title opens its menu,
# a click on an item chooses it. With "mouse = off" in host.conf the reports stay off. tmux
# says which mouse modes its pane is in.
# Usage: mouse_clicks.sh path/to/zemra
set -u

. "$(dirname "$0")/lib/common.sh"

modes() { tm display-message -p -t e2e '#{mouse_button_flag}#{mouse_sgr_flag}'; }
modes_are() { [ "$(modes)" = "$1" ]; }
# click COLUMN ROW: a press and a release of the left button, in the SGR form, as bytes.
click() {
    local b
    for b in "M" "m"; do
        # shellcheck disable=SC2046
        tm send-keys -t e2e -H $(printf '\033[<0;%d;%d%s' "$1" "$2" "$b" | od -An -tx1)
    done
}

[ "$(modes)" = 00 ] || fail "the pane reports the mouse before the program ($(modes))"

start_zemra "echo EXIT=\$? > '$work/exit'"
wait_for 5 "the mouse's reports on" modes_are 11

click 12 1
wait_for 5 "the Editor menu after a click on its title" screen_has "auto Hour"
screen | grep -qF "AutoHr +" || fail "automatic hour is not on at the start"
click 14 5
wait_for 5 "auto Hour chosen by a click" screen_has "AutoHr -"
# A report cut short and a malformed one type nothing: the menu stays as it is.
tm send-keys -t e2e -H $(printf '\033[<0;4;1' | od -An -tx1)
sleep 0.2
tm send-keys -t e2e -H $(printf '\033[<0;4M' | od -An -tx1)
sleep 0.3
screen_has "auto Hour" || fail "a cut or malformed report changed the screen"
click 4 1
wait_for 5 "the File menu after a click on its title" screen_has "New log"

tm send-keys -t e2e F10
wait_for 10 "the program to end" file_there "$work/exit"
[ "$(cat "$work/exit")" = EXIT=0 ] || fail "the program ended with $(cat "$work/exit")"
wait_for 5 "the mouse's reports off after the end" modes_are 00

# mouse = off: the terminal keeps its clicks.
mkdir -p "$work/.config/zemra"
echo "mouse = off" >"$work/.config/zemra/host.conf"
rm -f "$work/exit"
tm send-keys -t e2e "clear" Enter
start_zemra "echo EXIT=\$? > '$work/exit'"
sleep 0.3
modes_are 00 || fail "the mouse's reports are on ($(modes)) with mouse = off"
tm send-keys -t e2e F10
wait_for 10 "the program to end" file_there "$work/exit"

echo "PASS: the mouse's reports on while the program has the screen, clicks open and choose menus, off after and with mouse = off"
exit 0
