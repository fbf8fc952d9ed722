// search and report: the Search menu's multi-file search and its report over a host directory,
// seen as drive C: of the DOS layer, through the same scan.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "dosfs/dos_fs.h"
#include "formats/fields.h"
#include "formats/report_block.h"
#include "formats/text_output.h"
#include "interchange/interchange.h"
#include "searchcore/search_scan.h"
#include "tool/common.h"
#include "tool/host_files.h"
#include "tool/tool.h"

namespace tool {

namespace {

// Turns command-line arguments into one scan over a host directory and turns what the scan reports
// into output and an exit code. Both commands run in the same order: parse the options, build the
// search parameters, mount the directory as drive C:, list the files that fit the pattern, then
// scan. The scan calls back into a sink, which gathers results and remembers a failure, since the
// callbacks can only ask the scan to stop. The command reads the sink's state after the scan and
// picks the exit code from it. Search gathers scenes in memory and may write pick lists during the
// scan; report delivers nothing until the scan has ended without a failure.
const char* const search_help =
    "Usage: zemra-tool search DIR --string1 TEXT [OPTIONS] [-o OUT.PIK | --format csv [-o OUT.csv]]\n"
    "Searches the logs in DIR whose names fit the mask (pick lists are passed over) as Search > Search\n"
    "does, and writes the scenes whose descriptions pass, each tagged with its reel's ID # and Code:\n"
    "as pick lists (at 500 scenes OUT.PIK, then OUT2.PIK, OUT3.PIK, ...) or as one CSV file (to\n"
    "standard output without -o). The texts are UTF-8, taken into the PC character set.\n"
    "\n"
    "  --string1 TEXT      the text looked for (up to 22 characters)\n"
    "  --logic L           how String 2 takes part: ignore (default), and, or, not\n"
    "  --string2 TEXT      the second text (up to 22 characters)\n"
    "  --case C            match (upper and lower case must agree) or ignore (default)\n"
    "  --words W           yes (whole words only) or no (default)\n"
    "  --mask MASK         the files searched (default *.LOG)\n"
    "  --id, --code, --project, --producer, --location, --client TEXT\n"
    "                      the reel template: each text must be found in the same field of a\n"
    "                      log's reel information\n"
    "  --date MODE:MM/DD/YY  the template's date and its test: ignore, match, before, after\n"
    "  --find on|off       whether the template applies (on when one of its fields is given)\n"
    "  --rate R            the frame rate of the logs searched: 30 (default), 25, 24, 29.97df;\n"
    "                      the scenes of logs at another rate are left out and counted\n"
    "  --format pik|csv    the output (default pik)\n"
    "  -o OUT              the pick list, or the CSV file\n"
    "A progress bar is shown on standard error when it is a terminal. Nothing found: exit 1.\n";

// The options named here must stay in step with the set tool_report builds, which has no
// --string1, --string2, --logic or --rate.
const char* const report_help =
    "Usage: zemra-tool report DIR [--mask MASK] [TEMPLATE OPTIONS] [-o FILE]\n"
    "Writes the report of Search > Zemra report: for every log and pick list in DIR whose name fits\n"
    "the mask (default *.LOG) and whose reel fits the template, its path (DIR as drive C:), number\n"
    "of scenes, kind and reel information, as a DOS text file, to FILE (whole or not at all) or to\n"
    "standard output. The template options, --case and --words are those of zemra-tool search.\n";

// The directory as drive C:, its root the search path; false after the error line.
bool drive_set(ToolIo& io, host::DosFs& dos, const std::string& dir, model::SearchParameters& p) {
    if (!is_directory(dir)) {
        fail(io, dir, "no such directory");
        return false;
    }
    // From here on dos answers for this directory, so the pattern may be listed and scanned only
    // after this call has succeeded.
    if (dos.start(dir) != host::DosStart::ok) {
        fail(io, dir, "can not be used as a drive");
        return false;
    }
    // Overwrites the search path in the caller's parameters; search_pattern must therefore be
    // called after drive_set, or the pattern would lack this root.
    zemra::field_put(p.search_path, "C:\\");
    return true;
}

// The host file behind a DOS path of drive C:, for the messages.
std::string host_name(host::DosFs& dos, const std::string& dir, const std::string& dos_path) {
    // When the DOS layer gives no host path, the name is pieced together from the last DOS
    // component: with dir "reels", C:\A.LOG becomes reels/A.LOG. That is good enough for a
    // message, but is not proof that such a file exists.
    const std::string h = dos.host_path(dos_path);
    if (!h.empty()) return h;
    const size_t at = dos_path.find_last_of('\\');
    return path_in(dir, at == std::string::npos ? dos_path : dos_path.substr(at + 1));
}

// Reads the error state dos holds at the moment of the call, so it belongs directly after the
// failure, before another call on dos. The host's error wins when there is one; the DOS number is
// the fallback.
std::string dos_error_text(const host::DosFs& dos) {
    if (dos.last_host_error() != 0) return std::strerror(dos.last_host_error());
    return "could not be read (DOS error " + std::to_string(dos.last_error()) + ")";
}

// The bar on the error stream while files are searched, when it is a terminal.
class Progress {
public:
    // total must be at least the number of file_begun calls to come: the bar's empty part is width
    // - filled, which must not go below zero.
    Progress(ToolIo& io, size_t total) : io_(io), total_(total) {}
    void file_begun() {
        ++done_;
        // The count goes on without a terminal, but nothing is drawn. The test for zero also
        // guards the division below.
        if (!io_.err_is_terminal || total_ == 0) return;
        const int width = 40;
        // Whole-number division, multiplied first so that the fraction is not lost: of 3 files,
        // the first fills 13 cells, the second 26 and the third 40.
        const int filled = static_cast<int>(done_ * width / total_);
        // Draws only when a cell changes, so 1000 files cost 41 draws rather than 1000. The last
        // file is drawn regardless, so that the count ends at the total. shown_ starts at -1 so
        // that a first bar with 0 cells is still drawn.
        if (filled == shown_ && done_ != total_) return;
        shown_ = filled;
        io_.err << "\rSearching [" << std::string(static_cast<size_t>(filled), '#')
                << std::string(static_cast<size_t>(width - filled), '-') << "] " << done_ << "/" << total_ << " files"
                << std::flush;
        drawn_ = true;
    }
    ~Progress() {
        // Blanks 80 columns and returns to the line's start. The bar's fixed text and cells take
        // 59 of them, leaving 21 for the two counts and their slash.
        if (drawn_) io_.err << "\r" << std::string(80, ' ') << "\r" << std::flush;
    }

private:
    ToolIo& io_;
    size_t total_;
    size_t done_ = 0;
    int shown_ = -1;
    bool drawn_ = false;
};

// The scan's scenes: every limit of them written as the next pick list, or all kept for the CSV.
class ToolSink : public zemra::ScanSink {
public:
    // dir and pik are kept as a reference and a pointer, not copied, so the caller's strings must
    // outlive the sink. pik may be null for CSV output, where write_pick must not be called.
    ToolSink(ToolIo& io, host::DosFs& dos, const std::string& dir, Progress& progress, const std::string* pik,
             model::FrameRate rate)
        : io_(io), dos_(dos), dir_(dir), progress_(progress), pik_(pik), rate_(rate) {}

