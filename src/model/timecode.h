// Time codes: hours, minutes, seconds and frames at 30 frames per second, their arithmetic and text.
#pragma once

#include <cstdint>
#include <string>

namespace model {

constexpr int frame_rate = 30;

struct Timecode {
    int8_t hours = 0, minutes = 0, seconds = 0, frames = 0;
    bool operator==(const Timecode&) const = default;
};
static_assert(sizeof(Timecode) == 4);

// Every field is a signed byte: sums and differences wrap as bytes do.
inline int8_t wrap_byte(int v) { return static_cast<int8_t>(v); }

// Arithmetic, field by field in signed 8-bit width.
void timecode_add(Timecode& t, const Timecode& a);
void timecode_subtract(Timecode& t, const Timecode& a);
bool timecode_compare(const Timecode& a, const Timecode& b);  // a after b

// A time code as "%02d:%02d:%02d:%02d".
std::string timecode_text(const Timecode& t);

// Wide totals of the durations: hours are not limited to 8 bits.
struct WideTimecode {
    long hours = 0;
    int minutes = 0, seconds = 0, frames = 0;
};
void wide_timecode_add(WideTimecode& t, const Timecode& a);
std::string wide_timecode_text(const WideTimecode& t);

}  // namespace model
