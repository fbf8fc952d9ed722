/*
 * Turns scenes into the values an export writes and checks rows read from a file before they
 * become a log or a pick list. Time codes are compared and added as frame counts, with the 30
 * frame rate worked out here and the other rates left to the model's functions. An import goes
 * through rows_to_file, which parses the cells of a row, completes its in point, out point and
 * duration, and converts its text to the PC character set. The first bad row ends the import with
 * a message that names the row, and the file is handed over when all rows have passed.
 */
#include "interchange/rows.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "formats/fields.h"

namespace interchange {

// The slash is written when both parts are there; with one part missing the other stands alone,
// and with both missing the result is empty.
std::string scene_tape(const zemra::LogFile& f, const model::SceneRecord& s) {
    const detail::Tape t = detail::tape_of(f, s);
    if (t.id.empty()) return t.code;
    if (t.code.empty()) return t.id;
    return t.id + "/" + t.code;
}

namespace detail {

// Positions count the whole list, so a marked-only export keeps the gaps: scenes 2 and 5 stay 2
// and 5. The pointers lead into f.scenes, so f must outlive the result and its list must not
// change meanwhile.
std::vector<Numbered> exported_scenes(const zemra::LogFile& f, const ExportOptions& o) {
    std::vector<Numbered> out;
    out.reserve(f.scenes.size());
    for (size_t i = 0; i < f.scenes.size(); ++i) {
        const model::SceneRecord& s = f.scenes[i];
        if (o.marked_only && !(s.scene_flags & model::flag_marked)) continue;
        out.push_back({static_cast<int>(i) + 1, &s});
    }
    return out;
}

// In a log the tape comes from the reel information whatever the scene's own tag holds; the tag
// counts in a pick list.
Tape tape_of(const zemra::LogFile& f, const model::SceneRecord& s) {
    if (f.is_log)
        return {zemra::field_string(f.reel.id_number, sizeof f.reel.id_number),
                zemra::field_string(f.reel.code, sizeof f.reel.code)};
    return {zemra::field_string(s.reel_id, sizeof s.reel_id), zemra::field_string(s.reel_code, sizeof s.reel_code)};
}

// At 30 frames a second no label is skipped, so plain arithmetic will do: 01:00:10:15 is 3610 * 30
// + 15 = 108315 frames.
long frames_of(const model::Timecode& t, model::FrameRate rate) {
    if (rate != model::FrameRate::fps30) return model::timecode_frames(t, rate);
    return ((static_cast<long>(t.hours) * 60 + t.minutes) * 60 + t.seconds) * model::frame_rate + t.frames;
}

namespace {

// Needs v from 0 to 99; a larger value would give a first character that is no digit.
void append_two(std::string& out, long v) {
    out += static_cast<char>('0' + v / 10);
    out += static_cast<char>('0' + v % 10);
}

}  // namespace

void append_label(std::string& out, long frames, model::FrameRate rate) {
    if (frames < 0) frames = 0;
    if (rate != model::FrameRate::fps30) {
        // Whole hours are taken off before the conversion, so it gets less than an hour of frames
        // and the hours can grow past two digits.
        const long per_hour = model::frames_per_hour(rate), hours = frames / per_hour;
        const model::Timecode t = model::timecode_of_frames(frames - hours * per_hour, rate);
        if (hours < 100) {
            append_two(out, hours);
        } else {
            out += std::to_string(hours);
        }
        out += ':';
        append_two(out, t.minutes);
        out += ':';
        append_two(out, t.seconds);
        out += model::frames_separator(rate);
        append_two(out, t.frames);
        return;
    }
    // For example 108315 frames are 3610 seconds: hour 1, minute 60 % 60 = 0, second 10 and frame
    // 15, written as 01:00:10:15.
    const long fps = model::frame_rate, h = frames / fps / 3600;
    if (h < 100) {
        append_two(out, h);
    } else {
        out += std::to_string(h);
    }
    out += ':';
    append_two(out, frames / fps / 60 % 60);
    out += ':';
    append_two(out, frames / fps % 60);
    out += ':';
    append_two(out, frames % fps);
}

std::string label_of_frames(long frames, model::FrameRate rate) {
    std::string s;
    append_label(s, frames, rate);
    return s;
}

void append_timecode(std::string& out, const model::Timecode& t, model::FrameRate rate) {
    // A time code no label can hold is passed to timecode_text, because append_two can't write
    // negative fields or fields above 99.
    if (!timecode_valid(t, rate)) {
        out += model::timecode_text(t, rate);
        return;
    }
    append_two(out, t.hours);
    out += ':';
    append_two(out, t.minutes);
    out += ':';
    append_two(out, t.seconds);
    out += model::frames_separator(rate);
    append_two(out, t.frames);
}

// The sum is made in frames, not field by field, so carries and labels skipped in drop-frame are
// taken care of. In at 00:00:10:00 for 00:00:05:00 gives 300 + 150 = 450 at 30 frames a second.
long end_frames(const model::SceneRecord& s, model::FrameRate rate) {
    return frames_of(s.in_point, rate) + frames_of(s.duration, rate);
}

std::optional<model::Timecode> parse_timecode(std::string_view text, model::FrameRate rate) {
    text = trim(text);
    // The exact length makes the fixed positions below safe to read: the fields start at 0, 3, 6
    // and 9, with the separators at 2, 5 and 8.
    if (text.size() != 11) return std::nullopt;
    int v[4];
    for (int k = 0; k < 4; ++k) {
        const char a = text[k * 3], b = text[k * 3 + 1];
        if (!std::isdigit(static_cast<unsigned char>(a)) || !std::isdigit(static_cast<unsigned char>(b)))
            return std::nullopt;
        const bool drop_mark = k == 2 && model::is_drop_frame(rate) && text[k * 3 + 2] == ';';
        // The test of k comes first because the last field has no separator, and text[11] would
        // lie past the end.
        if (k < 3 && text[k * 3 + 2] != ':' && !drop_mark) return std::nullopt;
        v[k] = (a - '0') * 10 + (b - '0');
    }
    const model::Timecode t{static_cast<int8_t>(v[0]), static_cast<int8_t>(v[1]), static_cast<int8_t>(v[2]),
                            static_cast<int8_t>(v[3])};
    // Two digits can still be out of range, such as minute 75, or name a label that drop-frame
    // skips.
    if (!timecode_valid(t, rate)) return std::nullopt;
    return t;
}

bool timecode_valid(const model::Timecode& t, model::FrameRate rate) {
    return t.hours >= 0 && t.hours <= 99 && model::timecode_label_exists(t, rate);
}

// The caller keeps frames within the range the header gives, as the fields are narrowed to int8_t
// without a test. rows_to_file compares the end with the last label before it calls this.
model::Timecode timecode_of_frames(long frames, model::FrameRate rate) {
    if (rate != model::FrameRate::fps30) return model::timecode_of_frames(frames, rate);
    const long fps = model::frame_rate;
    return {static_cast<int8_t>(frames / fps / 3600), static_cast<int8_t>(frames / fps / 60 % 60),
            static_cast<int8_t>(frames / fps % 60), static_cast<int8_t>(frames % fps)};
}

std::string tracks_word(uint8_t flags) {
    std::string w;
    if (flags & model::flag_video) w += "V";
    if (flags & model::flag_audio1) w += "A1";
    if (flags & model::flag_audio2) w += "A2";
    return w;
}

// V may come first, then the audio tracks in rising order. "v a1 a3" gives video and audio 1,
// while "A2A1" and "A1V" are refused. An empty text is valid and means no tracks.
std::optional<uint8_t> parse_tracks(std::string_view text) {
    std::string w;
    for (const char c : text)
        if (c != ' ') w += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    uint8_t flags = 0;
    size_t i = 0;
    if (i < w.size() && w[i] == 'V') flags |= model::flag_video, ++i;
    int last = 0;
    while (i + 1 < w.size() && w[i] == 'A' && w[i + 1] >= '1' && w[i + 1] <= '8') {
        const int n = w[i + 1] - '0';
        // The number must rise, which refuses both a repeated track and a wrong order.
        if (n <= last) return std::nullopt;
        last = n;
        if (n == 1) flags |= model::flag_audio1;
        if (n == 2) flags |= model::flag_audio2;
        i += 2;
    }
    // Whatever the loop could not take, such as a lone A or a V after the audio tracks, makes the
    // whole word invalid.
    if (i != w.size()) return std::nullopt;
    return flags;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Blanks are trimmed from a but not from b, so the text read from a file goes first and the fixed
// name second.
bool same_name(std::string_view a, std::string_view b) {
    a = trim(a);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

CellText cell_pc(std::string_view utf8) {
    PcText t = utf8_to_pc(utf8);
    return {std::move(t.bytes), t.replaced};
}

std::string quoted(std::string_view s) {
    constexpr size_t most = 40;
    size_t n = s.size();
    // s[n] is the first byte left out. When it continues a character, the cut moves back to that
    // character's first byte: with a two-byte character at 39 and 40, 39 bytes are kept.
    if (n > most) {
        n = most;
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;  // not inside a character
    }
    std::string q = "\"";
    for (const char c : s.substr(0, n)) q += static_cast<unsigned char>(c) < 32 ? ' ' : c;
    if (n < s.size()) q += "...";
    return q + "\"";
}

namespace {

// An empty cell counts as not marked. A word on neither list gives nothing, so that the caller can
// report it instead of guessing.
std::optional<bool> parse_mark(std::string_view text) {
    text = trim(text);
    for (const char* yes : {"yes", "y", "1", "true", "x", "*", "marked"})
        if (same_name(text, yes)) return true;
    for (const char* no : {"no", "n", "0", "false", ""})
        if (same_name(text, no)) return false;
    return std::nullopt;
}

std::string at(const char* what, int row) { return std::string(what) + " " + std::to_string(row) + ": "; }

}  // namespace

Imported rows_to_file(const std::vector<RowCells>& rows, bool as_log, const CellNames& names, model::FrameRate rate) {
    const char* what = names.row;
    const std::string in_name = names.in, out_name = names.out, duration_name = names.duration;
    Imported result;
    // Checked before any row is read; rows[max_scenes] is the first row too many and the one the
    // message names.
    if (rows.size() > static_cast<size_t>(model::max_scenes)) {
        result.error = at(what, rows[model::max_scenes].row) + "more than " + std::to_string(model::max_scenes) +
                       " scenes, the most a list holds";
        return result;
    }
    zemra::LogFile f;
    f.is_log = as_log;
    f.rate = rate;
    f.scenes.reserve(rows.size());
    int replaced = 0;
    std::optional<Tape> log_tape;
    int log_tape_row = 0;
    for (const RowCells& c : rows) {
        // result.file is not set until the end, so a failed import carries its error without the
        // scenes read so far.
        const auto fail = [&](const std::string& m) {
            result.error = at(what, c.row) + m;
            return result;
        };
        model::SceneRecord r;
        const auto in = parse_timecode(c.in, rate);
        if (!in) return fail(in_name + " " + quoted(c.in) + " is not a time code HH:MM:SS:FF");
        r.in_point = *in;
        std::optional<model::Timecode> out, duration;
        if (c.has_out && !trim(c.out).empty()) {
            out = parse_timecode(c.out, rate);
            if (!out) return fail(out_name + " " + quoted(c.out) + " is not a time code HH:MM:SS:FF");
        }
        if (c.has_duration && !trim(c.duration).empty()) {
            duration = parse_timecode(c.duration, rate);
            if (!duration) return fail(duration_name + " " + quoted(c.duration) + " is not a time code HH:MM:SS:FF");
        }
        // One of the two is enough, since the other follows from it and the in point.
        if (!out && !duration) return fail("neither " + out_name + " nor " + duration_name + " is given");
        if (out) {
            r.out_point = *out;
            // Fills r.duration from the two points. A duration cell given as well is then checked
            // against it, so a row that contradicts itself is refused.
            if (!model::duration_from_points(r, rate))
                return fail(out_name + " " + quoted(c.out) + " lies before " + in_name);
            if (duration && !(*duration == r.duration))
                return fail(duration_name + " " + quoted(c.duration) + " is not " + out_name + " - " + in_name + " (" +
                            model::timecode_text(r.duration, rate) + ")");
        } else {
            r.duration = *duration;
            const long end = frames_of(r.in_point, rate) + frames_of(r.duration, rate);
            // The highest label of the rate. At 30 it is frame 10799999, so in 99:59:59:00 with a
            // duration of one second ends at 10800000 and is refused.
            const model::Timecode last{99, 59, 59, static_cast<int8_t>(model::frames_per_second(rate) - 1)};
            if (end > frames_of(last, rate))
                return fail(in_name + " + " + duration_name + " runs past " + model::timecode_text(last, rate));
            r.out_point = detail::timecode_of_frames(end, rate);
        }

        uint8_t flags = model::default_record_mode;
        // A tracks cell replaces the default record mode as a whole, so an empty one leaves the
        // scene without tracks. The mark is added after this, or the assignment would wipe it out.
        if (c.has_tracks) {
            const auto t = parse_tracks(c.tracks);
            if (!t) return fail("Tracks " + quoted(c.tracks) + " is not V, A1 and A2 (such as VA1A2)");
            flags = *t;
        }
        if (c.has_marked) {
            const auto m = parse_mark(c.marked);
            if (!m) return fail("Marked " + quoted(c.marked) + " is not Yes or No");
            if (*m) flags |= model::flag_marked;
        }
        r.scene_flags = flags;

        CellText d = cell_pc(c.description);
        // Measured after the conversion, as a replacement can lengthen the text. A description may
        // fill its field to the last byte, without a closing zero.
        if (d.bytes.size() > sizeof r.description)
            return fail("the description is longer than " + std::to_string(sizeof r.description) + " characters");
        if (d.bytes.find('\0') != std::string::npos) return fail("the description holds a zero character");
        std::memcpy(r.description, d.bytes.data(), d.bytes.size());
        replaced += d.replaced;

        CellText id = cell_pc(c.reel_id), code = cell_pc(c.reel_code);
        // Unlike the description, a reel ID or Code must leave one byte of its field free, hence
        // >= here.
        if (id.bytes.size() >= sizeof r.reel_id)
            return fail(std::string(names.reel_id) + " " + quoted(c.reel_id) + " is longer than " +
                        std::to_string(sizeof r.reel_id - 1) + " characters");
        if (code.bytes.size() >= sizeof r.reel_code)
            return fail(std::string(names.reel_code) + " " + quoted(c.reel_code) + " is longer than " +
                        std::to_string(sizeof r.reel_code - 1) + " characters");
        replaced += id.replaced + code.replaced;
        if (as_log) {
            Tape t{id.bytes, code.bytes};
            // The first row sets the tape of the log and the later ones must match it byte for
            // byte, letter case included. A row with empty tape cells after a filled one is
            // refused too.
            if (!log_tape) {
                log_tape = t, log_tape_row = c.row;
            } else if (log_tape->id != t.id || log_tape->code != t.code) {
                // The tape is turned back into UTF-8 before quoted cuts it, because quoted looks
                // for character bounds in UTF-8.
                return fail("the tape " + quoted(pc_to_utf8(t.id + "/" + t.code)) + " is not the tape " +
                            quoted(pc_to_utf8(log_tape->id + "/" + log_tape->code)) + " of " + what + " " +
                            std::to_string(log_tape_row) + ": a log holds one tape (import it as a pick list)");
            }
        } else {
            zemra::field_put(r.reel_id, id.bytes);
            zemra::field_put(r.reel_code, code.bytes);
        }
        f.scenes.push_back(r);
    }
    // Without rows there is no tape, and the reel information keeps its initial state.
    if (as_log && log_tape) {
        zemra::field_put(f.reel.id_number, log_tape->id);
        zemra::field_put(f.reel.code, log_tape->code);
    }
    result.file = std::move(f);
    result.replaced = replaced;
    return result;
}

}  // namespace detail
}  // namespace interchange
