// Time codes: hours, minutes, seconds and frames, their arithmetic and text. A log runs at one
// FrameRate; the functions without a rate are the 30-frame ones every log had at first.
#pragma once

#include <cstdint>
#include <optional>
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

// The frame rate of a log, as byte 5 of a file's header keeps it.
enum class FrameRate : uint8_t { fps30 = 0, fps25 = 1, fps24 = 2, fps2997df = 3 };
constexpr FrameRate frame_rate_last = FrameRate::fps2997df;
// The rate of a header byte; nothing for a value no rate has.
std::optional<FrameRate> frame_rate_of_byte(uint8_t b);
// Frames per labelled second: 30, 25, 24, and 30 for drop-frame (whose labels count 30 a second).
int frames_per_second(FrameRate r);
// Drop-frame labels skip frames 0 and 1 of each minute except every tenth minute.
bool is_drop_frame(FrameRate r);
// The frames of one hour: 3600 seconds of the rate's frames, 107892 in drop-frame.
long frames_per_hour(FrameRate r);
// The rate's short name: "30", "25", "24", "29.97 DF".
const char* frame_rate_name(FrameRate r);
// The rate's one word, as the frame helper is asked for a frame: "30", "25", "24", "df".
const char* frame_rate_word(FrameRate r);

// The frame count of a label, from 00:00:00:00 (hours may be negative or above 23).
long timecode_frames(const Timecode& t, FrameRate r);
// The label of a frame count (negative counts give negative hours, as subtraction does).
Timecode timecode_of_frames(long frames, FrameRate r);
// Whether a label's minutes, seconds and frames are within the rate's limits and, in drop-frame,
// not one of the skipped labels.
bool timecode_label_exists(const Timecode& t, FrameRate r);
// The label that a label skipped in drop-frame stands for: the next one that exists.
Timecode timecode_label_fixed(const Timecode& t, FrameRate r);

// The arithmetic at a rate: fps30 is exactly the 30-frame arithmetic above; 25 and 24 carry and
// borrow field by field the same way at their frame counts; drop-frame works on frame counts.
void timecode_add(Timecode& t, const Timecode& a, FrameRate r);
void timecode_subtract(Timecode& t, const Timecode& a, FrameRate r);
// A time code at a rate: drop-frame with ';' before the frames.
std::string timecode_text(const Timecode& t, FrameRate r);
// The separator before the frames: ';' in drop-frame, ':' otherwise.
char frames_separator(FrameRate r);

// The frame of a media file a label stands for: the label's frame count at the log's rate (in
// drop-frame the frames its label names) less that of the media's own start time code, which is 0
// when the media carries none. The one mapping of labels to media frames.
long media_frame_of(const Timecode& label, FrameRate r, long media_start_frames);
// A media file's start time code (its "timecode" tag: "HH:MM:SS:FF", or ';' or '.' before the
// frames) as a frame count at the log's rate; nothing when the text is no such time code.
std::optional<long> media_start_frames_of(const std::string& tag, FrameRate r);
// A media's "timecode" tag as its four numbers: "HH:MM:SS:FF" (or ";" or "." before the frames),
// minutes and seconds below 60; the frames are not checked against a rate. Nothing otherwise.
std::optional<Timecode> media_timecode_tag_read(const std::string& tag);

// Wide totals of the durations: hours are not limited to 8 bits.
struct WideTimecode {
    long hours = 0;
    int minutes = 0, seconds = 0, frames = 0;
};
void wide_timecode_add(WideTimecode& t, const Timecode& a);
std::string wide_timecode_text(const WideTimecode& t);
void wide_timecode_add(WideTimecode& t, const Timecode& a, FrameRate r);
std::string wide_timecode_text(const WideTimecode& t, FrameRate r);

}  // namespace model
