#!/usr/bin/env bash
# The frames of the scenes, end to end in tmux with `pictures = symbols` on media whose every
# frame's colour tells its number (ffmpeg's geq filter, 25 frames with the start time code
# 01:00:00:00). At 120x30 the cells right of column 80 show the in frame of the scene under the
# cursor (read back from tmux's cells for three scenes); made 80x25 the panel goes; there P opens
# the picture window with the frames, and ESC gives back the very same screen. Skipped (77)
# without ffmpeg. Usage: pictures_panel.sh path/to/zemra
set -u
command -v ffmpeg >/dev/null 2>&1 || { echo "SKIP: ffmpeg is not installed"; exit 77; }
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is not installed"; exit 77; }
. "$(dirname "$0")/lib/common.sh"
tool=$(dirname "$bin")/zemra-tool
[ -x "$(dirname "$bin")/zemra-frames" ] || fail "zemra-frames is not beside zemra"

ffmpeg -v error -y -f lavfi -i "color=black:s=64x48:r=25,format=rgb24,geq=r='mod(N\,16)*16+8':g='mod(floor(N/16)\,16)*16+8':b='mod(floor(N/256)\,16)*16+8'" \
    -frames:v 300 -c:v ffv1 -timecode 01:00:00:00 "$work/reel.mkv" </dev/null || fail "ffmpeg made no media"
# Scenes from 01:00:00:03 at steps of 10 frames, 7 frames long.
python3 - "$work/reel.csv" <<'PY' || fail "no CSV"
import sys
rows = ["Scene,In,Out,Duration,Description"]
tc = lambda f: "01:00:%02d:%02d" % (f // 25, f % 25)
for i in range(12):
    a = i * 10 + 3
    rows.append(f"{i + 1},{tc(a)},{tc(a + 7)},,scene {i + 1}")
open(sys.argv[1], "w").write("\n".join(rows) + "\n")
PY
"$tool" import "$work/reel.csv" --rate 25 -o "$work/REEL.LOG" >/dev/null || fail "zemra-tool import failed"
mkdir -p "$work/.config/zemra"
echo "pictures = symbols" >"$work/.config/zemra/host.conf"

# The colours (RRGGBB) that the cells of row ROW (1-based) from column 82 on are painted in.
panel_colours() {
    tm capture-pane -p -e -t e2e | python3 -c '
import re, sys
row = int(sys.argv[1])
line = sys.stdin.read().split("\n")[row - 1]
print(" ".join(sorted({"%02x%02x%02x" % tuple(map(int, m)) for m in re.findall(r"48;2;(\d+);(\d+);(\d+)", line)})))
' "$1"
}
colour_of() { printf '%02x%02x%02x' $(($1 % 16 * 16 + 8)) $(($1 / 16 % 16 * 16 + 8)) $(($1 / 256 % 16 * 16 + 8)); }
panel_is() { [ "$(panel_colours "$1")" = "$(colour_of "$2")" ]; }
# Row ROW shows the frames A and B side by side (the picture window).
window_is() { [ "$(panel_colours "$1")" = "$( (colour_of "$2"; echo; colour_of "$3"; echo) | sort | tr '\n' ' ' | sed 's/ $//')" ]; }
no_picture() { ! tm capture-pane -p -e -t e2e | grep -q '48;2;'; }

tm resize-window -t e2e -x 120 -y 30
tm send-keys -t e2e "clear; ZEMRA_MEDIA='$work/reel.mkv' '$bin' REEL.LOG; echo EXIT=\$? > '$work/exit'" Enter
wait_for 15 "the title screen" screen_has "Press any key to continue..."
tm send-keys -t e2e Space
wait_for 10 "the main screen" first_row_is "  File   Editor   Search   Utilities"
tm send-keys -t e2e F3
wait_for 5 "the editor's prompt" screen_has "Append  Insert  Edit  Block"
# Scene 1 (frame 3), scene 2 (13), scene 5 (43): the panel's top rows hold the in frame.
wait_for 5 "scene 1's in frame beside the list" panel_is 3 3
screen_has "In   01:00:00:03" || fail "the in frame's time code"
screen_has "Last 01:00:00:09" || fail "the last frame's time code"
tm send-keys -t e2e Down
wait_for 5 "scene 2's in frame" panel_is 3 13
tm send-keys -t e2e Down Down Down
wait_for 5 "scene 5's in frame" panel_is 3 43
# The last frame, in the lower half.
wait_for 5 "scene 5's last frame" panel_is 18 49
# The 80x25 screen itself is as it was: the list in its columns.
[ "$(screen | sed -n 10p | cut -c1-40 | sed 's/ *$//')" = "  5 01:00:01:18   scene 5" ] || fail "the list's row 10"

# 80x25: no room beside the screen, no picture left.
tm resize-window -t e2e -x 80 -y 25
wait_for 5 "the panel to go" no_picture
before=$(tm capture-pane -p -e -t e2e)
tm send-keys -t e2e p
wait_for 5 "the picture window" screen_has "ESC or P close"
wait_for 5 "the window's in and last frames" window_is 12 43 49
tm send-keys -t e2e Escape
wait_for 5 "the window to close" no_picture
after=$(tm capture-pane -p -e -t e2e)
[ "$before" = "$after" ] || fail "ESC did not give back the very same screen"
# P again, closed by P.
tm send-keys -t e2e p
wait_for 5 "the picture window again" screen_has "ESC or P close"
tm send-keys -t e2e p
wait_for 5 "the window to close on P" no_picture
[ "$before" = "$(tm capture-pane -p -e -t e2e)" ] || fail "P did not give back the very same screen"

tm send-keys -t e2e Escape
tm send-keys -t e2e M-x
wait_for 10 "the program to end" file_there "$work/exit"
[ "$(cat "$work/exit")" = EXIT=0 ] || fail "the program ended with $(cat "$work/exit")"
no_picture || fail "a picture stayed after the end"
echo PASS
