// Logging from a video player (the host's player link): F4 in a point field takes the player's
// position as the time code, F4 in the scene list plays the scene under the cursor from its in
// point to its out point, F9 plays or pauses. Without a player every one of these does nothing.
// While the scene list editor runs, the right end of the menu bar (columns 61-80 of row 1, blank
// otherwise) shows the player's state and position whenever the link is live.
#pragma once

#include <optional>

#include <vector>

#include "model/scene.h"
#include "scenes/editor.h"
#include "state/state.h"

namespace zemra {

// Whether a player is set: only then do F4 and F9 act.
bool player_set(const Zemra& z);

// The frame the player shows as a time code of the log: the media's own start time code when it
// has one, else player_start, plus the media's frame. The frame is the position rounded to the
// nearest frame start at the media's rate (the player reports the frame's start time rounded).
// 29.97 media in a 30 list (23.976 in 24) counts frame for frame; media at another rate than the
// list's goes by real time, after one message. Nothing, after a message, when the player can
// not give it.
std::optional<model::Timecode> player_timecode(Zemra& z);
// The player's frames a second at a list's rate: 30, 25, 24, and 30000/1001 in drop-frame.
double player_frames_per_second(model::FrameRate r);
// The media frame shown at a position (seconds) at the media's rate.
long long player_media_frame(double seconds, double fps);

// Where a cue plays in the media: from the scene's first frame, to a stop half a frame before its
// out point, so the player holds the scene's last frame. from < 0: the scene starts before the
// media. Nothing, after a message, when the media's start is unknown.
struct PlayerSpan {
    double from, to;
};
std::optional<PlayerSpan> player_span_of(Zemra& z, const model::SceneRecord& s);

// F4 in a point field: t := the player's time code. False (t unchanged) when it failed.
bool player_fill(Zemra& z, model::Timecode& t);
// F4 in the trim amount: the amount that moves `point` onto the player's time code; the trim
// direction turns when the player stands on the other side. False when it failed.
bool player_trim_fill(Zemra& z, const model::Timecode& point, model::Timecode& amount);
// F4 in the duration after the in point: the duration from `in` to the player's time code.
// False (d unchanged) when it failed or the player stands before `in`.
bool player_duration_fill(Zemra& z, const model::Timecode& in, model::Timecode& d);
// F4 in the scene list: plays the scene from its in point and pauses at its out point.
void player_cue(Zemra& z, const model::SceneRecord& s);
// F9: plays or pauses.
void player_play_pause(Zemra& z);

// The scene list editor's keys for the player, after its own (editor_bindings): F4 cue, F9 play
// or pause, [ a new scene at the frame shown (closing an open last scene there), ] the last
// scene's out point and its description, L play, K pause, comma and period a frame back and
// forward, J or Left a second back, Right a second forward. Without a player they do nothing.
const std::vector<EditorBinding>& player_editor_bindings();

// The right end of the menu bar: the player's state and position when the link is live, the
// menu bar's blanks otherwise. Draws only over the menu bar or its own text, never over a box.
void player_indicator_draw(Zemra& z);

// While it lives (the scene list editor), the indicator is drawn when a key is awaited and again
// whenever the player reports a change; at its end the menu bar's blanks come back.
class PlayerWatch {
public:
    explicit PlayerWatch(Zemra& z);
    ~PlayerWatch();
    PlayerWatch(const PlayerWatch&) = delete;
    PlayerWatch& operator=(const PlayerWatch&) = delete;

private:
    Zemra& z_;
    bool active_ = false;
};

}  // namespace zemra
