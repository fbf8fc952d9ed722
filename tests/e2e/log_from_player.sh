#!/usr/bin/env bash
# End to end with the real video player: mpv plays a test video made by ffmpeg and listens on its
# IPC socket, which host.conf names. F4 in the in-point field takes its position (12.5 s of a
# 30-frame video is frame 375: 00:00:12:15), and from then on the menu bar shows the player's
# position; F4 in the list plays the scene from its in point and mpv stops by itself on the
# scene's last frame; F9 plays on. Skipped (77) without mpv or ffmpeg.
# Usage: log_from_player.sh path/to/zemra path/to/player_probe
set -u
for p in mpv ffmpeg; do
    command -v "$p" >/dev/null 2>&1 || { echo "SKIP: $p is not installed"; exit 77; }
done
probe=${2:?usage: $0 path/to/zemra path/to/player_probe}
. "$(dirname "$0")/lib/common.sh"

ffmpeg -v error -y -f lavfi -i testsrc=duration=30:size=160x120:rate=30 -pix_fmt yuv420p "$work/test.mp4" ||
    fail "ffmpeg could not make the test video"
mpv --no-config --idle=yes --vo=null --ao=null --pause --input-ipc-server="$work/mpv.sock" "$work/test.mp4" \
    >"$work/mpv.log" 2>&1 &
mpv_pid=$!
trap 'kill $mpv_pid 2>/dev/null; wait $mpv_pid 2>/dev/null; cleanup' EXIT
mkdir -p "$work/.config/zemra"
echo "player = mpv:$work/mpv.sock" >"$work/.config/zemra/host.conf"

get() { "$probe" "$work/mpv.sock" get "$1"; }
# pos_in LOW HIGH: mpv's time-pos lies between LOW and HIGH.
pos_in() {
    local t
    t=$(get time-pos) || return 1
    awk -v t="$t" -v lo="$1" -v hi="$2" 'BEGIN { exit !(t >= lo && t <= hi) }'
}
loaded() { get duration >/dev/null; }
is_paused() { [ "$(get pause)" = true ]; }
is_playing() { [ "$(get pause)" = false ]; }
row_is() { [ "$(screen | sed -n "$1p" | sed 's/ *$//')" = "$2" ]; }

wait_for 15 "mpv to load the video" loaded
"$probe" "$work/mpv.sock" seek 12.5 >/dev/null || fail "mpv did not seek"
wait_for 5 "mpv at 12.5 s" pos_in 12.5 12.55

start_zemra "echo EXIT=\$? > '$work/exit'"
tm send-keys -t e2e F3
wait_for 5 "the editor's prompt" screen_has "Append  Insert  Edit  Block"

# F4 in the in point, ENTER takes it; the out point typed (automatic hour: frames, seconds, minutes).
tm send-keys -t e2e a
wait_for 5 "the time code prompt" screen_has "TIME CODE:"
tm send-keys -t e2e F4
wait_for 5 "the in point from the player" row_is 2 "    00:00:12:15"
wait_for 5 "the player's position on the menu bar" screen_has "player ║ 00:00:12:15"
tm send-keys -t e2e Enter
tm send-keys -t e2e 0 0 1 4 0 0
wait_for 5 "the description prompt" screen_has "DESCRIPTION:"
tm send-keys -t e2e -l "From the player"
tm send-keys -t e2e Enter
wait_for 5 "the scene's first row" row_is 2 "  1 00:00:12:15   From the player"
row_is 3 "    00:00:14:00   -00:00:01:15-    V A1 A2" || fail "the scene's second row"

# Somewhere else first, then F4 on the scene: mpv plays it from 12.5 s and stops at 14 s.
tm send-keys -t e2e Escape
wait_for 5 "the editor again" screen_has "Append  Insert  Edit  Block"
"$probe" "$work/mpv.sock" seek 3 >/dev/null || fail "mpv did not seek"
wait_for 5 "mpv at 3 s" pos_in 3 3.05
tm send-keys -t e2e F4
wait_for 5 "mpv to play the scene" is_playing
# The seek lands a moment after the play begins.
wait_for 5 "mpv in the scene" pos_in 12.5 14.05
wait_for 10 "mpv to pause at the out point" is_paused
pos_in 13.9 14.05 || fail "mpv stopped at $(get time-pos) s, not at the scene's out point"
wait_for 5 "the stop on the menu bar" screen_has "player ║ 00:00:13:"

# F9 plays on past the out point, F9 again pauses.
tm send-keys -t e2e F9
wait_for 5 "mpv to play on" is_playing
wait_for 5 "mpv past the out point" pos_in 14.1 30
wait_for 5 "the player playing on the menu bar" screen_has "player ►"
tm send-keys -t e2e F9
wait_for 5 "mpv to pause" is_paused

tm send-keys -t e2e Escape
wait_for 5 "the menu level prompt" screen_has "F3-edit    F5-set"
first_row_is "  File   Editor   Search   Utilities" || fail "the menu bar keeps the player's position"
quit_giving_up "Save NOFILE.LOG?"
echo "PASS: time codes from mpv's position, a scene played from its in to its out point, F9 plays on"
exit 0
