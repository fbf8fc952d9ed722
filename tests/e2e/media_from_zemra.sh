#!/usr/bin/env bash
# End to end with zemra starting mpv itself: `zemra --media` on 29.97 test media (Matroska tagged
# 01:00:00;00) in a new 30 list, which counts the media's frames as its own. [ logs a scene from
# the frame shown, . steps frames, ] gives its out point and opens its description; F4 cues it and
# mpv holds the scene's last frame; Ctrl S saves and the media is remembered; mpv ends with zemra;
# zemra LOG alone opens the remembered media again; a hang-up ends mpv too. Skipped (77) without
# mpv or ffmpeg.
# Usage: media_from_zemra.sh path/to/zemra path/to/player_probe
set -u
for p in mpv ffmpeg; do
    command -v "$p" >/dev/null 2>&1 || { echo "SKIP: $p is not installed"; exit 77; }
done
probe=${2:?usage: $0 path/to/zemra path/to/player_probe}
. "$(dirname "$0")/lib/common.sh"

ffmpeg -v error -y -f lavfi -i testsrc=duration=90:size=64x36:rate=30000/1001 -c:v libx264 -preset ultrafast \
    -pix_fmt yuv420p -timecode '01:00:00;00' "$work/reel.mkv" || fail "ffmpeg could not make the test media"
mkdir -p "$work/.config/zemra"
echo "player_args = --no-config --vo=null --ao=null" >"$work/.config/zemra/host.conf"

# The test reaches mpv through the socket zemra has it listen on, in a 0700 directory named by
# zemra's process id.
mpv_sock=
get() { "$probe" "$mpv_sock" get "$1"; }
loaded() { get duration >/dev/null 2>&1; }
is_paused() { [ "$(get pause 2>/dev/null)" = true ]; }
row_is() { [ "$(screen | sed -n "$1p" | sed 's/ *$//')" = "$2" ]; }
mpv_runs() { pgrep -f -- "$work/reel.mkv" >/dev/null; }
mpv_gone() { ! mpv_runs; }
# frame_is N: mpv shows frame N (time-pos rounded to the nearest frame start at 29.97).
frame_is() {
    local t
    t=$(get time-pos 2>/dev/null) || return 1
    awk -v t="$t" -v n="$1" 'BEGIN { f = t * 30000 / 1001; exit !(int(f + 0.5) == n) }'
}

start_zemra_with() {
    tm send-keys -t e2e "clear; '$bin' $1; echo EXIT=\$? > '$work/exit'" Enter
    wait_for 15 "the title screen" screen_has "Press any key to continue..."
    tm send-keys -t e2e Space
    wait_for 10 "the main screen's menu bar" screen_has "  File   Editor   Search   Utilities"
}

start_zemra_with "--media reel.mkv NEW.LOG"
zpid=$(pgrep -f -- "$bin --media reel.mkv" | head -n 1)
own=/tmp/zemra-player-$zpid
mpv_sock=$own/mpv.sock
wait_for 5 "zemra's own socket for mpv" test -S "$mpv_sock"
[ "$(stat -c %a "$own")" = 700 ] || fail "$own is not 0700"
wait_for 15 "mpv to load the media" loaded
mpv_runs || fail "no mpv for the media"
[ "$(get pause)" = true ] || fail "the media is not loaded paused"

tm send-keys -t e2e F3
wait_for 5 "the editor's prompt" screen_has "Append  Insert  Edit  Block"
# Frame 2098: 69 seconds and 28 frames counted at 30.
"$probe" "$mpv_sock" seek "$(awk 'BEGIN { printf "%.6f", 2098 * 1001 / 30000 }')" >/dev/null ||
    fail "mpv did not seek"
wait_for 5 "mpv on frame 2098" frame_is 2098
tm send-keys -t e2e '['
wait_for 5 "the scene from the frame shown" row_is 2 "  1 01:01:09:28"
wait_for 5 "the player's position on the menu bar" screen_has "player ║ 01:01:09:28"
tm send-keys -t e2e . . .
wait_for 5 "mpv three frames on" frame_is 2101
wait_for 5 "the menu bar three frames on" screen_has "player ║ 01:01:10:01"
tm send-keys -t e2e ']'
wait_for 5 "the description prompt" screen_has "DESCRIPTION:"
tm send-keys -t e2e -l "Pier"
tm send-keys -t e2e Enter
wait_for 5 "the scene's first row" row_is 2 "  1 01:01:09:28   Pier"
row_is 3 "    01:01:10:01   -00:00:00:03-    V A1 A2" || fail "the scene's second row"

# F4 cues the scene: mpv plays it and holds its last frame (2100, the one before the out point).
"$probe" "$mpv_sock" seek 3 >/dev/null || fail "mpv did not seek"
held_on() { is_paused && frame_is "$1"; }
tm send-keys -t e2e F4
wait_for 10 "mpv to hold the scene's last frame after the cue" held_on 2100
sleep 0.5
held_on 2100 || fail "the cue went on to $(get time-pos) s, past the scene's last frame"

# Saved: the media is remembered for the log.
tm send-keys -t e2e C-s
wait_for 5 "the log saved" file_there "$work/NEW.LOG"
wait_for 5 "the media remembered" grep -qF "reel.mkv" "$work/.local/state/zemra/media"
tm send-keys -t e2e Escape
wait_for 5 "the menu level prompt" screen_has "F3-edit    F5-set"
tm send-keys -t e2e M-x
wait_for 10 "the program to end" file_there "$work/exit"
[ "$(cat "$work/exit")" = EXIT=0 ] || fail "the program ended with $(cat "$work/exit")"
wait_for 5 "mpv to end with zemra" mpv_gone
[ ! -e "$own" ] || fail "$own is left behind"

# The log alone: its media opens again.
rm -f "$work/exit"
start_zemra_with "NEW.LOG"
pid=$(pgrep -f -- "$bin NEW.LOG" | head -n 1)
[ -n "$pid" ] || fail "no zemra process"
mpv_sock=/tmp/zemra-player-$pid/mpv.sock
wait_for 15 "mpv to load the remembered media" loaded
[ "$(get path)" = "\"$work/reel.mkv\"" ] || fail "mpv has $(get path), not the remembered media"
# A hang-up ends zemra, and mpv with it.
kill -HUP "$pid"
wait_for 10 "the program to end" file_there "$work/exit"
wait_for 5 "mpv to end with zemra after a hang-up" mpv_gone
echo "PASS: zemra --media logs frame-exact from mpv, remembers the media and ends mpv with it"
exit 0
