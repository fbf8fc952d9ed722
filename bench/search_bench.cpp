// The multi-file search and the report over an archive of logs, against `grep -c -F` for the same
// text over the same files. The archive (default 5,000 logs of 200 scenes, in one directory of a
// temporary drive C:) is written first and left to stand for two seconds, as an archive does; grep
// reads every file once to warm the cache, then grep, the search (headless, Ask off, case ignored)
// and the report are each timed over a number of runs (default 5), and the best run of each counts. String 1 is in
// 2 of the 200 descriptions of every log (1 %), so the search reaches the 500-scene limit now and
// then and saves the pick list each time (outside the archive), as a user answering Yes would.
//
//   bench_search_bench [number of logs] [runs] [narrow]
//
// With `narrow` the text scan uses the narrower lanes every processor of its kind has, as on a
// processor without the wider ones.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "formats/log_format.h"
#include "host/keys.h"
#include "logfile/logfile.h"
#include "search/report.h"
#include "search/search.h"
#include "searchcore/match.h"
#include "shell/shell.h"
#include "state/state.h"
#include "support/headless.h"

extern char** environ;

namespace {

constexpr int scenes_per_log = 200;
constexpr const char* needle = "lighthouse";

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

const char* const words[] = {"wide", "shot",    "of",     "the",   "harbour", "boats", "leaving", "at",
                             "dawn", "close",   "up",     "crane", "gulls",   "over",  "pier",    "interview",
                             "with", "skipper", "nets",   "rain",  "on",      "deck",  "pan",     "left",
                             "to",   "market",  "stalls", "fish",  "ice"};

// One log of the archive: scene i's description is made of words, with the needle in two of them.
std::vector<uint8_t> log_bytes(int n) {
    std::vector<uint8_t> b(zemra::log_file_size(scenes_per_log), 0);
    b[0] = 3, b[1] = 1, b[2] = zemra::kind_log;
    b[3] = scenes_per_log & 0xFF, b[4] = scenes_per_log >> 8;
    model::ReelInfo r;
    std::snprintf(r.id_number, sizeof r.id_number, "%03d", n % 1000);
    std::snprintf(r.code, sizeof r.code, "C%05d", n % 100000);
    std::snprintf(r.project, sizeof r.project, "Harbour %d", n / 100);
    std::memcpy(&b[20], &r, sizeof r);
    unsigned seed = static_cast<unsigned>(n) * 2654435761u + 1;
    for (int i = 0; i < scenes_per_log; ++i) {
        model::SceneRecord s;
        s.in_point = {1, static_cast<int8_t>(i % 60), 0, 0};
        s.out_point = {1, static_cast<int8_t>(i % 60), 30, 0};
        s.duration = {0, 0, 30, 0};
        s.scene_flags = model::default_record_mode;
        std::string d = "Sc " + std::to_string(i + 1) + ":";
        while (d.size() < 48) {
            seed = seed * 1103515245u + 12345u;
            d += " ";
            d += words[(seed >> 16) % (sizeof words / sizeof *words)];
        }
        if (i == 37 || i == 151) d = "Sc " + std::to_string(i + 1) + ": the old lighthouse at dusk";
        std::snprintf(s.description, sizeof s.description, "%s", d.c_str());
        std::memcpy(&b[158 + 83 * i], &s, sizeof s);
    }
    return b;
}

// grep -c -F needle over the files, standard output to /dev/null; its exit code.
int grep_run(const std::vector<std::string>& files) {
    std::vector<std::string> args{"grep", "-c", "-F", needle};
    args.insert(args.end(), files.begin(), files.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int e = posix_spawnp(&pid, "grep", &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (e != 0) {
        std::fprintf(stderr, "grep: %s\n", std::strerror(e));
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int logs = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    const bool narrow = argc > 3 && std::strcmp(argv[3], "narrow") == 0;
    if (narrow) zemra::text_scan_wide_lanes(false);
    host::HeadlessHost h;
    zemra::Zemra z(h);
    zemra::startup_prepare(z);
    zemra::main_screen_draw(z);

    // The archive in C:\ARCHIVE; the pick lists saved at the limit go to C:\OUT.
    const std::string dir = h.host_root + "/ARCHIVE";
    ::mkdir(dir.c_str(), 0755);
    ::mkdir((h.host_root + "/OUT").c_str(), 0755);
    std::vector<std::string> files;
    const Clock::time_point w = Clock::now();
    for (int n = 0; n < logs; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/R%05d.LOG", n);
        files.push_back(dir + name);
        const std::vector<uint8_t> b = log_bytes(n);
        std::ofstream(files.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    std::printf("archive: %d logs of %d scenes (%u bytes each), written in %.2f s\n", logs, scenes_per_log,
                zemra::log_file_size(scenes_per_log), seconds_since(w));

    // A user's archive has stood for a while: the file services keep a directory's listing only
    // once the directory has not changed for two seconds (see host::DosFs), so wait for that.
    {
        struct stat ds {};
        for (;;) {
            if (::stat(dir.c_str(), &ds) != 0 || std::time(nullptr) - std::max(ds.st_mtime, ds.st_ctime) >= 2) break;
            ::usleep(100 * 1000);
        }
    }
    grep_run(files);  // warms the cache
    double grep_s = 1e9, search_s = 1e9, report_s = 1e9;
    std::snprintf(z.search.params.search_path, sizeof z.search.params.search_path, "C:\\ARCHIVE\\");
    std::snprintf(z.search.params.search_string1, sizeof z.search.params.search_string1, "%s", needle);
    const long long matches = 2LL * logs;
    int found = -1;
    bool reported = false;
    for (int run = 0; run < runs; ++run) {
        Clock::time_point t = Clock::now();
        grep_run(files);
        const double g = seconds_since(t);
        grep_s = std::min(grep_s, g);

        std::snprintf(z.doc.current_file, sizeof z.doc.current_file, "C:\\OUT\\NOFILE.LOG");
        // Each limit: Yes, the directory and TEMP.PIK kept, and Yes to replacing it once it exists.
        std::vector<int> keys;
        for (long long i = 0; i < matches / model::max_scenes; ++i) {
            keys.insert(keys.end(), {'Y', host::key::enter, host::key::enter});
            if (i > 0 || run > 0) keys.push_back('Y');
        }
        if (matches == 0) keys.push_back(' ');  // "Search unsuccessful!"
        h.push_keys_paced(keys);
        t = Clock::now();
        try {
            found = zemra::search_run(z).value_or(-1);
        } catch (const host::ScriptEnd&) {
            std::fprintf(stderr, "the search asked more than expected\n");
            return 1;
        }
        const double sr = seconds_since(t);
        search_s = std::min(search_s, sr);

        // The report of every log into C:\OUT\REPORT.TXT (Yes to replacing it from the second run).
        std::vector<int> rkeys{host::key::enter, 'R', 'E', 'P', 'O', 'R', 'T', '.', 'T', 'X', 'T', host::key::enter};
        if (run > 0) rkeys.push_back('Y');
        h.push_keys_paced(rkeys);
        t = Clock::now();
        try {
            reported = zemra::report_run(z);
        } catch (const host::ScriptEnd&) {
            std::fprintf(stderr, "the report asked more than expected\n");
            return 1;
        }
        const double rr = seconds_since(t);
        report_s = std::min(report_s, rr);
        std::printf("run %d: grep %.3f s, search %.3f s (%.2f), report %.3f s (%.2f)%s\n", run + 1, g, sr, sr / g, rr,
                    rr / g, run == 0 ? "  (the program's first look at the archive)" : "");
    }

    // Where the time goes: opening and closing each log through the DOS file services.
    Clock::time_point t = Clock::now();
    for (int n = 0; n < logs; ++n) {
        char name[40];
        std::snprintf(name, sizeof name, "C:\\ARCHIVE\\R%05d.LOG", n);
        const int fd = h.dos.open(name, host::OpenMode::read_only);
        if (fd >= 0) h.dos.close(fd);
    }
    const double open_s = seconds_since(t);

    // And the saves at the limit: as many, of 500 scenes each, to the same directory.
    const long long saves = matches / model::max_scenes;
    t = Clock::now();
    for (long long i = 0; i < saves; ++i) zemra::log_save(z, "C:\\OUT\\AGAIN.PIK", model::max_scenes);
    const double save_s = seconds_since(t);

    std::printf("best of %d runs each, warm cache%s\n", runs, narrow ? ", narrow lanes" : "");
    std::printf("grep -c -F:  %8.3f s\n", grep_s);
    std::printf(
        "search:      %8.3f s  (%lld scenes found, %lld saves at the limit, %d in the list at the end)"
        "  search/grep = %.2f\n",
        search_s, matches, saves, found, search_s / grep_s);
    std::printf("report:      %8.3f s  (%s)  report/grep = %.2f\n", report_s, reported ? "written" : "NOT written",
                report_s / grep_s);
    std::printf("of which, measured alone:\n");
    std::printf("  opening and closing each log through the DOS file services: %8.3f s (%.3f ms a file)\n", open_s,
                1000.0 * open_s / logs);
    std::printf("  %lld saves of 500 scenes:                                   %8.3f s\n", saves, save_s);
    return 0;
}
