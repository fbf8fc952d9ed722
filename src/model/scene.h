// Scene records and the scene list: the record of one scene (the 83 bytes files hold, its colour
// byte written from the flags when saved), its flag bits and record mode, the attribute a scene is
// shown in, and the list of up to 500 scenes with its window.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "model/timecode.h"

namespace model {

constexpr int max_scenes = 500;
// Scenes shown at once in the list window (two rows each).
constexpr int list_rows = 11;

// scene_flags bits
constexpr uint8_t flag_marked = 0x01;
constexpr uint8_t flag_in_block = 0x02;
constexpr uint8_t flag_video = 0x04;
constexpr uint8_t flag_audio1 = 0x08;
constexpr uint8_t flag_audio2 = 0x10;
constexpr uint8_t record_mode_bits = flag_video | flag_audio1 | flag_audio2;
constexpr uint8_t default_record_mode = record_mode_bits;

#pragma pack(push, 1)
struct SceneRecord {
    Timecode in_point;
    Timecode out_point;
    Timecode duration;
    uint8_t scene_flags = 0;
    // The attribute byte files keep at offset 13. The program never draws with it: a save writes
    // it from the flags and the colours (scene_colour), a load keeps what the file held.
    uint8_t file_colour = 0;
    char description[58] = {};
    char reel_id[4] = {};
    char reel_code[7] = {};
};
#pragma pack(pop)
static_assert(sizeof(SceneRecord) == 83);
static_assert(offsetof(SceneRecord, scene_flags) == 12);
static_assert(offsetof(SceneRecord, file_colour) == 13);
static_assert(offsetof(SceneRecord, description) == 14);
static_assert(offsetof(SceneRecord, reel_id) == 72);
static_assert(offsetof(SceneRecord, reel_code) == 76);

// A run of scene indexes, first to end - 1; empty when end <= first.
struct SceneRange {
    int first = 0;
    int end = 0;
    bool holds(int i) const { return i >= first && i < end; }
    bool empty() const { return end <= first; }
    bool operator==(const SceneRange&) const = default;
};

// The attributes of the three ways a scene is shown: normal, marked, and selected (the scenes of
// a block being chosen or worked on, the scene being trimmed).
struct SceneColours {
    uint8_t normal = 0;
    uint8_t marked = 0;
    uint8_t selection = 0;
};

// The attribute of a scene: selection when selected, else marked or normal by its mark. The list
// window draws a scene in it, and a save writes it as the record's file_colour byte.
constexpr uint8_t scene_colour(uint8_t scene_flags, const SceneColours& c, bool selected) {
    if (selected) return c.selection;
    return (scene_flags & flag_marked) ? c.marked : c.normal;
}

// What a move of the cursor did to the window, so that the list window draws only what changed:
// nothing (the cursor moved inside the window, or not at all), one scene scrolled in at the top
// (the window went back by one) or at the bottom (on by one), or a window from a new top.
enum class WindowChange { none, back_one, on_one, moved };

// Up to max_scenes scenes and the window on them: top() is the index of the scene on the window's
// first row, cursor_row() the row (1 to list_rows) the cursor stands on. Every operation keeps
// these true:
//   0 <= count() <= max_scenes;
//   0 <= top() <= max(0, count() - list_rows);
//   1 <= cursor_row() <= list_rows;
//   on a list that is not empty the cursor stands on a scene (cursor_scene() < count()), or,
//   while a scene is being appended, on the slot after the last (see open_slot).
class SceneList {
public:
    std::array<SceneRecord, max_scenes> scenes{};

    int count() const { return count_; }
    bool full() const { return count_ >= max_scenes; }
    bool empty() const { return count_ == 0; }
    int top() const { return top_; }
    int cursor_row() const { return cursor_row_; }
    // The index of the scene under the cursor (count() on the open slot and on an empty list).
    int cursor_scene() const { return top_ + cursor_row_ - 1; }

    // The list holds the first n scenes of its array (n held to 0..max_scenes); the window stays
    // where it is as far as the list still reaches (window_fit).
    void set_count(int n);
    // The first n scenes, as a load or a search leaves them: the window at the first scene, the
    // cursor on its first row.
    void reset(int n);
    // No scene, the window at the top.
    void clear() { reset(0); }
    // r after the last scene; false, with nothing changed, when the list is full. The window
    // stays; when it stood on the open slot, the cursor now stands on the new scene.
    bool append(const SceneRecord& r);
    // r before scene i (0 to count()); false, with nothing changed, when the list is full or i
    // lies outside it. The window stays.
    bool insert(int i, const SceneRecord& r);
    // The window brought back inside the list after scenes went: the top at most count() -
    // list_rows and not below 0, and the cursor on a scene (on the last when it stood past it, on
    // row 1 when the list is empty).
    void window_fit();
    // The window brought onto scene c: a scene above the window comes to its first row, one
    // below it to its first row too where the list goes on far enough (else the window shows the
    // last scenes), one in view keeps the window. True when the window moved.
    bool bring(int c);
    // The window from scene top with the cursor on row, both held inside the list.
    void place(int top, int row);
    // The cursor on the row after the last scene, where a new scene is typed: row count() + 1
    // of the window at the top while the list is shorter than the window, else the last row of
    // the window, whose top is then count() - list_rows + 1. False, with nothing changed, when the
    // list is full.
    bool open_slot();

    // The editor's moves. Home: the first scene on row 1. Up and Down: one scene, scrolling by one
    // at the window's edge. PgUp and PgDn: to the window's first or last row, from there ten
    // scenes at a time. End: the last scene, on the last row of a full window.
    WindowChange home();
    WindowChange up();
    WindowChange page_up();
    WindowChange end();
    WindowChange down();
    WindowChange page_down();

private:
    int16_t count_ = 0;
    int16_t top_ = 0;
    int16_t cursor_row_ = 1;
};

// The third time code of a scene from the other two; false when the pair is impossible.
// At 30 frames field by field as the scene's time codes are kept; at 25 and 24 the same way at
// their frame counts; in drop-frame on frame counts, failing where the field-wise rules fail (an
// out point before the in point, an in point before 00:00:00;00).
bool duration_from_points(SceneRecord& r, FrameRate rate = FrameRate::fps30);
bool out_from_duration(SceneRecord& r, FrameRate rate = FrameRate::fps30);
bool in_from_duration(SceneRecord& r, FrameRate rate = FrameRate::fps30);

// A scene's description: its text up to the first zero, or all 58 bytes of the field when no zero
// ends it (a file may hold such a record).
inline std::string_view description_text(const SceneRecord& r) {
    return {r.description, strnlen(r.description, sizeof r.description)};
}

// The 7-character record mode text of a scene_flags byte.
std::string record_mode_text(uint8_t flags);

}  // namespace model
