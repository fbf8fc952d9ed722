// What the exports and imports of the interchange library share: the scenes an export takes, the
// time codes as labels and frame counts, the tracks of a record mode, and the checks of a row
// read back. Inside the library only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/log_format.h"
#include "interchange/interchange.h"
#include "model/scene.h"

namespace interchange::detail {

// A scene an export writes and its position in the list, counted from 1.
struct Numbered {
    int position;
    const model::SceneRecord* scene;
};
std::vector<Numbered> exported_scenes(const zemra::LogFile& f, const ExportOptions& o);

// The reel ID and Code of a scene: its tag in a pick list, the reel information's in a log.
struct Tape {
    std::string id, code;  // in the PC character set
};
Tape tape_of(const zemra::LogFile& f, const model::SceneRecord& s);

// pc_to_utf8 of pc at the end of out.
void append_pc_utf8(std::string& out, std::string_view pc);

// A time code as a count of frames at the log's rate (30 a second unless told), and back as the
// label HH:MM:SS:FF, HH:MM:SS;FF in drop-frame (a count below zero as 00:00:00:00; hours beyond
// 99 with all their digits).
long frames_of(const model::Timecode& t, model::FrameRate rate = model::FrameRate::fps30);
std::string label_of_frames(long frames, model::FrameRate rate = model::FrameRate::fps30);
void append_label(std::string& out, long frames, model::FrameRate rate = model::FrameRate::fps30);
// timecode_text of t at the rate at the end of out.
void append_timecode(std::string& out, const model::Timecode& t, model::FrameRate rate = model::FrameRate::fps30);
// The scene's end as an editing system counts it: in point + duration, one frame past the last.
long end_frames(const model::SceneRecord& s, model::FrameRate rate = model::FrameRate::fps30);

// "HH:MM:SS:FF" with two digits each, minutes and seconds below 60, frames below the rate's (in
// drop-frame ';' or ':' before the frames, and only a label drop-frame has); nothing for any
// other text.
std::optional<model::Timecode> parse_timecode(std::string_view text, model::FrameRate rate = model::FrameRate::fps30);
// A time code whose fields are what a label of the rate can hold (hours 0-99).
bool timecode_valid(const model::Timecode& t, model::FrameRate rate = model::FrameRate::fps30);
// The time code that is frames from 00:00:00:00 (frames 0 to 99:59:59:29 at 30).
model::Timecode timecode_of_frames(long frames, model::FrameRate rate = model::FrameRate::fps30);

// The tracks of a record mode as one word: V, A1, A2 in this order, no blank (VA1A2; "" for none).
std::string tracks_word(uint8_t flags);
// The record mode bits of such a word, blanks and letter case ignored, tracks past A2 (A3 to A8)
// dropped; nothing for any other text.
std::optional<uint8_t> parse_tracks(std::string_view text);

// Text without blanks at either end.
std::string_view trim(std::string_view s);
bool same_name(std::string_view a, std::string_view b);  // letter case ignored

// The PC text of a cell read into a field of n bytes (a scene's description may fill all 58): false
// when it is longer.
struct CellText {
    std::string bytes;
    int replaced = 0;
};
CellText cell_pc(std::string_view utf8);

// Scene rows read from a file, before they become a log or a pick list.
struct RowCells {
    int row = 0;  // the row or line named in messages
    std::string in, out, duration, description, tracks, reel_id, reel_code, marked;
    bool has_out = false, has_duration = false, has_tracks = false, has_marked = false;
};
// The names of the cells in messages: the row or line, then the columns.
struct CellNames {
    const char* row;
    const char* in;
    const char* out;
    const char* duration;
    const char* reel_id;
    const char* reel_code;
};
// The rows as a log (the tapes of all rows one, into the reel information) or a pick list (each
// scene its tape as its tag).
Imported rows_to_file(const std::vector<RowCells>& rows, bool as_log, const CellNames& names,
                      model::FrameRate rate = model::FrameRate::fps30);

// Messages: text quoted for a message of one line (control characters as blanks, cut after 40
// bytes).
std::string quoted(std::string_view s);

}  // namespace interchange::detail
