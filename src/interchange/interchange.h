// Logs and pick lists in the forms today's editing systems read: CSV (RFC 4180), ALE, CMX 3600
// EDL and OpenTimelineIO JSON, and the CSV and ALE read back into a log or a pick list. Every
// text written is UTF-8 (the PC character set converted); every text read becomes the PC
// character set. Pure: it opens no file and shows nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/log_format.h"
#include "model/scene.h"

namespace interchange {

// What an export reads: one log or pick list as loaded and the name it came from, a host file
// name in UTF-8 (the EDL's TITLE:, the timeline's name).
struct Source {
    std::string name;
    zemra::LogFile file;
};

struct ExportOptions {
    bool marked_only = false;  // only the marked scenes
    // A log at 24 frames as film transferred to video at 23.976 a second (ALE FPS 23.976, OTIO
    // rate 24000/1001) in place of 24.
    bool film_23976 = false;
    // CSV text cells as they stand, without the guard that keeps a spreadsheet from reading them
    // as formulas or numbers (csv_guard).
    bool csv_raw = false;
};

// A CSV text cell guarded against spreadsheets: a text a spreadsheet would read as a formula (one
// beginning with = + - @, a tab or a carriage return) or as a number, a date or a time (digits and
// . , : / % blanks and an exponent only, beginning with a digit or a point), or such a guarded text
// itself, gets a ' before it; csv_unguard takes exactly that ' away again.
std::string csv_guard(std::string_view text);
std::string_view csv_unguard(std::string_view cell);

// The tape of a scene: its reel tag in a pick list, the reel information's ID # / Code in a log.
// "ID/Code", or the one of them that is not empty, or "" when both are; in the PC character set.
std::string scene_tape(const zemra::LogFile& f, const model::SceneRecord& s);

// The PC character set (code page 437) to UTF-8; a zero byte ends nothing.
std::string pc_to_utf8(std::string_view pc);
// UTF-8 to the PC character set: a character it lacks becomes its plain form (– to -, “ to ")
// or '?', and so does a byte that is not UTF-8; replaced counts them.
struct PcText {
    std::string bytes;
    int replaced = 0;
};
PcText utf8_to_pc(std::string_view utf8);

// The exports, each one whole file.
std::string export_csv(const Source&, const ExportOptions&);
std::string export_ale(const Source&, const ExportOptions&);
std::string export_otio(const Source&, const ExportOptions&);

// The OpenTimelineIO export written as it goes, into out a piece at a time (the caller may take
// the text away between the pieces): begin, each scene of the list in its order, end; together
// the bytes of export_otio. Its memory does not grow with the list.
class OtioWriter {
public:
    // name as Source's; head gives the kind, the reel information and the rate (its scenes are
    // not read).
    OtioWriter(std::string name, const zemra::LogFile& head, const ExportOptions& o);
    void begin(std::string& out) const;
    // The scene at position (from 1) of the list; nothing when only the marked ones are written
    // and it is not.
    void scene(std::string& out, int position, const model::SceneRecord& s);
    void end(std::string& out) const;

private:
    std::string name_;
    zemra::LogFile head_;
    ExportOptions options_;
    std::string rate_;  // the clips' rate as written
    std::string scratch_;
    long clips_ = 0;
};
// The EDL: one file of up to 999 events whose record times, laid end to end from 01:00:00:00, end
// by 23:59:59:29; with split, a new file (its title numbered 2, 3, ...) wherever one of them
// would be passed, each file's record times from 01:00:00:00 again. error (files empty) when that
// is needed without split, or when one scene alone is longer than that day.
struct EdlFiles {
    std::vector<std::string> files;
    std::string error;  // empty on success
};
constexpr int edl_max_events = 999;
EdlFiles export_edl(const Source&, const ExportOptions&, bool split);

// The imports: the CSV export_csv writes, and ALE files, into a log (as_log) or a pick list.
// error (file empty) names the row or the column at fault; replaced counts the characters the PC
// character set lacks.
struct Imported {
    std::optional<zemra::LogFile> file;
    std::string error;
    int replaced = 0;
};
// The CSV's time codes are at rate (the CSV names none); the ALE's at the rate its FPS names.
// A CSV is read as export_csv writes it and as spreadsheets write it back: cells separated by ','
// or (when the header row has more of them) ';', blank rows passed over, the header's names in
// any case, with or without blanks, and their common other names (Start or Source In for In, End
// for Out, Length for Duration, Name, Clip or Comment for Description, Tape for the reel tag as
// "ID/Code"). Unless raw, each text cell has its guard (csv_guard) taken away.
Imported import_csv(std::string_view bytes, bool as_log, model::FrameRate rate = model::FrameRate::fps30,
                    bool raw = false);
Imported import_ale(std::string_view bytes, bool as_log);

}  // namespace interchange
