#include "search/report.h"

#include "formats/report_block.h"
#include "logfile/log_io.h"
#include "logfile/logfile.h"
#include "screen/dialogs.h"
#include "screen/paths.h"
#include "screen/text.h"
#include "searchcore/match.h"
#include "searchcore/search_scan.h"

namespace zemra {

namespace {

// One file with the report's test made once for the whole run; a file that does not open ends
// the report.
ScanStep file_report(Zemra& z, const SearchTest& t, OutputFile& out, const std::string& path) {
    ReportEntry e;
    switch (report_scan_file(z.host.dos, t, path, e)) {
        case FileScan::open_failed:
            critical_error_handler(z.scr);
            open_error_report(z, -1);
            return ScanStep::stop;
        case FileScan::read_failed:
            // Left out of the report, and the user is told why.
            critical_error_handler(z.scr);
            screen::message_box(z.scr, "Error reading file.");
            return ScanStep::go_on;
        case FileScan::skipped: return ScanStep::go_on;
        case FileScan::searched: break;
    }
    if (output_line(z, out, report_block_first(path, e))) output_line(z, out, report_block_second(e));
    return ScanStep::go_on;
}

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
    const SearchTest t(z.search.params, search_match_options(z.search.flags));
    for (const std::string& name : names) {
        if (z.search.flags.has(model::SearchFlag::ask)) {
            screen::question_set(s, "Report on " + name + "?");
            const screen::Answer a = screen::ask_yes_no(s, 0);
            if (a == screen::Answer::escape) {
                output_close(z, out);
                return false;
            }
            if (a != screen::Answer::yes) continue;
        }
        const ScanStep step = file_report(z, t, out, dir + name);
        z.host.work_tick();
        if (step == ScanStep::stop) break;
    }
    output_close(z, out);
    return true;
}

}  // namespace zemra
