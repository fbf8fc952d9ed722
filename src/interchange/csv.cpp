// CSV as RFC 4180 has it: a header row, cells separated by commas, a cell quoted when it holds a
// comma, a double quote, a line break or blanks at either end (its quotes doubled), every row
// ended by CR LF; UTF-8 with no byte order mark. Each row is a scene with the reel information
// beside it (the same on every row); a list with no scene written and reel information has one
// row of that alone.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/fields.h"
#include "interchange/interchange.h"
#include "interchange/rows.h"
#include "model/timecode.h"

namespace interchange {

namespace {

constexpr std::array<std::string_view, 14> csv_columns = {
    "Scene",     "In",     "Out",     "Duration", "Description", "Tracks", "Reel ID",
    "Reel Code", "Marked", "Project", "Producer", "Location",    "Client", "Date"};

bool numeric_char(char c) { return (c >= '0' && c <= '9') || std::strchr(".,:/%+- eE", c) != nullptr; }

// A text a spreadsheet reads as a formula, or as a number, date or time (which it writes back in
// a form of its own: 007 as 7, 1.50 as 1.5, 1e3 as 1000).
bool spreadsheet_reads(std::string_view s) {
    if (s.empty()) return false;
    if (std::strchr("=+-@\t\r", s[0]) != nullptr) return true;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i == s.size() || !((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) return false;
    for (; i < s.size(); ++i)
        if (!numeric_char(s[i])) return false;
    return true;
}

bool needs_guard(std::string_view s) {
    while (!s.empty() && s.front() == '\'') s.remove_prefix(1);
    return spreadsheet_reads(s);
}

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
// names the row of a cell whose quotes are not closed or are followed by other text. Rows of
// nothing but empty cells are passed over.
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

// The separator of the cells: ';' when the first line holds more of them outside quotes than ','.
char separator_of(std::string_view s) {
    int commas = 0, semicolons = 0;
    bool in_quotes = false;
    for (const char c : s) {
        if (c == '"') in_quotes = !in_quotes;
        if (in_quotes) continue;
        if (c == '\r' || c == '\n') {
            if (commas + semicolons > 0) break;
            continue;
        }
        if (c == ',') ++commas;
        if (c == ';') ++semicolons;
    }
    return semicolons > commas ? ';' : ',';
}

// At most max_rows records are read: the caller refuses more anyway.
Records read_records(std::string_view s, size_t max_rows) {
    Records r;
    size_t i = 0;
    int row = 1;
    if (s.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    const char sep = separator_of(s.substr(i));
    while (i < s.size() && r.rows.size() < max_rows) {
        Record rec{row, {}};
        std::string cell;
        bool ended = false;
        while (!ended) {
            cell.clear();
            if (i < s.size() && s[i] == '"') {
                ++i;
                for (;;) {
                    if (i >= s.size()) {
                        r.error = "row " + std::to_string(row) + ": a quoted cell has no closing quote";
                        return r;
                    }
                    if (s[i] == '"') {
                        if (i + 1 < s.size() && s[i + 1] == '"') {
                            cell += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    cell += s[i++];
                }
                if (i < s.size() && s[i] != sep && s[i] != '\r' && s[i] != '\n') {
                    r.error = "row " + std::to_string(row) + ": text after the closing quote of a cell";
                    return r;
                }
            } else {
                while (i < s.size() && s[i] != sep && s[i] != '\r' && s[i] != '\n') cell += s[i++];
            }
            rec.cells.push_back(cell);
            if (i < s.size() && s[i] == sep) {
                ++i;
                continue;
            }
            ended = true;
            if (i < s.size() && s[i] == '\r') ++i;
            if (i < s.size() && s[i] == '\n') ++i;
        }
        bool blank = true;
        for (const std::string& c : rec.cells) blank = blank && detail::trim(c).empty();
        if (!blank) r.rows.push_back(std::move(rec));
        ++row;
    }
    return r;
}

// A header name as compared: lower case, without blanks and underscores.
std::string name_key(std::string_view name) {
    std::string k;
    for (const char c : name)
        if (c != ' ' && c != '\t' && c != '_') k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

// The columns a CSV is read by, each with the names it goes by (the first the export's).
enum Column {
    in,
    out,
    duration,
    description,
    tracks,
    reel_id,
    reel_code,
    tape,
    marked,
    project,
    producer,
    location,
    client,
    date,
    column_count
};
struct ColumnNames {
    Column column;
    std::array<const char*, 6> names;  // nullptr after the last
};
constexpr ColumnNames column_names[] = {
    {in, {"In", "Start", "Source In"}},
    {out, {"Out", "End", "Source Out"}},
    {duration, {"Duration", "Length"}},
    {description, {"Description", "Comment", "Comments", "Name", "Clip", "Clip Name"}},
    {tracks, {"Tracks"}},
    {reel_id, {"Reel ID", "ID #", "ID"}},
    {reel_code, {"Reel Code", "Code"}},
    {tape, {"Tape", "Reel", "Tape Name", "Reel Name"}},
    {marked, {"Marked", "Mark"}},
    {project, {"Project"}},
    {producer, {"Producer"}},
    {location, {"Location"}},
    {client, {"Client"}},
    {date, {"Date"}},
};

// Where each column is in the header (-1 for none): of several names, the one named first above.
std::array<int, column_count> header_columns(const std::vector<std::string>& head) {
    std::array<int, column_count> at;
    at.fill(-1);
    for (const ColumnNames& c : column_names)
        for (const char* n : c.names) {
            if (!n || at[c.column] >= 0) break;
            const std::string key = name_key(n);
            for (size_t i = 0; i < head.size(); ++i)
                if (name_key(head[i]) == key) {
                    at[c.column] = static_cast<int>(i);
                    break;
                }
        }
    return at;
}

// "In" (or "Start", "Source In"): a column's names for a message.
std::string names_text(Column c) {
    const auto& names = column_names[c].names;
    std::string s = "\"" + std::string(names[0]) + "\"";
    if (!names[1]) return s;
    s += " (or ";
    for (size_t k = 1; k < names.size() && names[k]; ++k) s += (k > 1 ? ", \"" : "\"") + std::string(names[k]) + "\"";
    return s + ")";
}

// The reel information's texts and where they are.
struct ReelText {
    Column column;
    const char* name;
    char* (*field)(model::ReelInfo&);
    size_t size;
};
const ReelText reel_texts[] = {
    {project, "Project", [](model::ReelInfo& r) { return r.project; }, sizeof model::ReelInfo::project},
    {producer, "Producer", [](model::ReelInfo& r) { return r.producer; }, sizeof model::ReelInfo::producer},
    {location, "Location", [](model::ReelInfo& r) { return r.location; }, sizeof model::ReelInfo::location},
    {client, "Client", [](model::ReelInfo& r) { return r.client; }, sizeof model::ReelInfo::client},
};

std::string date_text(const model::ReelInfo& r) {
    if (r.month == 0 && r.day == 0 && r.year == 0) return {};
    char d[16];
    std::snprintf(d, sizeof d, "%02d/%02d/%02d", r.month, r.day, r.year);
    return d;
}

// MM/DD/YY as date_text writes it (one to three digits each, a byte's range); nothing for other text.
std::optional<std::array<int8_t, 3>> parse_date(std::string_view text) {
    std::array<int8_t, 3> v{};
    for (int k = 0; k < 3; ++k) {
        const size_t slash = k < 2 ? text.find('/') : text.size();
        if (slash == std::string_view::npos) return std::nullopt;
        std::string_view part = text.substr(0, slash);
        const bool negative = !part.empty() && part.front() == '-';
        if (negative) part.remove_prefix(1);
        if (part.empty() || part.size() > 3) return std::nullopt;
        int n = 0;
        for (const char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        if (negative) n = -n;
        if (n < -128 || n > 127) return std::nullopt;
        v[k] = static_cast<int8_t>(n);
        text.remove_prefix(std::min(text.size(), slash + 1));
    }
    return v;
}

}  // namespace

std::string csv_guard(std::string_view text) {
    if (!needs_guard(text)) return std::string(text);
    return "'" + std::string(text);
}

std::string_view csv_unguard(std::string_view cell) {
    if (!cell.empty() && cell.front() == '\'' && needs_guard(cell.substr(1))) cell.remove_prefix(1);
    return cell;
}

std::string export_csv(const Source& src, const ExportOptions& o) {
    std::string out;
    for (size_t i = 0; i < csv_columns.size(); ++i) {
        if (i) out += ',';
        put_cell(out, csv_columns[i]);
    }
    out += "\r\n";
    const auto scenes = detail::exported_scenes(src.file, o);
    out.reserve(out.size() + scenes.size() * 140);
    std::string text;
    const auto put_text = [&](std::string_view pc) {
        out += ',';
        text.clear();
        detail::append_pc_utf8(text, pc);
        put_cell(out, o.csv_raw ? text : csv_guard(text));
    };
    // The reel information's cells after Marked, the same on every row.
    model::ReelInfo reel = src.file.reel;
    std::string reel_cells;
    std::swap(out, reel_cells);
    for (const ReelText& t : reel_texts) put_text(zemra::field_view(t.field(reel), t.size));
    // The date is for a spreadsheet to read as one: guarded only when a byte out of a date's
    // range makes it begin with '-'.
    const std::string date = date_text(reel);
    out += ',';
    out += !o.csv_raw && !date.empty() && date[0] == '-' ? "'" + date : date;
    std::swap(out, reel_cells);
    for (const detail::Numbered& n : scenes) {
        const model::SceneRecord& s = *n.scene;
        const detail::Tape t = detail::tape_of(src.file, s);
        out += std::to_string(n.position);
        for (const model::Timecode* tc : {&s.in_point, &s.out_point, &s.duration}) {
            out += ',';
            detail::append_timecode(out, *tc, src.file.rate);
        }
        put_text(model::description_text(s));
        out += ',';
        out += detail::tracks_word(s.scene_flags);
        put_text(t.id);
        put_text(t.code);
        out += (s.scene_flags & model::flag_marked) ? ",Yes" : ",No";
        out += reel_cells;
        out += "\r\n";
    }
    const std::string_view id = src.file.is_log ? zemra::field_view(reel.id_number, sizeof reel.id_number) : "";
    const std::string_view code = src.file.is_log ? zemra::field_view(reel.code, sizeof reel.code) : "";
    if (scenes.empty() && (!id.empty() || !code.empty() || reel_cells.find_first_not_of(',') != std::string::npos)) {
        out += ",,,,,";
        put_text(id);
        put_text(code);
        out += ',';
        out += reel_cells;
        out += "\r\n";
    }
    return out;
}

Imported import_csv(std::string_view bytes, bool as_log, model::FrameRate rate, bool raw) {
    Imported bad;
    Records recs = read_records(bytes, model::max_scenes + 3);
    if (!recs.error.empty()) {
        bad.error = recs.error;
        return bad;
    }
    if (recs.rows.empty()) {
        bad.error = "no header row (Scene, In, Out, Duration, Description, ...)";
        return bad;
    }
    const Record& head = recs.rows.front();
    const std::array<int, column_count> col = header_columns(head.cells);
    std::vector<std::string> missing;
    if (col[in] < 0) missing.push_back(names_text(in));
    if (col[description] < 0) missing.push_back(names_text(description));
    if (col[out] < 0 && col[duration] < 0) missing.push_back(names_text(out) + " or " + names_text(duration));
    if (!missing.empty()) {
        std::string list;
        for (size_t k = 0; k < missing.size(); ++k)
            list += (k == 0 ? "" : k + 1 == missing.size() ? " and " : ", ") + missing[k];
        bad.error = "row " + std::to_string(head.row) + ": the header row has no column " + list;
        return bad;
    }
    const bool tape_split = col[tape] >= 0 && col[reel_id] < 0 && col[reel_code] < 0;

    std::vector<detail::RowCells> rows;
    model::ReelInfo reel{};
    std::array<int, column_count> reel_row{};   // the row each reel cell was first given in
    std::optional<detail::RowCells> tape_only;  // a row of reel information alone
    int replaced = 0;
    for (size_t k = 1; k < recs.rows.size(); ++k) {
        const Record& rec = recs.rows[k];
        const auto fail = [&](const std::string& m) {
            bad.error = "row " + std::to_string(rec.row) + ": " + m;
            return bad;
        };
        for (size_t c = head.cells.size(); c < rec.cells.size(); ++c)
            if (!detail::trim(rec.cells[c]).empty()) return fail("more cells than the header row has columns");
        const auto cell = [&](Column c) {
            const int index = col[c];
            if (index < 0 || static_cast<size_t>(index) >= rec.cells.size()) return std::string();
            return raw ? rec.cells[index] : std::string(csv_unguard(rec.cells[index]));
        };
        // The reel information: a cell given once holds for every row, a blank one takes it.
        for (const ReelText& t : reel_texts) {
            const std::string v = cell(t.column);
            if (detail::trim(v).empty()) continue;
            const detail::CellText pc = detail::cell_pc(v);
            if (pc.bytes.size() >= t.size)
                return fail(std::string(t.name) + " " + detail::quoted(v) + " is longer than " +
                            std::to_string(t.size - 1) + " characters");
            if (pc.bytes.find('\0') != std::string::npos)
                return fail(std::string(t.name) + " " + detail::quoted(v) + " holds a zero character");
            char* field = t.field(reel);
            if (reel_row[t.column] == 0) {
                std::memset(field, 0, t.size);
                std::memcpy(field, pc.bytes.data(), pc.bytes.size());
                reel_row[t.column] = rec.row;
                replaced += pc.replaced;
            } else if (zemra::field_view(field, t.size) != pc.bytes) {
                return fail(std::string(t.name) + " " + detail::quoted(v) + " is not the " + t.name + " " +
                            detail::quoted(pc_to_utf8(zemra::field_view(field, t.size))) + " of row " +
                            std::to_string(reel_row[t.column]) + ": a list has one reel information");
            }
        }
        if (const std::string d = std::string(detail::trim(cell(date))); !d.empty()) {
            const auto v = parse_date(d);
            if (!v) return fail("Date " + detail::quoted(d) + " is not a date MM/DD/YY");
            if (reel_row[date] == 0) {
                reel.month = (*v)[0], reel.day = (*v)[1], reel.year = (*v)[2];
                reel_row[date] = rec.row;
            } else if (reel.month != (*v)[0] || reel.day != (*v)[1] || reel.year != (*v)[2]) {
                return fail("Date " + detail::quoted(d) + " is not the Date " + detail::quoted(date_text(reel)) +
                            " of row " + std::to_string(reel_row[date]) + ": a list has one reel information");
            }
        }

        detail::RowCells r;
        r.row = rec.row;
        r.in = cell(in), r.out = cell(out), r.duration = cell(duration), r.description = cell(description);
        r.tracks = cell(tracks), r.marked = cell(marked);
        if (tape_split) {
            const std::string t(detail::trim(cell(tape)));
            const size_t slash = t.find('/');
            if (slash == std::string::npos) {
                r.reel_code = t;
            } else {
                r.reel_id = t.substr(0, slash);
                r.reel_code = t.substr(slash + 1);
            }
        } else {
            r.reel_id = cell(reel_id), r.reel_code = cell(reel_code);
        }
        r.has_out = col[out] >= 0, r.has_duration = col[duration] >= 0, r.has_tracks = col[tracks] >= 0,
        r.has_marked = col[marked] >= 0;
        bool scene = false;
        for (const std::string* c : {&r.in, &r.out, &r.duration, &r.description, &r.tracks, &r.marked})
            scene = scene || !detail::trim(*c).empty();
        if (!scene) {
            // No scene: the row of the reel information alone, whose tape a log takes.
            if (as_log && !tape_only && (!r.reel_id.empty() || !r.reel_code.empty())) tape_only = r;
            continue;
        }
        rows.push_back(std::move(r));
    }
    const char* id_name = tape_split ? "Tape ID" : "Reel ID";
    const char* code_name = tape_split ? "Tape code" : "Reel Code";
    if (rows.empty() && tape_only) {
        // The tape checked as a scene's is, in a scene of no length.
        detail::RowCells probe = *tape_only;
        probe.in = "00:00:00:00", probe.duration = "00:00:00:00", probe.has_duration = true;
        Imported t = detail::rows_to_file({probe}, true, {"row", "In", "Out", "Duration", id_name, code_name}, rate);
        if (!t.file) return t;
        std::memcpy(reel.id_number, t.file->reel.id_number, sizeof reel.id_number);
        std::memcpy(reel.code, t.file->reel.code, sizeof reel.code);
        replaced += t.replaced;
    }
    Imported result = detail::rows_to_file(rows, as_log, {"row", "In", "Out", "Duration", id_name, code_name}, rate);
    if (!result.file) return result;
    if (as_log && !rows.empty()) {
        std::memcpy(reel.id_number, result.file->reel.id_number, sizeof reel.id_number);
        std::memcpy(reel.code, result.file->reel.code, sizeof reel.code);
        if (tape_only && (zemra::field_view(reel.id_number, sizeof reel.id_number) != tape_only->reel_id ||
                          zemra::field_view(reel.code, sizeof reel.code) != tape_only->reel_code)) {
            // Compared in the PC set, as the scenes' tape is.
            const detail::CellText id = detail::cell_pc(tape_only->reel_id),
                                   code = detail::cell_pc(tape_only->reel_code);
            if (zemra::field_view(reel.id_number, sizeof reel.id_number) != id.bytes ||
                zemra::field_view(reel.code, sizeof reel.code) != code.bytes) {
                result.file.reset();
                result.error = "row " + std::to_string(tape_only->row) + ": the tape " +
                               detail::quoted(tape_only->reel_id + "/" + tape_only->reel_code) +
                               " is not the tape of the scenes: a log holds one tape";
                return result;
            }
        }
    }
    result.file->reel = reel;
    result.replaced += replaced;
    return result;
}

}  // namespace interchange
