// Arbitrary bytes as a log on the headless drive C:, read by the multi-file search's and the
// report's own reader: the first two bytes choose the texts, options, logic and reel test, the
// rest is the file. Every scene the search hands over passes the scene test, ends its texts within
// their fields and carries the file's reel tag; no more scenes come than the file has records;
// the scan of the directory hears the same scenes; the search on the screen leaves at most 500
// scenes in the list; the report's count is the header's (version 3 on) or at most the records
// there are; read ahead on threads, the sinks hear what they hear from one thread.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "formats/log_format.h"
#include "host/keys.h"
#include "model/scene.h"
#include "search/report.h"
#include "search/search.h"
#include "searchcore/match.h"
#include "searchcore/search_scan.h"
#include "seeds.h"
#include "shell/shell.h"
#include "state/state.h"
#include "support/headless.h"

namespace {

using zm_fuzz::check;

using zm_fuzz::ended;

class Checker : public zemra::SceneCollector {
public:
    explicit Checker(const zemra::SearchTest& t) : t_(t) {}
    void file_searched(const std::string&) override { ++files; }
    bool take(model::SceneRecord& r) override {
        // The description may fill its field; the reel tag's texts end within theirs.
        check(ended(r.reel_id, sizeof r.reel_id) && ended(r.reel_code, sizeof r.reel_code),
              "a text runs past its field");
        check(!(r.scene_flags & model::flag_in_block), "a scene taken holds the block bit");
        check(zemra::scene_passes(t_, r), "a scene handed over fails the test");
        ++scenes;
        return true;
    }
    int files = 0;
    long long scenes = 0;

private:
    const zemra::SearchTest& t_;
};

std::string seed(uint8_t major, uint8_t kind, int n, const char* text) {
    std::string b(158, '\0');
    b[0] = static_cast<char>(major), b[1] = 1, b[2] = static_cast<char>(kind);
    b[3] = static_cast<char>(n);
    std::memcpy(&b[20], "R7\0\0CAM-A", 9);
    for (int i = 0; i < n; ++i) {
        std::string r(83, '\0');
        std::snprintf(&r[14], 57, "%s %d", text, i);
        b += r;
    }
    return std::string("\x01\x00", 2) + b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zm_fuzz::write_seeds_if_asked(
        {seed(3, 26, 4, "a cat"), seed(2, 26, 3, "Cat"), seed(3, 53, 2, "cat"), seed(3, 26, 0, "")});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 2 + 158 + 83 * (zemra::scan_read_records + 20)) return 0;
    const uint8_t opt = data[0], more = data[1];
    const uint8_t* file = data + 2;
    const size_t file_size = size - 2;
    host::HeadlessHost h;
    {
        std::ofstream f(h.host_root + "/F.LOG", std::ios::binary);
        f.write(reinterpret_cast<const char*>(file), static_cast<std::streamsize>(file_size));
    }
    zemra::Zemra z(h);
    if (!zemra::startup_prepare(z)) return 0;
    model::SearchParameters& p = z.search.params;
    const char* const texts[] = {"", "a", "CAT", "cat a"};
    std::snprintf(p.search_string1, sizeof p.search_string1, "%s", texts[opt & 3]);
    std::snprintf(p.search_string2, sizeof p.search_string2, "%s", texts[(opt >> 2) & 3]);
    p.search_logic = static_cast<model::SearchLogic>((opt >> 4) & 3);
    if (opt & 0x40) z.search.flags.set(model::SearchFlag::match_case);
    if (opt & 0x80) z.search.flags.set(model::SearchFlag::whole_words);
    p.search_find = more & 1;
    p.date_mode = static_cast<model::DateMode>((more >> 1) & 3);
    p.search_template.year = static_cast<int8_t>(more >> 3);
    if (more & 0x80) std::snprintf(p.search_template.code, sizeof p.search_template.code, "%s", "cam");

    const long long records = file_size >= 158 ? static_cast<long long>((file_size - 158) / 83) : 0;
    const zemra::SearchTest t(p, zemra::search_match_options(z.search.flags));
    Checker c(t);
    const zemra::FileScan r = zemra::search_scan_file(h.dos, t, "C:\\F.LOG", c);
    check(r != zemra::FileScan::open_failed && r != zemra::FileScan::read_failed, "the file could not be read");
    check(c.scenes <= records, "more scenes than records");
    if (c.files == 0) check(c.scenes == 0, "scenes from a file passed over");