    // Used only to move the bar on; no file is turned down here.
    zemra::FileChoice file_offered(const std::string&) override {
        progress_.file_begun();
        return zemra::FileChoice::search;
    }
    void found(const model::SceneRecord& r) override {
        scenes_.push_back(r);
        ++total_;
    }
    void other_rate() override { ++other_rate_; }
    // A written list empties scenes_, which makes room for the next ones; a failed write ends the
    // scan.
    zemra::ScanStep limit_reached() override { return write_pick() ? zemra::ScanStep::go_on : zemra::ScanStep::stop; }
    zemra::ScanStep file_failed(const std::string& path, zemra::FileScan) override {
        // The error line is printed here, so tool_search only has to return the exit code. Pick
        // lists written before the failure are left in place.
        fail(io_, host_name(dos_, dir_, path), dos_error_text(dos_));
        failed_ = true;
        return zemra::ScanStep::stop;
    }

    // The scenes not yet written as the next pick list; false after the error line.
    bool write_pick() {
        // Counted up before use, so the first list gets number 1 (OUT.PIK) and the second number 2
        // (OUT2.PIK).
        const std::string path = numbered_path(*pik_, ++written_);
        const std::string bytes = zemra::log_file_bytes(scenes_, model::ReelInfo{}, false, record_style(), rate_);
        // Emptied before the write is tried: a list that fails to be written can't be tried again
        // from here, and failed_ makes the command end.
        scenes_.clear();
        if (!output_write(io_, path, bytes)) {
            failed_ = true;
            return false;
        }
        return true;
    }

