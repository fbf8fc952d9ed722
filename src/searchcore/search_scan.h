// The scanning core of the multi-file search and of the report: the scene and reel tests, the
// files a search pattern names, the reading of one log or pick list file through the DOS file
// services, and the scan of a directory handing what it finds to a sink. It shows nothing and
// asks nothing, so a batch run can use it as the screen does; the screen's flows (search/search.h,
// search/report.h) are sinks of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dosfs/dos_fs.h"
#include "formats/report_block.h"
#include "model/reel_info.h"
#include "model/scene.h"
#include "model/search_parameters.h"
#include "searchcore/match.h"

namespace zemra {

// The search's texts and options, taken once for a run.
struct SearchTest {
    SearchTest(const model::SearchParameters& p, model::MatchOptions o);
    // The String 1 / Logic / String 2 test on a description.
    bool description_passes(std::string_view description) const;

    const model::SearchParameters& params;
    model::MatchOptions options;
    std::string_view string1, string2;
    // When every description that passes holds String 1 (all logics but OR, String 1 not
    // empty): where String 1 occurs, so a file's records need be tested only there.
    std::optional<TextScan> string1_scan;
    // The list's frame rate: the scenes of a log at another rate are not taken, only counted.
    model::FrameRate rate = model::FrameRate::fps30;
};

// True when the scene's description passes the String 1 / Logic / String 2 test; nothing else
// of the scene is looked at.
bool scene_passes(const SearchTest& t, const model::SceneRecord& s);
// True when search_find is off, or every non-empty text of the template is found in the same
// field of the reel and the reel's date passes the date mode. A reel with no date (00/00/00) is
// neither before nor after any date; a template with no date is earlier than every date.
bool reel_passes(const SearchTest& t, const model::ReelInfo& r);
// Dates as month, day, two-digit year: -1 when a is earlier than b, 1 when later, 0 when equal.
// Years, then months, then days. A two-digit year is read in a window: 70-99 are 1970-1999, 00-69
// are 2000-2069 (so 26 comes after 92). The stored bytes stay the two digits.
int reel_date_compare(int a_month, int a_day, int a_year, int b_month, int b_day, int b_year);

// The pattern the search and the report go through: the directory part of search_path followed
// by search_mask (an empty mask first becomes "*.LOG").
std::string search_pattern(model::SearchParameters& p);
// The directory part of a pattern or path, up to and with its last backslash or colon.
std::string pattern_directory(const std::string& pattern);
// The names of the normal files that fit the pattern, in the order of the directory search.
std::vector<std::string> pattern_files(host::DosFs& dos, const std::string& pattern);

// Scene records read per read call after the header and reel information (a log of this many
// scenes or fewer is read in one call).
constexpr int scan_read_records = 3000;

// What reading one file came to.
enum class FileScan {
    searched,     // read to its end, or stopped by the collector
    skipped,      // not a log (or pick list, for the report), too short, or the reel failed the test
    open_failed,  // dos.last_error() tells why
    read_failed,  // a read failed part way (the scenes handed over so far stand)
};

// Takes the scenes the search collects from one log.
class SceneCollector {
public:
    virtual ~SceneCollector() = default;
    // The file is a log whose reel passed; its scenes come next.
    virtual void file_searched(const std::string& path) = 0;
    // A scene that passed, with its texts ended within their fields and the log's ID # and Code
    // as its reel tag (file_colour as read). False stops the reading of this file.
    virtual bool take(model::SceneRecord& r) = 0;
    // A scene that passed in a log at another frame rate than the search's: not taken.
    virtual void other_rate() {}
};

// Reads the log at path for the search: its header must be a log's, its reel information whole
// and passing reel_passes; then each scene whose description passes goes to the collector.
FileScan search_scan_file(host::DosFs& dos, const SearchTest& t, const std::string& path, SceneCollector& c);

// What a sink answers the scan: go on, or end the scan there.
enum class ScanStep { go_on, stop };
// What a sink makes of a file the pattern names, before it is opened.
enum class FileChoice { search, pass_over, stop };

// The multi-file search and the report read and test the files on a few threads ahead of the
// sink, which hears everything on the calling thread, in the order and with the results of a
// reading one file after the other.
// The threads that read ahead: as many as the cores the process may run on, at most 16 (the
// taking thread does a file itself when its turn comes before a thread started it); 1 reads every file
// on the calling thread alone, when it is its turn.
int scan_threads();
// Test-only: sets that number (0: as the machine's cores again); the setting before.
int scan_threads_set(int n);
// While files are read from the disk rather than the cache, each thread opens a few at a time
// and has the host read them all at once. Test-only: every file is taken as read from the disk
// (on), or as measured (off); the setting before.
bool scan_as_from_disk(bool on);

// Hears that the scan waits for a file the threads have not finished yet: about every 10 ms of
// waiting, so that the screen and the signals are seen to.
class ScanWaiter {
public:
    virtual ~ScanWaiter() = default;
    virtual void waiting() {}
};

// Hears the scan of a directory, file by file in the order of the directory search.
class ScanSink : public ScanWaiter {
public:
    // True when file_offered asks the user: each file is then read only once it is chosen.
    virtual bool asks_before_each_file() const { return false; }
    // A file the pattern names (its name as the directory search gives it), before it is opened:
    // search it, pass it over, or end the scan.
    virtual FileChoice file_offered(const std::string& name) {
        (void)name;
        return FileChoice::search;
    }
    // The file at path is a log whose reel passed; its scenes come next.
    virtual void file_started(const std::string& path) { (void)path; }
    // A scene that passed, as SceneCollector::take has it.
    virtual void found(const model::SceneRecord& r) = 0;
    // A scene that passed in a log at another frame rate than the search's, left out.
    virtual void other_rate() {}
    // The scan's limit of scenes was found (since the start, or since the last go on): go on,
    // counting again from none, or stop.
    virtual ScanStep limit_reached() { return ScanStep::stop; }
    // The file at path could not be opened (open_failed; dos.last_error() tells why) or read to
    // its end (read_failed; the scenes found before stand): go on with the next file, or stop.
    virtual ScanStep file_failed(const std::string& path, FileScan error) = 0;
    // Ends every file the sink chose to search, whatever came of it (read, found no log or its
    // reel failing the test, failed), also the one the scan stops at.
    virtual void file_done(const std::string& path) { (void)path; }
};

// The multi-file search of every log the pattern names (pick lists and other files are passed
// over), each read with search_scan_file; the scenes that pass go to the sink, and after every
// limit of them it is asked whether to go on.
void search_scan(host::DosFs& dos, const SearchTest& t, const std::string& pattern, ScanSink& sink,
                 int limit = model::max_scenes);

// Reads what the report needs of the file at path: a log or pick list whose reel information is
// there (at least one byte of it) and passes reel_passes. The number of scenes is the header's
// for version 3 and up; for older files the whole records to the end of the file are counted.
FileScan report_scan_file(host::DosFs& dos, const SearchTest& t, const std::string& path, ReportEntry& e);

// Hears the report's reading of the files, file by file in the order given.
class ReportSink : public ScanWaiter {
public:
    // As ScanSink's.
    virtual bool asks_before_each_file() const { return false; }
    virtual FileChoice file_offered(const std::string& name) {
        (void)name;
        return FileChoice::search;
    }
    // The file at path is a log or pick list that passed, as report_scan_file read it.
    virtual void reported(const std::string& path, const ReportEntry& e) = 0;
    // As ScanSink's (the report's read of the file failed).
    virtual ScanStep file_failed(const std::string& path, FileScan error) = 0;
    // Ends every file the sink chose, whatever came of it.
    virtual void file_done(const std::string& path) { (void)path; }
};

// The report's reading of the files of dir named (in their order), each with report_scan_file.
void report_scan(host::DosFs& dos, const SearchTest& t, const std::string& dir, const std::vector<std::string>& names,
                 ReportSink& sink);

}  // namespace zemra
