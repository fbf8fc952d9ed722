// The first listing of a large directory of long names, and the program's start in it. The
// directory (default 100,000 empty files `scene_take_NNNNNN.log`, all of one stem, so every one
// needs a ~N alias and they all share their prefixes) is written first and left to stand for two
// seconds, as a user's directory has (the file services then keep its listing, with an index,
// see host::DosFs); then, over a number of runs (default 3), each on fresh file services so that
// nothing is kept from before:
//   - names: find-first and find-next over C:\*.* with names only (the picker's first look);
//   - full: the same with sizes, dates and the read-only bit (a stat per entry);
//   - start: the program from its start to the whole title screen, C: being that directory
//     (reading ZM.CFG there lists it).
// Each run is printed, then the best and the median of each. Without a number of names it
// measures 10,000 and then 100,000, so that the growth for ten times the names shows (a linear
// listing grows about tenfold).
//
//   bench_listing_bench [number of names] [runs]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "dosfs/dos_fs.h"
#include "shell/shell.h"
#include "state/state.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The entries find gives for C:\*.* with directories, on fresh file services, and the seconds
// it took (not counting the file services' end, which a program reaches only as it ends).
size_t list_fresh(const std::string& dir, host::FindDetail detail, std::string& last, double& seconds) {
    host::DosFs d;
    d.map_drive(3, dir);
    d.start(dir);
    const Clock::time_point c = Clock::now();
    host::DosFind f;
    size_t n = 0;
    for (bool ok = d.find_first("C:\\*.*", host::dos_attr::directory, f, detail); ok; ok = d.find_next(f)) {
        ++n;
        last = f.entry.name;
    }
    seconds = seconds_since(c);
    return n;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

int bench_names(int names, int runs) {
    zmtest::TempDir t;
    if (t.path.empty()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    const Clock::time_point w = Clock::now();
    for (int i = 0; i < names; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "/scene_take_%06d.log", i);
        const int fd = ::open((t.path + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror(name + 1);
            return 1;
        }
        ::close(fd);
    }
    std::printf("directory: %d long names, written in %.2f s\n", names, seconds_since(w));
    for (struct stat ds{};
         ::stat(t.path.c_str(), &ds) == 0 && std::time(nullptr) - std::max(ds.st_mtime, ds.st_ctime) < 2;)
        ::usleep(100 * 1000);

    std::vector<double> names_s, full_s, start_s;
    for (int run = 0; run < runs; ++run) {
        std::string last;
        double n = 0, f = 0;
        const size_t listed = list_fresh(t.path, host::FindDetail::names, last, n);
        list_fresh(t.path, host::FindDetail::full, last, f);

        host::HeadlessHost h;
        h.dos.map_drive(3, t.path);
        h.dos.start(t.path);
        zemra::Zemra z(h);
        const Clock::time_point c = Clock::now();
        zemra::settings_at_start(z, {});
        const bool started = zemra::startup_prepare(z);
        zemra::title_screen_show(z);
        const double s = seconds_since(c);
        if (!started || listed != static_cast<size_t>(names)) {
            std::fprintf(stderr, "listed %zu of %d names; start-up %s\n", listed, names, started ? "ok" : "failed");
            return 1;
        }
        names_s.push_back(n);
        full_s.push_back(f);
        start_s.push_back(s);
        std::printf("run %d: names %.3f s, full %.3f s, start to title %.3f s (last name %s)\n", run + 1, n, f, s,
                    last.c_str());
    }
    const auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    std::printf("best: first listing of %d long names %.3f s (names only), %.3f s (full); start to title %.3f s\n",
                names, best(names_s), best(full_s), best(start_s));
    std::printf("median: first listing of %d long names %.3f s (names only), %.3f s (full); start to title %.3f s\n",
                names, median(names_s), median(full_s), median(start_s));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    if (argc > 1) return bench_names(std::max(1, std::atoi(argv[1])), runs);
    for (const int names : {10000, 100000})
        if (const int rc = bench_names(names, runs); rc != 0) return rc;
    return 0;
}
