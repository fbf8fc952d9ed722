// CSV as RFC 4180 has it: a header row, cells separated by commas, a cell quoted when it holds a
// comma, a double quote, a line break or blanks at either end (its quotes doubled), every row
// ended by CR LF; UTF-8 with no byte order mark.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/interchange.h"
#include "interchange/rows.h"
#include "model/timecode.h"

namespace interchange {

namespace {

// export_csv writes its cells in this order, so a change here needs the same change there.
// import_csv finds its columns by name and does not depend on the order.
constexpr std::array<std::string_view, 9> csv_columns = {"Scene",  "In",      "Out",       "Duration", "Description",
                                                         "Tracks", "Reel ID", "Reel Code", "Marked"};

void put_cell(std::string& out, std::string_view cell) {
    // The test for an empty cell comes first because front() and back() need at least one
    // character. An empty cell is written as nothing, without quotes.
    const bool quote = cell.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!cell.empty() && (cell.front() == ' ' || cell.back() == ' '));
    if (!quote) {
        out += cell;
        return;
    }
    out += '"';
    // Each quote is written twice: say "hi" becomes "say ""hi""".
    for (const char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// The records of a CSV text, each with the number of the row it starts (the first 1); error
// names the row of a cell whose quotes are not closed or are followed by other text.
struct Record {
    // Counts records, not lines of text: a line break inside quotes does not raise it.
    int row;
    std::vector<std::string> cells;
};
struct Records {
    std::vector<Record> rows;
    // When this is set, rows holds only the records read before the fault.
    std::string error;
};

// At most max_rows records are read: the caller refuses more anyway.
Records read_records(std::string_view s, size_t max_rows) {
    Records r;
    size_t i = 0;
    int row = 1;
    if (s.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    // Blank records are not kept and so do not count towards max_rows.
    while (i < s.size() && r.rows.size() < max_rows) {
        Record rec{row, {}};
        std::string cell;
        bool ended = false;
        while (!ended) {
            cell.clear();
            // A quote opens a quoted cell only as its very first character; in ab"c it is ordinary
            // text.
            if (i < s.size() && s[i] == '"') {
                ++i;
                for (;;) {
                    if (i >= s.size()) {
                        r.error = "row " + std::to_string(row) + ": a quoted cell has no closing quote";
                        return r;
                    }
                    if (s[i] == '"') {
                        // A doubled quote stands for one and the cell goes on; a single one closes
                        // it. "a""b" is read as a"b.
                        if (i + 1 < s.size() && s[i + 1] == '"') {
                            cell += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // Commas and line breaks between the quotes arrive here as plain text.
                    cell += s[i++];
                }
                // After the closing quote only a comma, a line end or the end of the text may
                // follow.
                if (i < s.size() && s[i] != ',' && s[i] != '\r' && s[i] != '\n') {
                    r.error = "row " + std::to_string(row) + ": text after the closing quote of a cell";
                    return r;
                }
            } else {
                while (i < s.size() && s[i] != ',' && s[i] != '\r' && s[i] != '\n') cell += s[i++];
            }
            rec.cells.push_back(cell);
            // A comma promises another cell, even at the end of the text: "a," gives "a" and an
            // empty cell.
            if (i < s.size() && s[i] == ',') {
                ++i;
                continue;
            }
            ended = true;
            // CR LF, CR alone and LF alone each end one record.
            if (i < s.size() && s[i] == '\r') ++i;
            if (i < s.size() && s[i] == '\n') ++i;
        }
        // An empty line reads as one empty cell and is dropped, yet row still advances, so later
        // errors name the right row. A line of just a comma has two cells and is kept.
        const bool blank = rec.cells.size() == 1 && rec.cells[0].empty();
        if (!blank) r.rows.push_back(std::move(rec));
        ++row;
    }
    return r;
}

}  // namespace

std::string export_csv(const Source& src, const ExportOptions& o) {
    std::string out;
    for (size_t i = 0; i < csv_columns.size(); ++i) {
        if (i) out += ',';
        put_cell(out, csv_columns[i]);
    }
    out += "\r\n";
    const auto scenes = detail::exported_scenes(src.file, o);
    out.reserve(out.size() + scenes.size() * 110);
    std::string text;
    for (const detail::Numbered& n : scenes) {
        const model::SceneRecord& s = *n.scene;
        const detail::Tape t = detail::tape_of(src.file, s);
        out += std::to_string(n.position);
        // The stored time codes are written as they are, with nothing computed from the others,
        // unlike the End and Duration of export_ale.
        for (const model::Timecode* tc : {&s.in_point, &s.out_point, &s.duration}) {
            out += ',';
            detail::append_timecode(out, *tc, src.file.rate);
        }
        // The text is converted first and quoted after, so put_cell judges the characters that are
        // really written. The comma before the cell is written here as well.
        const auto put_text = [&](std::string_view pc) {
            out += ',';
            text.clear();
            detail::append_pc_utf8(text, pc);
            put_cell(out, text);
        };
        put_text(model::description_text(s));
        out += ',';
        // The flags go in unchanged; export_ale instead puts the default record mode in for a
        // scene with no track.
        out += detail::tracks_word(s.scene_flags);
        put_text(t.id);
        put_text(t.code);
        out += (s.scene_flags & model::flag_marked) ? ",Yes\r\n" : ",No\r\n";
    }
    return out;
}

Imported import_csv(std::string_view bytes, bool as_log, model::FrameRate rate) {
    Imported bad;
    // Room for the header, max_scenes scenes and one more. Without that last one a list that is
    // too long would look exactly full and lose its remaining rows unnoticed.
    Records recs = read_records(bytes, model::max_scenes + 2);
    if (!recs.error.empty()) {
        bad.error = recs.error;
        return bad;
    }
    if (recs.rows.empty()) {
        bad.error = "no header row (Scene, In, Out, Duration, Description, ...)";
        return bad;
    }
    // A reference into recs, which must stay unchanged as long as head and column are in use.
    const Record& head = recs.rows.front();
    const auto column = [&](std::string_view name) {
        for (size_t i = 0; i < head.cells.size(); ++i)
            if (detail::same_name(head.cells[i], name)) return static_cast<int>(i);
        return -1;
    };
    // A missing column gives -1. Scene is not looked up, so the numbers in that column have no
    // effect.
    const int in = column("In"), out = column("Out"), duration = column("Duration"), desc = column("Description"),
              tracks = column("Tracks"), reel_id = column("Reel ID"), reel_code = column("Reel Code"),
              marked = column("Marked");
    // Tested before the required columns: a header split by semicolons is one long cell, and would
    // otherwise be reported as lacking In.
    if (head.cells.size() == 1 && head.cells[0].find(';') != std::string::npos) {
        bad.error = "row " + std::to_string(head.row) + ": the cells are separated by ';', not by ','";
        return bad;
    }
    for (const auto& [index, name] : {std::pair{in, "In"}, std::pair{desc, "Description"}})
        if (index < 0) {
            bad.error = "row " + std::to_string(head.row) + ": the header row has no column " + detail::quoted(name);
            return bad;
        }
    // One of the two is enough. Tracks, the reel columns and Marked may all be absent.
    if (out < 0 && duration < 0) {
        bad.error =
            "row " + std::to_string(head.row) + ": the header row has neither a column \"Out\" nor \"Duration\"";
        return bad;
    }

    std::vector<detail::RowCells> rows;
    // Record 0 is the header.
    for (size_t k = 1; k < recs.rows.size(); ++k) {
        const Record& rec = recs.rows[k];
        // Surplus cells are accepted while they are blank, as when a row ends in extra commas.
        for (size_t c = head.cells.size(); c < rec.cells.size(); ++c)
            if (!detail::trim(rec.cells[c]).empty()) {
                bad.error = "row " + std::to_string(rec.row) + ": more cells than the header row has columns";
                return bad;
            }
        // Gives empty text both for an absent column and for a row that stops short of it.
        const auto cell = [&](int index) {
            return index >= 0 && static_cast<size_t>(index) < rec.cells.size() ? rec.cells[index] : std::string();
        };
        detail::RowCells r;
        r.row = rec.row;
        r.in = cell(in), r.out = cell(out), r.duration = cell(duration), r.description = cell(desc);
        r.tracks = cell(tracks), r.reel_id = cell(reel_id), r.reel_code = cell(reel_code), r.marked = cell(marked);
        // With these an absent column can be told from an empty cell, which cell() alone returns
        // alike. Tracks is optional here, while import_ale insists on it.
        r.has_out = out >= 0, r.has_duration = duration >= 0, r.has_tracks = tracks >= 0, r.has_marked = marked >= 0;
        rows.push_back(std::move(r));
    }
    // A header row with nothing under it arrives here as an empty list of rows.
    return detail::rows_to_file(rows, as_log, {"row", "In", "Out", "Duration", "Reel ID", "Reel Code"}, rate);
}

}  // namespace interchange
