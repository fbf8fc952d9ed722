// The main program's flag word and entry mode.
#pragma once

#include <cstdint>

namespace model {

// ProgramFlags bits
enum ProgramFlag : uint16_t {
    pf_modified = 1,
    pf_is_log = 2,
    pf_auto_hour = 4,
    pf_sound_off = 8,
    pf_marked_only = 16,
    pf_search_ask = 32,
    pf_search_case = 64,
    pf_search_words = 128,
    pf_auto_tag = 256,
};

// EntryMode bits: which time codes are typed, and the trim direction.
enum EntryModeBit : uint16_t {
    enter_in = 1,
    enter_out = 2,
    enter_duration = 4,
    trim_add = 8,
};
constexpr uint16_t entry_mode_points = enter_in | enter_out | enter_duration;
constexpr uint16_t entry_mode_at_start = enter_in | enter_out | trim_add;  // 11

}  // namespace model
