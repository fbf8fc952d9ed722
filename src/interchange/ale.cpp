// ALE: a Heading of settings, the Column names and the Data rows, each section after a blank
// line, the cells of a line separated by tabs (none after the last). The time codes are the log's
// 30-frame non-drop labels at 29.97 frames a second, with colons. Beside the Tape (ID/Code) the
// ID # and the Code stand in columns of their own, Reel ID and Reel Code, which an import takes
// before the Tape.
#include <string>
#include <string_view>
#include <vector>

#include "interchange/interchange.h"
#include "interchange/rows.h"

namespace interchange {

namespace {

constexpr size_t ale_name_chars = 32;

// A cell's text: tabs, line breaks and the other control characters become blanks.
void blank_controls(std::string& c) {
    // The cast matters where char is signed: the bytes of UTF-8 characters above 127 would be
    // negative there, and so be blanked as well.
    for (char& ch : c)
        if (static_cast<unsigned char>(ch) < 32) ch = ' ';
}

// The first n characters of UTF-8 text.
std::string_view first_chars(std::string_view s, size_t n) {
    // Steps over a lead byte and then its continuation bytes (10xxxxxx), so a character is not cut
    // in two: the two bytes C3 A9 count as one. Text with fewer than n characters comes back
    // whole.
    size_t i = 0, chars = 0;
    while (i < s.size() && chars < n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++chars;
    }
    return s.substr(0, i);
}

// Gives at least one cell, even for an empty line, so callers may read cells[0]. Empty cells are
// kept: a tab at the end adds an empty last cell. The views point into the line's own text.
std::vector<std::string_view> split_tabs(std::string_view line) {
    std::vector<std::string_view> cells;
    size_t start = 0;
    for (;;) {
        const size_t t = line.find('\t', start);
        cells.push_back(line.substr(start, t == std::string_view::npos ? std::string_view::npos : t - start));
        if (t == std::string_view::npos) break;
        start = t + 1;
    }
    return cells;
}

}  // namespace

// The FPS line's value for a log's rate: 29.97 for 30 frames and drop-frame (whose labels have
// ';'), 25, and 24 or 23.976 for film.
const char* ale_fps(model::FrameRate r, bool film_23976) {
    switch (r) {
        case model::FrameRate::fps25: return "25";
        case model::FrameRate::fps24: return film_23976 ? "23.976" : "24";
        case model::FrameRate::fps30:
        case model::FrameRate::fps2997df: break;
    }
    return "29.97";
}

// The rate an FPS value names; nothing for one a log can not be at. 29.97 is 30 frames here;
// drop-frame is told by its labels.
std::optional<model::FrameRate> ale_rate(std::string_view fps) {
    // The value is compared as text, not as a number, so a spelling outside these lists, such as
    // "30.000", names no rate.
    for (const char* v : {"29.97", "30", "30.00", "29.970"})
        if (fps == v) return model::FrameRate::fps30;
    for (const char* v : {"25", "25.00"})
        if (fps == v) return model::FrameRate::fps25;
    // Both film speeds give the same rate, so the difference between 24 and 23.976 is not kept on
    // import.
    for (const char* v : {"24", "24.00", "23.976", "23.98"})
        if (fps == v) return model::FrameRate::fps24;
    return std::nullopt;
}

std::string export_ale(const Source& src, const ExportOptions& o) {
    const model::FrameRate rate = src.file.rate;
    // The order of the names in the Column line is the order in which the loop below writes the
    // cells; a change to one needs the same change to the other. Rates other than 25 are all
    // written as NTSC, 24 included.
    std::string out =
        std::string("Heading\r\nFIELD_DELIM\tTABS\r\nVIDEO_FORMAT\t") +
        (rate == model::FrameRate::fps25 ? "PAL" : "NTSC") + "\r\nAUDIO_FORMAT\t48kHz\r\nFPS\t" +
        ale_fps(rate, o.film_23976) +
        "\r\n\r\n"
        "Column\r\nName\tTracks\tStart\tEnd\tDuration\tTape\tReel ID\tReel Code\tDescription\tMarked\r\n\r\nData\r\n";
    const auto scenes = detail::exported_scenes(src.file, o);
    out.reserve(out.size() + scenes.size() * 150);
    std::string description, tape;
    for (const detail::Numbered& n : scenes) {
        const model::SceneRecord& s = *n.scene;
        description.clear();
        detail::append_pc_utf8(description, model::description_text(s));
        // Done before the text is used, as a tab or line break inside it would split the cell or
        // the row.
        blank_controls(description);
        // The name is a view into description, which must stay unchanged until the name is
        // written.
        const std::string_view name = detail::trim(first_chars(description, ale_name_chars));
        if (name.empty()) {
            // A blank description still gives the row a name, made from the scene's number, such
            // as "Scene 7".
            out += "Scene " + std::to_string(n.position);
        } else {
            out += name;
        }
        // A scene with none of the record mode bits set is written with the default mode.
        const uint8_t tracks = (s.scene_flags & model::record_mode_bits) ? s.scene_flags : model::default_record_mode;
        const long in = detail::frames_of(s.in_point, rate), end = detail::end_frames(s, rate);
        out += '\t';
        out += detail::tracks_word(tracks);
        out += '\t';
        detail::append_label(out, in, rate);
        out += '\t';
        detail::append_label(out, end, rate);
        out += '\t';
        // The duration is counted in frames before it becomes a label: from frame 300 to frame 450
        // is 150 frames, five seconds at 30.
        detail::append_label(out, end - in, rate);
        out += '\t';
        tape.clear();
        detail::append_pc_utf8(tape, scene_tape(src.file, s));
        blank_controls(tape);
        out += tape;
        // The ID # and Code apart, as they are: a Tape alone can not tell "CAM/2" with no ID from
        // ID CAM and Code 2.
        const detail::Tape reel = detail::tape_of(src.file, s);
        for (const std::string* part : {&reel.id, &reel.code}) {
            out += '\t';
            tape.clear();
            detail::append_pc_utf8(tape, *part);
            blank_controls(tape);
            out += tape;
        }
        out += '\t';
        out += description;
        // The last cell closes the line itself, so no tab follows it.
        out += (s.scene_flags & model::flag_marked) ? "\tYes\r\n" : "\tNo\r\n";
    }
    return out;
}

// Reads line by line through the sections in their fixed order: Heading, Column, one line of
// names, Data. Each data line is kept as text cells, and rows_to_file makes the result from them
// at the end. The first thing out of order or not accepted ends the import with an error naming
// its line.
Imported import_ale(std::string_view bytes, bool as_log) {
    Imported bad;
    // A UTF-8 byte order mark would otherwise be part of the first word, and Heading would not be
    // recognised.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    enum class Section { before, heading, column, names_read, data };
    Section section = Section::before;
    std::vector<std::string> names;
    // Places of the columns in the names line, counted from 0; -1 is a column the file does not
    // have.
    int start = -1, end = -1, duration = -1, desc = -1, tape = -1, tracks = -1, marked = -1;
    int reel_id = -1, reel_code = -1;
    // The rate of a file with no FPS line.
    model::FrameRate rate = model::FrameRate::fps30;
    std::vector<detail::RowCells> rows;
    int line_no = 0;
    size_t i = 0;
    const auto fail = [&](const std::string& m) {
        bad.error = "line " + std::to_string(line_no) + ": " + m;
        return bad;
    };
    while (i < bytes.size()) {
        size_t e = i;
        while (e < bytes.size() && bytes[e] != '\r' && bytes[e] != '\n') ++e;
        const std::string_view line = bytes.substr(i, e - i);
        i = e;
        if (i < bytes.size() && bytes[i] == '\r') ++i;
        if (i < bytes.size() && bytes[i] == '\n' && (i == e || bytes[i - 1] == '\r')) ++i;
        // Blank lines are counted before they are skipped, so the number in an error is the line's
        // place in the file.
        ++line_no;
        const std::string_view word = detail::trim(line);
        if (word.empty()) continue;
        // Among the data rows a line of just "Column" or "Data" is still taken as a section word,
        // and fails below as out of order. "Heading" alone is a row there.
        if (section != Section::data || detail::same_name(word, "Column") || detail::same_name(word, "Data")) {
            if (detail::same_name(word, "Heading")) {
                if (section != Section::before) return fail("a second Heading");
                section = Section::heading;
                continue;
            }
            if (detail::same_name(word, "Column")) {
                if (section != Section::heading) return fail("Column before the Heading or a second Column");
                section = Section::column;
                continue;
            }
            if (detail::same_name(word, "Data")) {
                if (section != Section::names_read) return fail("Data before the Column names");
                section = Section::data;
                continue;
            }
        }
        switch (section) {
            case Section::before: return fail("not an ALE file: it does not begin with Heading");
            case Section::heading: {
                const auto cells = split_tabs(line);
                const std::string_view key = detail::trim(cells[0]);
                // A key without a value counts as an empty value, so a bare FIELD_DELIM or FPS is
                // refused. Keys other than these two are passed over.
                const std::string_view value = cells.size() > 1 ? detail::trim(cells[1]) : std::string_view{};
                if (detail::same_name(key, "FIELD_DELIM") && !detail::same_name(value, "TABS"))
                    return fail("FIELD_DELIM " + detail::quoted(value) + " is not TABS");
                if (detail::same_name(key, "FPS")) {
                    const std::optional<model::FrameRate> r = ale_rate(value);
                    if (!r)
                        return fail(
                            "FPS " + detail::quoted(value) +
                            ": the time codes of a log are at 29.97 (30 frames or drop-frame), 25, 24 or 23.976");
                    rate = *r;
                }
                break;
            }
            case Section::column: {
                for (const std::string_view n : split_tabs(line)) names.emplace_back(detail::trim(n));
                // The first column of a name counts when the name stands twice.
                const auto column = [&](std::string_view n) {
                    for (size_t k = 0; k < names.size(); ++k)
                        if (detail::same_name(names[k], n)) return static_cast<int>(k);
                    return -1;
                };
                start = column("Start"), end = column("End"), duration = column("Duration");
                tape = column("Tape"), tracks = column("Tracks"), marked = column("Marked");
                reel_id = column("Reel ID"), reel_code = column("Reel Code");
                desc = column("Description");
                // The description comes from the first of Description, Comments and Name that the
                // file has. Name comes last because an export cuts it to 32 characters.
                if (desc < 0) desc = column("Comments");
                if (desc < 0) desc = column("Name");
                for (const auto& [index, n] : {std::pair{start, "Start"}, std::pair{desc, "Name"},
                                               std::pair{tape, "Tape"}, std::pair{tracks, "Tracks"}})
                    if (index < 0) return fail("the columns have no " + detail::quoted(n));
                // Either one is enough for a scene's end, as the other follows from it and the
                // Start.
                if (end < 0 && duration < 0) return fail("the columns have neither \"End\" nor \"Duration\"");
                section = Section::names_read;
                break;
            }
            case Section::names_read: return fail("a second line of column names");
            case Section::data: {
                // Checked before the row is added: exactly max_scenes rows are accepted, and the
                // next one fails.
                if (rows.size() >= static_cast<size_t>(model::max_scenes))
                    return fail("more than " + std::to_string(model::max_scenes) + " scenes, the most a list holds");
                const auto cells = split_tabs(line);
                // Cells past the last name are let through while blank, so a row with a tab at its
                // end is accepted.
                for (size_t k = names.size(); k < cells.size(); ++k)
                    if (!detail::trim(cells[k]).empty()) return fail("more cells than there are columns");
                // A column the file lacks and a row that ends early both give an empty cell.
                const auto cell = [&](int k) {
                    return k >= 0 && static_cast<size_t>(k) < cells.size() ? std::string(cells[k]) : std::string();
                };
                detail::RowCells r;
                r.row = line_no;
                r.in = cell(start), r.out = cell(end), r.duration = cell(duration), r.description = cell(desc);
                r.tracks = cell(tracks), r.marked = cell(marked);
                // The trimmed text is copied within this statement, while the temporary string it
                // comes from still exists.
                const std::string t(detail::trim(cell(tape)));
                const size_t slash = t.find('/');
                // One of the two columns is enough to set the Tape aside, even where this row's
                // cells in them are empty.
                if (reel_id >= 0 || reel_code >= 0) {
                    // The columns of the ID # and Code, as written, before the Tape.
                    r.reel_id = cell(reel_id);
                    r.reel_code = cell(reel_code);
                } else if (slash == std::string::npos) {
                    // A Tape without a slash is all Code, with no ID.
                    r.reel_code = t;
                } else {
                    // Split at the first slash: "CAM/2" gives ID CAM and Code 2, while "A/B/3"
                    // gives ID A and Code "B/3".
                    r.reel_id = t.substr(0, slash);
                    r.reel_code = t.substr(slash + 1);
                }
                // These tell a column the file does not have from a cell left empty. Tracks is
                // required above, so it is simply true.
                r.has_out = end >= 0, r.has_duration = duration >= 0, r.has_tracks = true, r.has_marked = marked >= 0;
                rows.push_back(std::move(r));
                break;
            }
        }
    }
    // The text ended before a Data line. A Data section with no rows after it passes this check.
    if (section != Section::data) {
        bad.error = section == Section::before ? "not an ALE file: it does not begin with Heading"
                                               : "no Data section after the Heading and the Column names";
        return bad;
    }
    // At 29.97, labels with ';' before their frames are drop-frame.
    if (rate == model::FrameRate::fps30 && !rows.empty() && rows.front().in.find(';') != std::string::npos)
        rate = model::FrameRate::fps2997df;
    // The rate goes in last, when the first row's Start has settled whether the labels are
    // drop-frame.
    return detail::rows_to_file(rows, as_log, {"line", "Start", "End", "Duration", "Tape ID", "Tape code"}, rate);
}

}  // namespace interchange
