// zemra-tool sheet: a shot list with pictures, one HTML page for people without a terminal, and a
// PDF of it printed by Chromium headless.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "formats/fields.h"
#include "interchange/interchange.h"
#include "model/timecode.h"
#include "pictures/encode.h"
#include "pictures/frames.h"
#include "sheet/sheet.h"
#include "tool/common.h"
#include "tool/tool.h"

// Builds one HTML shot list from one or more log files and, on request, has Chromium print it to a
// PDF. tool_sheet reads the options, opens the media once and passes a Sheet to log_section for
// each log it can read; log_section makes the rows and calls figure for two or three pictures a
// scene. The Sheet carries the media reader, the numbering of picture files and a failure flag
// across the logs. The page grows in one string and is written only after the last log, and the
// PDF comes last because Chromium reads the page from disk.
extern char** environ;

namespace tool {

namespace {

const char* const sheet_help =
    "Usage: zemra-tool sheet FILE... [--media MEDIA] [--frames 2|3] [--files] [--pdf] -o NAME.html\n"
    "Writes a shot list with pictures: one HTML page with a header of each log's reel information\n"
    "and totals, and a row for each scene (number, in, out, duration, record mode, mark, reel,\n"
    "description) with the pictures of its in and last frames, taken from MEDIA. It prints on A4\n"
    "and Letter with no row split across pages.\n"
    "\n"
    "  --media MEDIA  the media file the scenes' time codes point into (its own start time code\n"
    "                 is the first frame's); without it the pictures are empty frames\n"
    "  --frames 3     the middle frame of each scene too (2 by default)\n"
    "  --files        the pictures as PNG files in NAME_files/ beside the page, not inside it\n"
    "  --pdf          also NAME.pdf, printed by Chromium headless (chromium on PATH)\n"
    "  -o NAME.html   the page (needed)\n"
    "\n"
    "A scene whose frame the media lacks gets an empty frame and a line on standard error.\n";

// Twice the 112 by 84 box that the style gives a picture, in the same 4:3 shape, so that a printed
// picture has more detail than its size on the page suggests.
constexpr int picture_width = 224, picture_height = 168;

// Escapes text for element content and for attribute values in double quotes. A single quote
// passes unchanged, so an attribute that takes this text must not be quoted with one. Bytes of
// multi-byte UTF-8 characters are never equal to the four cases and go through whole.
std::string html(std::string_view s) {
    std::string o;
    for (char c : s) {
        switch (c) {
            case '&': o += "&amp;"; break;
            case '<': o += "&lt;"; break;
            case '>': o += "&gt;"; break;
            case '"': o += "&quot;"; break;
            default: o += c;
        }
    }
    return o;
}

// Tabs and line ends turn into blanks first, so that the trimming after it removes them at the end
// too: "A", tab, "B", blank, CR, LF gives "A B". Blanks at the front stay. The conversion to UTF-8
// comes last, on the cleaned bytes.
std::string utf8_of(std::string_view pc) {
    std::string s(pc);
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return interchange::pc_to_utf8(s);
}

std::string field(const char* f, size_t n) { return utf8_of(zemra::field_view(f, n)); }

std::string base_name(const std::string& p) {
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The path without its extension. A dot before the last slash belongs to a directory, so
// "out.d/page" stays whole while "out.d/page.html" gives "out.d/page".
std::string stem_of(const std::string& p) {
    const size_t slash = p.rfind('/');
    const size_t dot = p.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? p : p.substr(0, dot);
}

// An executable on PATH.
std::string on_path(const char* name) {
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    // The test is <= so that an empty entry at the end is seen as well: for "/a:" the second pass
    // starts at 3, the size, and takes an empty name. After the last entry colon is the size, and
    // at moves past it and ends the loop.
    while (at <= all.size()) {
        size_t colon = all.find(':', at);
        if (colon == std::string::npos) colon = all.size();
        const std::string dir = all.substr(at, colon - at);
        // An empty entry in PATH means the current directory.
        const std::string full = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(full.c_str(), X_OK) == 0) return full;
        at = colon + 1;
    }
    return {};
}

std::string absolute(const std::string& p) {
    if (!p.empty() && p[0] == '/') return p;
    char cwd[4096];
    return std::string(getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + p;
}

// Runs a program with its arguments, its output to /dev/null; its exit status (-1 when it could
// not be started).
int run(const std::vector<std::string>& argv) {
    // The pointers lead into the strings of argv, which must stay unchanged until the program is
    // started. posix_spawn wants them non-const and the list ended by a null pointer.
    std::vector<char*> a;
    for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // This call does not search PATH, so the first argument has to be a path to the program:
    // on_path gives one for Chromium, and rm is named in full.
    const int r = posix_spawn(&pid, a[0], &fa, nullptr, a.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (r != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait before the child ends, and then it is taken up again.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // A program ended by a signal has no exit status and gives -1 too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The page printed to PDF by Chromium headless, in a profile of its own that goes afterwards.
bool print_pdf(ToolIo& io, const std::string& page, const std::string& pdf) {
    // The names are tried in this order and the first one found on PATH stays.
    std::string chromium;
    for (const char* n : {"chromium", "chromium-browser", "google-chrome", "google-chrome-stable"})
        if (chromium.empty()) chromium = on_path(n);
    if (chromium.empty()) {
        fail(io, pdf, "chromium is not on PATH (it prints the PDF)");
        return false;
    }
    // A writable array and not a pointer to a literal, because mkdtemp puts the real name over the
    // X characters.
    char dir[] = "/tmp/zemra-tool-chromium-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        fail(io, pdf, "no directory for chromium's profile");
        return false;
    }
    std::vector<std::string> argv = {chromium,
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     std::string("--user-data-dir=") + dir,
                                     "--no-pdf-header-footer",
                                     "--print-to-pdf=" + absolute(pdf)};
    if (::geteuid() == 0) argv.insert(argv.begin() + 1, "--no-sandbox");  // chromium refuses root otherwise
    argv.push_back("file://" + absolute(page));
    ::unlink(pdf.c_str());
    const int status = run(argv);
    // Done before the result is checked, so that the profile is removed after a failed print as
    // well. The status of rm is not looked at.
    run({"/bin/rm", "-rf", dir});
    struct stat st {};
    // Exit status 0 alone is not enough: the file must exist and hold something. An earlier PDF
    // was unlinked before the run so that it cannot pass for the new one.
    if (status != 0 || ::stat(pdf.c_str(), &st) != 0 || st.st_size == 0) {
        fail(io, pdf, "chromium did not print the PDF");
        return false;
    }
    return true;
}

// The rules for tr keep a scene on one page, thead as a header group repeats the column titles on
// each printed page, and each log but the last ends with a page break. An image and an empty frame
// share one fixed size, so a missing picture does not shift its row.
const char* const style =
    "<style>\n"
    "@page { margin: 12mm; }\n"
    "body { font-family: sans-serif; font-size: 10pt; margin: 0; }\n"
    "h1 { font-size: 14pt; margin: 0 0 4px 0; }\n"
    "table.reel { border-collapse: collapse; margin-bottom: 8px; }\n"
    "table.reel th { text-align: left; padding-right: 8px; font-weight: normal; color: #555; }\n"
    "table.scenes { border-collapse: collapse; width: 100%; }\n"
    "table.scenes th, table.scenes td { border-bottom: 1px solid #bbb; padding: 3px 4px; text-align: left;\n"
    "  vertical-align: top; }\n"
    "table.scenes tr { break-inside: avoid; page-break-inside: avoid; }\n"
    "thead { display: table-header-group; }\n"
    "td.tc { font-family: monospace; white-space: nowrap; }\n"
    "td.pics { white-space: nowrap; }\n"
    "figure { display: inline-block; margin: 0 4px 0 0; text-align: center; }\n"
    "figure img, figure div.none { width: 112px; height: 84px; border: 1px solid #888; display: block;\n"
    "  object-fit: contain; background: #fff; }\n"
    "figcaption { font-family: monospace; font-size: 8pt; }\n"
    "section.log { break-after: page; }\n"
    "section.log:last-child { break-after: auto; }\n"
    "</style>\n";

// The state of one run, shared by the pictures of all its logs. It keeps a reference to the
// ToolIo, which must outlive it.
struct Sheet {
    explicit Sheet(ToolIo& i) : io(i) {}
    ToolIo& io;
    pictures::MediaReader media;
    // False without --media and when the media did not open. figure then makes empty frames
    // without a line for each, since tool_sheet has already said so once.
    bool media_ok = false;
    int frames = 2;
    bool files = false;
    std::string files_dir;   // NAME_files (beside the page)
    std::string files_link;  // its name as the page refers to it
    // Runs on from one log to the next, because all the logs share one picture directory and names
    // must not repeat.
    int image_count = 0;
    // Set when a picture file could not be written. The remaining logs are still worked through,
    // and tool_sheet looks at it before it writes the page.
    bool failed = false;
};

// One picture: the image, or an empty frame and a line on standard error.
std::string figure(Sheet& sh, const std::string& log, int scene, const char* what, const model::Timecode& t,
                   model::FrameRate rate) {
    const std::string caption = std::string(what) + " " + model::timecode_text(t, rate);
    std::string png;
    if (sh.media_ok) {
        // Media with no time code tag, or with one that gives no start, counts as starting at
        // frame 0.
        long start = 0;
        if (!sh.media.timecode_tag().empty())
            start = model::media_start_frames_of(sh.media.timecode_tag(), rate).value_or(0);
        const long number = model::media_frame_of(t, rate, start);
        // A frame the media lacks and an encoding that yields nothing both leave png empty, so
        // both end in the message and the empty frame.
        if (std::optional<pictures::Rgb> f = sh.media.frame(number, picture_width, picture_height))
            png = pictures::encode_png(*f);
        if (png.empty())
            sh.io.err << "zemra-tool: " << log << ": scene " << scene << ": the media has no frame at "
                      << model::timecode_text(t, rate) << " (" << what << ")\n";
    }
    std::string img;
    if (png.empty()) {
        img = "<div class=\"none\"></div>";
    } else if (sh.files) {
        // Counted up before use, so the first file is frame1.png. Only a picture that exists takes
        // a number; an empty frame leaves no gap.
        const std::string name = "frame" + std::to_string(++sh.image_count) + ".png";
        if (!output_write(sh.io, sh.files_dir + "/" + name, png)) sh.failed = true;
        img = "<img src=\"" + html(sh.files_link + "/" + name) + "\" alt=\"" + html(caption) + "\">";
    } else {
        img = "<img src=\"data:image/png;base64," +
              pictures::base64(reinterpret_cast<const uint8_t*>(png.data()), png.size()) + "\" alt=\"" + html(caption) +
              "\">";
    }
    // The word in what goes into the attribute unescaped, so it has to be plain text such as the
    // callers' In, Middle and Last.
    return "<figure data-frame=\"" + std::string(what) + "\">" + img + "<figcaption>" + html(caption) +
           "</figcaption></figure>";
}

std::string log_section(Sheet& sh, const std::string& path, const ReadLog& r) {
    const zemra::LogFile& f = r.read.file;
    const model::ReelInfo& ri = f.reel;
    std::string s = "<section class=\"log\">\n<h1>" + html(base_name(path)) + "</h1>\n<table class=\"reel\">\n";
    // Escapes the value itself, so callers hand it plain text; the label goes in as it is.
    auto row = [&](const char* label, const std::string& v) {
        s += "<tr><th>" + std::string(label) + "</th><td>" + html(v) + "</td></tr>\n";
    };
    for (const ReelField& rf : reel_fields(ri)) row(rf.label, utf8_of(rf.text));
    // A date whose three parts are all zero is shown as an empty cell.
    row("Date", (ri.month || ri.day || ri.year) ? reel_date(ri) : "");
    // The total adds the durations stored in the scenes, not out minus in.
    model::WideTimecode total;
    int marked = 0;
    for (const model::SceneRecord& sc : f.scenes) {
        model::wide_timecode_add(total, sc.duration, f.rate);
        if (sc.scene_flags & model::flag_marked) ++marked;
    }
    row("Frame rate", model::frame_rate_name(f.rate));
    row("Scenes", std::to_string(f.scenes.size()) + " (" + std::to_string(marked) + " marked)");
    row("Total duration", model::wide_timecode_text(total, f.rate));
    s += "</table>\n<table class=\"scenes\">\n<thead><tr><th>#</th><th>In</th><th>Out</th><th>Duration</th>"
         "<th>Mode</th><th>Mark</th><th>Reel</th><th>Description</th><th>Pictures</th></tr></thead>\n<tbody>\n";
    int n = 0;
    for (const model::SceneRecord& sc : f.scenes) {
        ++n;
        const long in = model::timecode_frames(sc.in_point, f.rate), out = model::timecode_frames(sc.out_point, f.rate);
        // The out point is the first frame after the scene, so the last picture is one frame
        // earlier: in 100 and out 125 give 124. When out is not after in there is no such frame,
        // and the in point is used again.
        const model::Timecode last = out > in ? model::timecode_of_frames(out - 1, f.rate) : sc.in_point;
        s += "<tr class=\"scene\" data-scene=\"" + std::to_string(n) + "\"><td>" + std::to_string(n) + "</td>";
        s += "<td class=\"tc\">" + model::timecode_text(sc.in_point, f.rate) + "</td>";
        s += "<td class=\"tc\">" + model::timecode_text(sc.out_point, f.rate) + "</td>";
        s += "<td class=\"tc\">" + model::timecode_text(sc.duration, f.rate) + "</td>";
        s += "<td>" + html(model::record_mode_text(sc.scene_flags)) + "</td>";
        s += std::string("<td>") + ((sc.scene_flags & model::flag_marked) ? "*" : "") + "</td>";
        // A log has one reel for all its scenes, taken from its reel information; in any other
        // file each scene is asked for its own tape.
        s += "<td>" + html(f.is_log ? field(ri.id_number, sizeof ri.id_number) : interchange::scene_tape(f, sc)) +
             "</td>";
        s += "<td>" + html(utf8_of(model::description_text(sc))) + "</td>";
        s += "<td class=\"pics\">" + figure(sh, path, n, "In", sc.in_point, f.rate);
        // Halfway from in to out in whole frames: 100 and 125 give 100 + 25 / 2 = 112.
        if (sh.frames == 3)
            s += figure(sh, path, n, "Middle", model::timecode_of_frames(in + (out - in) / 2, f.rate), f.rate);
        s += figure(sh, path, n, "Last", last, f.rate) + "</td></tr>\n";
    }
    s += "</tbody>\n</table>\n</section>\n";
    return s;
}

}  // namespace

int tool_sheet(const std::vector<std::string>& args, ToolIo& io) {
    const Parsed p = options_parse(args, {"-o", "--media", "--frames"}, {"--pdf", "--files"});
    if (const std::optional<int> end = options_exit(io, p, "sheet", sheet_help)) return *end;
    if (p.inputs.empty()) return usage(io, "sheet", "no file given");
    const std::string* o = p.value("-o");
    if (!o || o->empty()) return usage(io, "sheet", "-o NAME.html is needed");
    Sheet sh(io);
    if (const std::string* fr = p.value("--frames")) {
        // Compared as text, so forms such as "03" are turned down as well.
        if (*fr != "2" && *fr != "3") return usage(io, "sheet", "--frames is 2 or 3");
        sh.frames = *fr == "3" ? 3 : 2;
    }
    sh.files = p.has("--files");
    if (sh.files) {
        // With -o out/page.html the files go to out/page_files, but the page refers to them as
        // page_files, relative to itself, so that the two can be moved together. The result of
        // mkdir is not checked: a directory left from an earlier run is used again.
        sh.files_dir = stem_of(*o) + "_files";
        sh.files_link = base_name(sh.files_dir);
        ::mkdir(sh.files_dir.c_str(), 0777);
    }
    if (const std::string* m = p.value("--media")) {
        // Media that does not open is no reason to stop: the page is made with empty frames and
        // the exit code is not affected.
        sh.media_ok = sh.media.open(*m);
        if (!sh.media_ok) io.err << "zemra-tool: " << *m << ": " << sh.media.error() << "; the pictures are empty\n";
    } else {
        io.err << "zemra-tool: no --media given; the pictures are empty\n";
    }
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>";
    page += html(base_name(p.inputs.front())) + (p.inputs.size() > 1 ? " ..." : "") + "</title>\n" + style +
            "</head>\n<body>\n";
    // A log that cannot be read is left out of the page and the others still go in, but the exit
    // code reports the failure at the end.
    int code = exit_ok;
    for (const std::string& path : p.inputs) {
        const std::optional<ReadLog> r = log_read(io, path);
        if (!r) {
            code = exit_failed;
            continue;
        }
        page += log_section(sh, path, *r);
    }
    page += "</body></html>\n";
    // After a failed picture file the page is not written at all, since it would refer to a
    // picture that is not there. Picture files already written stay.
    if (sh.failed || !output_write(io, *o, page)) return exit_failed;
    if (p.has("--pdf") && !print_pdf(io, *o, stem_of(*o) + ".pdf")) return exit_failed;
    return code;
}

}  // namespace tool
