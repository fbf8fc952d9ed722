// Time codes, scene records and the scene list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace scenes {

constexpr int frame_rate = 30;
constexpr int max_scenes = 500;
constexpr int list_rows = 11;

struct Timecode {
    int8_t hours = 0, minutes = 0, seconds = 0, frames = 0;
    bool operator==(const Timecode&) const = default;
};
static_assert(sizeof(Timecode) == 4);

// scene_flags bits
constexpr uint8_t flag_marked = 0x01;
constexpr uint8_t flag_in_block = 0x02;
constexpr uint8_t flag_video = 0x04;
constexpr uint8_t flag_audio1 = 0x08;
constexpr uint8_t flag_audio2 = 0x10;
constexpr uint8_t record_mode_bits = flag_video | flag_audio1 | flag_audio2;
constexpr uint8_t default_record_mode = record_mode_bits;

// One scene: 83 bytes, the same in memory and in files.
#pragma pack(push, 1)
struct SceneRecord {
    Timecode in_point;
    Timecode out_point;
    Timecode duration;
    uint8_t scene_flags = 0;
    uint8_t display_colour = 0;
    char description[58] = {};
    char reel_id[4] = {};
    char reel_code[7] = {};
};
#pragma pack(pop)
static_assert(sizeof(SceneRecord) == 83);
static_assert(offsetof(SceneRecord, scene_flags) == 12);
static_assert(offsetof(SceneRecord, description) == 14);
static_assert(offsetof(SceneRecord, reel_id) == 72);
static_assert(offsetof(SceneRecord, reel_code) == 76);

struct SceneList {
    std::array<SceneRecord, max_scenes> scenes{};
    int16_t scene_count = 0;
    int16_t top_scene = 0;
    int16_t cursor_row = 1;
};

// ProgramFlags bits
constexpr uint16_t pf_modified = 1;
constexpr uint16_t pf_is_log = 2;
constexpr uint16_t pf_auto_hour = 4;
constexpr uint16_t pf_sound_off = 8;
constexpr uint16_t pf_marked_only = 16;
constexpr uint16_t pf_search_ask = 32;
constexpr uint16_t pf_search_case = 64;
constexpr uint16_t pf_search_words = 128;
constexpr uint16_t pf_auto_tag = 256;

// EntryMode bits
constexpr uint16_t enter_in = 1;
constexpr uint16_t enter_out = 2;
constexpr uint16_t enter_duration = 4;
constexpr uint16_t trim_add = 8;
constexpr uint16_t entry_mode_at_start = enter_in | enter_out | trim_add;  // 11

// Arithmetic, field by field in signed 8-bit width.
void timecode_add(Timecode& t, const Timecode& a);
void timecode_subtract(Timecode& t, const Timecode& a);
bool timecode_compare(const Timecode& a, const Timecode& b);  // a after b
bool duration_from_points(SceneRecord& r);
bool out_from_duration(SceneRecord& r);
bool in_from_duration(SceneRecord& r);

// A time code as "%02d:%02d:%02d:%02d".
std::string timecode_text(const Timecode& t);
// The 7-character record mode text of a scene_flags byte.
std::string record_mode_text(uint8_t flags);

// Wide totals of the durations: hours are not limited to 8 bits.
struct WideTimecode {
    long hours = 0;
    int minutes = 0, seconds = 0, frames = 0;
};
void wide_timecode_add(WideTimecode& t, const Timecode& a);
std::string wide_timecode_text(const WideTimecode& t);

}  // namespace scenes
