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

// The player's position as a time code of the log: the media's own start time code when it has
// one, else player_start, plus the position, in frames at the log's rate rounded down. Nothing,
// after a message, when the player can not give it.
std::optional<model::Timecode> player_timecode(Zemra& z);
// The player's frames a second at a list's rate: 30, 25, 24, and 30000/1001 in drop-frame.
double player_frames_per_second(model::FrameRate r);
// The position in frames at the rate, without the start, rounded down.
int player_frames_of(double seconds, model::FrameRate r = model::FrameRate::fps30);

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

// The scene list editor's keys for the player, after its own (editor_bindings): F4 and F9.
// Without a player they do nothing, as before.
const std::vector<EditorBinding>& player_editor_bindings();

// The right end of the menu bar: the player's state and position when the link is live, the
// menu bar's blanks otherwise. Draws only over the menu bar or its own text, never over a box.
void player_indicator_draw(Zemra& z);

// While it lives (the scene list editor), the indicator is kept current whenever a key is
// awaited; at its end the menu bar's blanks come back.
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
