#include "search/report.h"

#include "formats/report_block.h"
#include "logfile/log_io.h"
#include "logfile/logfile.h"
#include "screen/dialogs.h"
#include "screen/paths.h"
#include "screen/text.h"
#include "search/search.h"
#include "searchcore/match.h"
#include "searchcore/search_scan.h"

namespace zemra {

namespace {

// The report on the screen and into the file: the question before each file, the two texts of
// each file reported, the messages of a failed file.
class ReportFileSink : public ReportSink {
public:
    ReportFileSink(Zemra& z, OutputFile& out) : z_(z), out_(out) {}

    bool asks_before_each_file() const override { return z_.search.flags.has(model::SearchFlag::ask); }
    FileChoice file_offered(const std::string& name) override {
        const FileChoice c = file_offer_ask(z_, "Report on ", name);
        if (c == FileChoice::stop) escaped_ = true;
        return c;
    }
    void reported(const std::string& path, const ReportEntry& e) override {
        if (!output_line(z_, out_, report_block_first(path, e))) return;
        output_line(z_, out_, report_block_second(e));
    }
    // A file that can not be read is left out of the report.
    ScanStep file_failed(const std::string&, FileScan error) override { return file_failure_show(z_, error); }
    void file_done(const std::string&) override { z_.host.work_tick(); }
    void waiting() override { z_.host.work_tick(); }

    bool escaped() const { return escaped_; }

private:
    Zemra& z_;
    OutputFile& out_;
    bool escaped_ = false;  // ESC at the question before a file
};

}  // namespace

bool report_run(Zemra& z) {
    screen::Screen& s = z.scr;
    const std::string pattern = search_pattern(z.search.params);
    const std::string dir = pattern_directory(pattern);
    char work[81];
    screen::copy_field(work, screen::path_directory(std::string(z.doc.current_file)));
    if (!file_name_prompt(z, work)) return false;
    if (z.host.dos.exists(work)) {
        screen::question_set(s, "Replace existing file?");
        if (screen::ask_yes_no(s, 0) != screen::Answer::yes) return false;
    }
    OutputFile out;
    if (!output_open(z, out, work)) return false;
    const host::DosFs::RootHold hold(z.host.dos);  // one opening of the drive's root for every file
    const std::vector<std::string> names = pattern_files(z.host.dos, pattern);
    if (!names.empty())
        screen::prompt_text(s, " Producing report file ...", static_cast<uint8_t>(s.colours.prompt | 0x80));
    ReportFileSink sink(z, out);
    report_scan(z.host.dos, SearchTest(z.search.params, search_match_options(z.search.flags)), dir, names, sink);
    output_close(z, out);
    return !sink.escaped();
}

}  // namespace zemra
