// Entering scenes: append, insert, edit, trim, record modes, the time-code field editor,
// and the totals of the Calc duration command.
#pragma once

#include <cstdint>
#include <optional>

#include "state/state.h"

namespace zemra {

void scene_append(Zemra& z);
void scene_insert(Zemra& z, int top);
void scene_edit(Zemra& z, int index);
void scene_trim(Zemra& z, int index);
// Enters the scene at index into entry_record; prefs says whether automatic hour and tag act
// (the edit of a scene passes none). False on ESC.
bool scene_entry(Zemra& z, int index, model::Preferences prefs);
// True when the time code was accepted with ENTER, false on ESC. row_out: the out row (2r + 1)
// instead of the in row (2r).
bool point_entry(Zemra& z, model::Timecode& t, model::Timecode& tag, bool row_out, model::Preferences prefs);
// in: the in point typed before the duration, from which F4 measures to the player's time code.
bool duration_entry(Zemra& z, model::Timecode& d, const model::Timecode* in = nullptr);
// How the time-code field editor ended.
enum class TimecodeEnd : uint8_t {
    accepted,  // ENTER, or the part that completes the entry
    escape,    // ESC
    tag,       // F2: the caller offers the tag
    player,    // F4 with a video player set: the caller offers the player's time code
};
// F1 shows the help of the place given, and the part stays open.
TimecodeEnd timecode_edit(Zemra& z, model::Timecode& t, model::Preferences prefs, int x, int y,
                          screen::HelpPlace help = screen::HelpPlace::none);
void entry_record_prepare(Zemra& z);
int new_scene_row(Zemra& z, int n);
// point: the point being trimmed, which F4 moves onto the player's time code.
bool trim_amount_entry(Zemra& z, model::Timecode& a, const model::Timecode* point = nullptr);
// The byte with its record-mode bits as chosen; nothing when cancelled.
std::optional<uint8_t> record_mode_choose(Zemra& z, uint8_t b);
bool record_mode_set_range(Zemra& z, int first, int end);
bool hour_set_range(Zemra& z, int first, int end);
// Asks the hour 0 to 99; true with hour set when a valid hour was accepted.
bool timecode_hour_ask(Zemra& z, int& hour);
void entry_mode_next(Zemra& z);
void trim_sign_toggle(Zemra& z);
void durations_total(Zemra& z, int first, int end);

}  // namespace zemra
