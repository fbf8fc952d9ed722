// What the journal costs a change, beside the quick save: lists of 50 and 500 scenes in a
// directory (the current one unless given), one scene's description changed before each write;
// each journal write (the list's image encoded, written to a temporary file, flushed to the disk,
// renamed over the journal, the directory flushed) and each quick save (Ctrl S: the log written
// the same way) timed alone. Prints the median and the 99th percentile of each.
// Usage: bench_journal_cost [dir] [changes]   (300 changes by default)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "logfile/guard.h"
#include "logfile/logfile.h"
#include "shell/shell.h"
#include "support/headless.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Figures {
    double median, p99;
};

Figures figures(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)]};
}

void change(zemra::Zemra& z, int i) {
    model::SceneRecord& r = z.doc.list.scenes[static_cast<size_t>(i % z.doc.list.count())];
    std::snprintf(r.description, sizeof r.description, "Change %d", i);
    z.set_modified();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = std::filesystem::absolute(argc > 1 ? argv[1] : ".").string();
    const int changes = argc > 2 ? std::max(10, std::atoi(argv[2])) : 300;
    const std::string work = dir + "/zemra-journal-cost-" + std::to_string(::getpid());
    std::filesystem::create_directories(work + "/state");
    ::setenv("XDG_STATE_HOME", (work + "/state").c_str(), 1);
    std::printf("journal write and quick save, %d changes each, in %s\n", changes, dir.c_str());
    for (const int scenes : {50, 500}) {
        host::HeadlessHost h;
        h.dos.map_drive(3, work);
        h.dos.start(work);
        zemra::Zemra z(h);
        zemra::startup_prepare(z);
        zemra::guard_start(z);
        for (int i = 0; i < scenes; ++i) {
            model::SceneRecord r;
            r.in_point = {1, static_cast<int8_t>(i % 60), 0, 0};
            r.out_point = {1, static_cast<int8_t>(i % 60), 30, 0};
            r.scene_flags = model::default_record_mode;
            z.doc.list.append(r);
        }
        std::strcpy(z.doc.current_file, "C:\\COST.LOG");
        if (!zemra::log_save(z, z.doc.current_file, z.doc.list.count())) {
            std::fprintf(stderr, "the first save failed\n");
            return 1;
        }
        std::vector<double> journal, save;
        for (int i = 0; i < changes; ++i) {
            change(z, i);
            const Clock::time_point t = Clock::now();
            if (!zemra::journal_write_now(z)) {
                std::fprintf(stderr, "a journal write failed\n");
                return 1;
            }
            journal.push_back(ms_since(t));
        }
        for (int i = 0; i < changes; ++i) {
            change(z, i);
            const Clock::time_point t = Clock::now();
            zemra::log_save(z, z.doc.current_file, z.doc.list.count());
            save.push_back(ms_since(t));
        }
        zemra::guard_end(z);
        const Figures j = figures(journal), s = figures(save);
        std::printf("%3d scenes: journal median %.3f ms, p99 %.3f ms; quick save median %.3f ms, p99 %.3f ms\n", scenes,
                    j.median, j.p99, s.median, s.p99);
    }
    std::filesystem::remove_all(work);
    return 0;
}