    // The scan of the directory hears the same scenes, a limit after every few of them.
    struct Heard : zemra::ScanSink {
        int started = 0, done = 0, limits = 0;
        long long found_count = 0;
        void file_started(const std::string&) override { ++started; }
        void found(const model::SceneRecord&) override { ++found_count; }
        zemra::ScanStep limit_reached() override { return ++limits, zemra::ScanStep::go_on; }
        zemra::ScanStep file_failed(const std::string&, zemra::FileScan) override { return zemra::ScanStep::stop; }
        void file_done(const std::string&) override { ++done; }
    } heard;
    const int limit = 1 + (more >> 5);
    zemra::search_scan(h.dos, t, "C:\\*.LOG", heard, limit);
    check(heard.found_count == c.scenes && heard.started == c.files, "the scan heard other scenes than the reader");
    check(heard.done == 1 && heard.limits == heard.found_count / limit, "the scan's files or limits miscounted");

    zemra::ReportEntry e;
    if (zemra::report_scan_file(h.dos, t, "C:\\F.LOG", e) == zemra::FileScan::searched) {
        check(file_size > 20 && (file[2] == 26 || file[2] == 53), "a file of another kind reported");
        if (static_cast<int8_t>(file[0]) >= 3)
            check(e.scenes == (file[3] | file[4] << 8), "not the header's count");
        else
            check(e.scenes <= records, "more scenes counted than records");
        check(!zemra::report_block_first("C:\\F.LOG", e).empty() && !zemra::report_block_second(e).empty(), "no block");
    }

    // On the screen: No at the limit, any key for a message.
    if (p.search_string1[0]) {
        h.push_keys({'N', ' ', ' '});
        int n = -2;
        try {
            n = zemra::search_run(z).value_or(-1);
        } catch (const host::ScriptEnd&) {
        }
        check(n == -2 || (n >= 0 && n <= model::max_scenes), "search count out of range");
        check(z.doc.list.count() >= 0 && z.doc.list.count() <= model::max_scenes, "scene count out of range");
        if (n >= 0) check(n == std::min<long long>(c.scenes, model::max_scenes), "not the scenes the reader found");
    }

    // Read ahead on threads, two files of those bytes with a file of another kind between: the
    // sinks hear what they hear when one thread reads them, byte for byte, in the same order.
    ::mkdir((h.host_root + "/TWO").c_str(), 0755);
    for (const char* name : {"/TWO/F.LOG", "/TWO/G.LOG", "/TWO/H.LOG"}) {
        std::ofstream f(h.host_root + name, std::ios::binary);
        if (name[5] == 'G')
            f << "not a log";
        else
            f.write(reinterpret_cast<const char*>(file), static_cast<std::streamsize>(file_size));
    }
    struct Told : zemra::ScanSink, zemra::ReportSink {
        std::string events;
        void file_started(const std::string& path) override { events += "started " + path + "\n"; }
        void found(const model::SceneRecord& r) override {
            events += "found " + std::string(reinterpret_cast<const char*>(&r), sizeof r) + "\n";
        }
        zemra::ScanStep limit_reached() override { return events += "limit\n", zemra::ScanStep::go_on; }
        void reported(const std::string& path, const zemra::ReportEntry& e) override {
            events += "reported " + path + zemra::report_block_first(path, e) + zemra::report_block_second(e);
        }
        zemra::ScanStep file_failed(const std::string& path, zemra::FileScan) override {
            return events += "failed " + path + "\n", zemra::ScanStep::go_on;
        }
        void file_done(const std::string& path) override { events += "done " + path + "\n"; }
    };
    std::string told[2];
    for (const int threads : {1, 3}) {
        const int before = zemra::scan_threads_set(threads);
        Told heard_by;
        zemra::search_scan(h.dos, t, "C:\\TWO\\*.LOG", heard_by, limit);
        zemra::report_scan(h.dos, t, "C:\\TWO\\", zemra::pattern_files(h.dos, "C:\\TWO\\*.LOG"), heard_by);
        told[threads == 1 ? 0 : 1] = heard_by.events;
        zemra::scan_threads_set(before);
    }
    check(told[0] == told[1], "the threads reading ahead told the sinks otherwise than one thread");
    return 0;
}
