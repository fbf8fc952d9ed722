/*
 * Turns the words of a command line into one subcommand call and its exit code, and carries out
 * `show` itself. tool_main takes the first word as the command and hands the rest on unparsed, so
 * each subcommand deals with its own options. For `show`, each file is read and laid out in turn,
 * and the collected text is written once at the end. The layout relies on fixed column widths that
 * must agree with the heading lines.
 */
#include "tool/tool.h"

#include <cstdio>
#include <string>

#include "charset/pc_glyphs.h"
#include "formats/fields.h"
#include "interchange/interchange.h"
#include "model/timecode.h"
#include "tool/common.h"

namespace tool {

// ZM_VERSION_TEXT has to be a string literal, since the two are joined at compile time. The extern
// declaration in tool.h is what makes this const visible to other sources.
const char* const tool_version = "zemra-tool " ZM_VERSION_TEXT;

namespace {

// The command list is plain text, so a command added to or dropped from tool_main has to be
// changed here by hand.
const char* const main_help =
    "Usage: zemra-tool COMMAND [ARGUMENTS]\n"
    "The logs and pick lists of zemra on the command line.\n"
    "\n"
    "Commands:\n"
    "  show FILE...                       kind, version, reel information and scenes as text\n"
    "  export FILE... --format FORMAT     CSV, ALE, CMX 3600 EDL or OpenTimelineIO\n"
    "  search DIR --string1 TEXT ...      the multi-file search into a pick list or CSV\n"
    "  report DIR [--mask MASK]           the report file of the logs and pick lists in DIR\n"
    "  import FILE -o OUT.LOG|OUT.PIK     a CSV or ALE file into a log or pick list\n"
    "  sheet FILE... -o NAME.html         a shot list with the scenes' pictures (and --pdf)\n"
    "\n"
    "  --help      this text; zemra-tool COMMAND --help tells of one command\n"
    "  --version   the version\n"
    "\n"
    "Exit status: 0 done, 1 a failure (one line on standard error names the file), 2 bad usage.\n";

const char* const show_help =
    "Usage: zemra-tool show FILE... [-o OUT]\n"
    "Writes each log or pick list as UTF-8 text: its kind, version and number of scenes, the reel\n"
    "information, and a line for each scene (number, in, out, duration, record mode, mark, the reel\n"
    "of a pick list's scene, description).\n"
    "\n"
    "  -o OUT   write to OUT (whole or not at all) instead of standard output\n";

// Takes off trailing spaces only, so the padding of an empty value or description does not end a
// line while leading alignment stays.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A text of a file as UTF-8 the way the screen shows it: every control byte as its PC glyph (a
// tab as ○, ESC as ←), so nothing written reaches a terminal as a command and a text stays on
// its line.
std::string shown(std::string_view pc) { return charset::pc_glyphs_utf8(pc); }

std::string show_text(const std::string& path, const ReadLog& r) {
    const zemra::LogFile& f = r.read.file;
    std::string s;
    // The frame rate is named only when it is not fps30; a heading without one means that rate.
    s += path + ": " + (f.is_log ? "log" : "pick list") + ", version " + std::to_string(r.header.version_major) + "." +
         std::to_string(r.header.version_minor) + ", " + std::to_string(f.scenes.size()) +
         (f.scenes.size() == 1 ? " scene" : " scenes") +
         (f.rate != model::FrameRate::fps30 ? std::string(", frame rate ") + model::frame_rate_name(f.rate) : "") +
         "\n";
    const model::ReelInfo& ri = f.reel;
    auto line = [&](const char* label, const std::string& value) {
        char head[16];
        // Label and colon are padded to ten characters: "Date" gives "Date:" and five spaces, so
        // values start in column 11.
        std::snprintf(head, sizeof head, "%-10s", (std::string(label) + ":").c_str());
        s += trimmed(head + value) + "\n";
    };
    for (const ReelField& rf : reel_fields(ri)) line(rf.label, shown(rf.text));
    line("Date", reel_date(ri));
    if (f.scenes.empty()) return s;
    s += "\n";
    s += f.is_log ? "  #  In           Out          Duration     Mode     Mark  Description\n"
                  : "  #  In           Out          Duration     Mode     Mark  Reel        Description\n";
    int n = 0;
    for (const model::SceneRecord& sc : f.scenes) {
        char num[16];
        std::snprintf(num, sizeof num, "%3d", ++n);
        // The mark and its five spaces fill six columns, as the heading "Mark" and its two spaces
        // do.
        std::string row = std::string(num) + "  " + model::timecode_text(sc.in_point, f.rate) + "  " +
                          model::timecode_text(sc.out_point, f.rate) + "  " +
                          model::timecode_text(sc.duration, f.rate) + "  " + model::record_mode_text(sc.scene_flags) +
                          "  " + ((sc.scene_flags & model::flag_marked) ? "*" : " ") + "     ";
        // Ten columns and two spaces match "Reel" and its eight spaces in the pick list heading; a
        // log has neither.
        if (!f.is_log) {
            char reel[32];
            std::snprintf(reel, sizeof reel, "%-10s  ", interchange::scene_tape(f, sc).c_str());
            row += reel;
        }
        row += shown(model::description_text(sc));
        s += trimmed(row) + "\n";
    }
    return s;
}

}  // namespace

int tool_show(const std::vector<std::string>& args, ToolIo& io) {
    const Parsed p = options_parse(args, {"-o"}, {});
    if (const std::optional<int> end = options_exit(io, p, "show", show_help)) return *end;
    if (p.inputs.empty()) return usage(io, "show", "no file given");
    const std::string* o = p.value("-o");
    // Checked before any input is read, so a refusal leaves nothing written.
    if (o && output_spares_inputs(io, p.inputs, *o) != exit_ok) return exit_failed;
    std::string text;
    int code = exit_ok;
    for (const std::string& path : p.inputs) {
        const std::optional<ReadLog> r = log_read(io, path);
        // An unreadable file does not stop the run: of three files with the second bad, the first
        // and third are still written and the exit code is 1.
        if (!r) {
            code = exit_failed;
            continue;
        }
        // Testing the text rather than the position avoids a leading blank line when the first
        // file failed.
        if (!text.empty()) text += "\n";
        text += show_text(path, *r);
    }
    if (!output_write(io, o ? *o : std::string(), text)) return exit_failed;
    return code;
}

int tool_main(const std::vector<std::string>& args, ToolIo& io) {
    if (args.empty()) {
        io.err << "zemra-tool: a command is needed (zemra-tool --help lists them)\n";
        return exit_usage;
    }
    const std::string& sub = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // Recognised only as the first word; `show --help` goes to tool_show with the option in its
    // arguments.
    if (sub == "--help" || sub == "-h" || sub == "help") {
        io.out << main_help;
        return exit_ok;
    }
    if (sub == "--version") {
        io.out << tool_version << "\n";
        return exit_ok;
    }
    if (sub == "show") return tool_show(rest, io);
    if (sub == "export") return tool_export(rest, io);
    if (sub == "search") return tool_search(rest, io);
    if (sub == "report") return tool_report(rest, io);
    if (sub == "import") return tool_import(rest, io);
    // A caller that sets io.sheet keeps the work in this process; a null pointer starts the helper
    // program.
    if (sub == "sheet") return io.sheet ? io.sheet(rest, io) : tool_sheet_by_helper(rest, io);
    io.err << "zemra-tool: unknown command " << sub << " (zemra-tool --help lists them)\n";
    return exit_usage;
}

}  // namespace tool