    bool failed() const { return failed_; }
    long total() const { return total_; }
    long skipped() const { return other_rate_; }
    const std::vector<model::SceneRecord>& scenes() const { return scenes_; }

private:
    ToolIo& io_;
    host::DosFs& dos_;
    const std::string& dir_;
    Progress& progress_;
    const std::string* pik_;
    model::FrameRate rate_;
    std::vector<model::SceneRecord> scenes_;
    // Counted apart from scenes_, which write_pick empties.
    long total_ = 0;
    long other_rate_ = 0;
    int written_ = 0;
    bool failed_ = false;
};

}  // namespace

// The sink's results are checked in a fixed order after the scan: a failure first, then whether
// anything was found, and only then the remaining output.
int tool_search(const std::vector<std::string>& args, ToolIo& io) {
    // A copy, because the shared set is const and also serves report.
    std::set<std::string> with_value = search_value_options;
    with_value.insert({"--format", "-o", "--rate"});
    const Parsed p = options_parse(args, with_value, {});
    if (const std::optional<int> end = options_exit(io, p, "search", search_help)) return *end;
    if (p.inputs.size() != 1) return usage(io, "search", "one directory is searched");
    std::string why;
    std::optional<SearchSetup> setup = search_setup(p, true, &why);
    if (!setup) return usage(io, "search", why);
    const std::string format = p.value("--format") ? *p.value("--format") : "pik";
    if (format != "pik" && format != "csv") return usage(io, "search", "--format is pik or csv");
    const std::string* o = p.value("-o");
    // This check is what lets write_pick dereference the sink's path without testing it.
    if (format == "pik" && !o) return usage(io, "search", "the pick list needs -o OUT.PIK");
    if (o && o->empty()) return usage(io, "search", "-o needs a file name");
    model::FrameRate rate = model::FrameRate::fps30;
    if (const std::string* r = p.value("--rate")) {
        const std::optional<model::FrameRate> given = rate_option(*r);
        if (!given) return usage(io, "search", "--rate is one of 30, 25, 24, 29.97df");
        rate = *given;
    }

    const std::string& dir = p.inputs[0];
    host::DosFs dos;
    if (!drive_set(io, dos, dir, setup->params)) return exit_failed;
    const std::string pattern = zemra::search_pattern(setup->params);
    // Listed ahead of the scan for the bar's total and to tell "no file fits" from "no scene
    // found"; the scan itself is given the pattern.
    const size_t files = zemra::pattern_files(dos, pattern).size();
    if (files == 0) return fail(io, dir, std::string("no file fits ") + setup->params.search_mask);
    Progress progress(io, files);
    ToolSink sink(io, dos, dir, progress, o, rate);
    zemra::SearchTest test(setup->params, setup->options);
    test.rate = rate;
    // The limit decides when limit_reached is called. For CSV it is set out of practical reach, so
    // the scenes stay in memory until the end.
    zemra::search_scan(dos, test, pattern, sink, format == "pik" ? model::max_scenes : INT_MAX);
    if (sink.skipped() > 0)
        io.err << "zemra-tool: " << sink.skipped() << (sink.skipped() == 1 ? " scene" : " scenes")
               << " of another frame rate skipped\n";
    if (sink.failed()) return exit_failed;
    // Tests the total, not scenes(), which may be empty just because the last list has been
    // written.
    if (sink.total() == 0) return fail(io, dir, "no scene found");
    if (format == "pik") {
        // Writes the remainder: of 1200 scenes at 500 a list, the last 200. When the scan's last
        // write left nothing over, no empty list is added.
        if (!sink.scenes().empty() && !sink.write_pick()) return exit_failed;
        return exit_ok;
    }
    zemra::LogFile found;
    found.is_log = false;
    found.rate = rate;
    found.scenes = sink.scenes();
    const interchange::Source source{base_name(dir), std::move(found)};
    // An empty path stands for standard output.
    return output_write(io, o ? *o : std::string(), interchange::export_csv(source, {})) ? exit_ok : exit_failed;
}

int tool_report(const std::vector<std::string>& args, ToolIo& io) {
    std::set<std::string> with_value = search_value_options;
    with_value.insert("-o");
    // With these taken out, options_parse treats them as unknown options and reports an error
    // instead of silently ignoring them.
    with_value.erase("--string1");
    with_value.erase("--string2");
    with_value.erase("--logic");
    const Parsed p = options_parse(args, with_value, {});
    if (const std::optional<int> end = options_exit(io, p, "report", report_help)) return *end;
    if (p.inputs.size() != 1) return usage(io, "report", "one directory is reported on");
    std::string why;
    std::optional<SearchSetup> setup = search_setup(p, false, &why);
    if (!setup) return usage(io, "report", why);
    const std::string* o = p.value("-o");
    if (o && o->empty()) return usage(io, "report", "-o needs a file name");

    const std::string& dir = p.inputs[0];
    host::DosFs dos;
    if (!drive_set(io, dos, dir, setup->params)) return exit_failed;
    // Declared after dos, so it is released before dos is destroyed.
    const host::DosFs::RootHold hold(dos);
    const std::string pattern = zemra::search_pattern(setup->params);
    const std::string dos_dir = zemra::pattern_directory(pattern);
    const std::vector<std::string> names = zemra::pattern_files(dos, pattern);
    if (names.empty()) return fail(io, dir, std::string("no file fits ") + setup->params.search_mask);
    const zemra::SearchTest test(setup->params, setup->options);
    // The files are read on the read-ahead threads as the program's report reads them; the
    // first that can not be read ends the report.
    // The text goes to a spool as it comes (as much memory for 50,000 logs as for 5), and to
    // its place only once every file was read.
    struct TextSink : zemra::ReportSink {
        Spool text;
        // Once false it stays false: add runs first and its answer is then combined with the
        // earlier one, so a later success can't hide a lost piece.
        bool spooled = true;
        std::optional<std::pair<std::string, std::string>> failed;  // its path and the error
        host::DosFs& dos;
        explicit TextSink(host::DosFs& d) : dos(d) {}
        void reported(const std::string& path, const zemra::ReportEntry& e) override {
            spooled = text.add(zemra::dos_text_bytes(zemra::report_block_first(path, e))) && spooled;
            spooled = text.add(zemra::dos_text_bytes(zemra::report_block_second(e))) && spooled;
        }
        zemra::ScanStep file_failed(const std::string& path, zemra::FileScan) override {
            // The error text is taken now, while dos still holds this failure; the message itself
            // waits until the scan has returned.
            failed.emplace(path, dos_error_text(dos));
            return zemra::ScanStep::stop;
        }
    } sink(dos);
    if (!sink.text.open()) return fail(io, "a temporary file", std::strerror(errno));
    zemra::report_scan(dos, test, dos_dir, names, sink);
    // Both checks come before any output, so an unreadable file or an incomplete spool leaves FILE
    // untouched and standard output empty.
    if (sink.failed) return fail(io, host_name(dos, dir, sink.failed->first), sink.failed->second);
    if (!sink.spooled) return fail(io, "a temporary file", "could not be written");
    if (o) {
        const std::string why = file_write_spooled(*o, sink.text);
        if (!why.empty()) return fail(io, *o, why);
        return exit_ok;
    }
    // Answering false once the stream has failed stops each_piece, so the rest of a long report
    // isn't read for nothing.
    const bool written = sink.text.each_piece([&](const char* p, size_t n) {
        io.out.write(p, static_cast<std::streamsize>(n));
        return static_cast<bool>(io.out);
    });
    // Buffered bytes may fail only when they are flushed, so the stream is tested again
    // afterwards.
    io.out.flush();
    if (!written || !io.out) return fail(io, "standard output", "could not be written");
    return exit_ok;
}

}  // namespace tool
