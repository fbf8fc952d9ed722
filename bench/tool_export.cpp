// zemra-tool's batch export: an archive of generated logs (default 5,000 of 200 scenes, in one
// temporary directory) converted by the real binary with
//   zemra-tool export DIR/*.LOG --format ale -o OUT/
// as a shell gives it the names. Each run is timed from the start of the program to its end and
// printed, then the best of the runs (default 3); the target is under 2 s.
//
//   bench_tool_export [number of logs] [scenes per log] [runs]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/log_format.h"
#include "model/reel_info.h"
#include "model/scene.h"
#include "program_run.h"

namespace {

using Clock = std::chrono::steady_clock;
// The steady clock never goes backwards, so setting the system time during a run cannot distort a
// duration.
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The last two entries bring in a byte above 0x7F and double quotes, so descriptions are not all
// plain ASCII words. The space after \x82 also ends the hex escape.
const char* const words[] = {"wide", "shot",    "of",   "the",   "harbour", "boats", "leaving",    "at",
                             "dawn", "close",   "up",   "crane", "gulls",   "over",  "pier",       "interview",
                             "with", "skipper", "nets", "rain",  "on",      "deck",  "caf\x82 on", "\"quay\","};

// The content depends on n and scenes alone, so the same arguments give comparable archives from
// one bench run to the next.
std::string log_bytes(int n, int scenes) {
    zemra::LogFile f;
    // Reel numbers repeat every 1000 logs: log 1234 gets id 234, code C01234 and project Harbour
    // 12.
    std::snprintf(f.reel.id_number, sizeof f.reel.id_number, "%03d", n % 1000);
    std::snprintf(f.reel.code, sizeof f.reel.code, "C%05d", n % 100000);
    std::snprintf(f.reel.project, sizeof f.reel.project, "Harbour %d", n / 100);
    // Unsigned arithmetic wraps by definition, and the + 1 gives log 0 a nonzero seed.
    unsigned seed = static_cast<unsigned>(n) * 2654435761u + 1;
    for (int i = 0; i < scenes; ++i) {
        model::SceneRecord s;
        // The remainders keep the values within int8_t however many scenes there are; i = 65 gives
        // {1, 5, 5, 5}.
        s.in_point = {1, static_cast<int8_t>(i % 60), static_cast<int8_t>(i % 30), static_cast<int8_t>(i % 30)};
        s.duration = {0, 0, static_cast<int8_t>(10 + i % 20), static_cast<int8_t>(i % 30)};
        s.out_point = s.in_point;
        model::out_from_duration(s);
        // A number from 1 to 7 sits above the two lowest bits, and every fifth scene is marked: i
        // = 5 gives 6 << 2 = 24, combined with flag_marked.
        s.scene_flags = static_cast<uint8_t>((i % 7 + 1) << 2 | (i % 5 == 0 ? model::flag_marked : 0));
        std::string d = "Sc " + std::to_string(i + 1) + ":";
        while (d.size() < 48) {
            seed = seed * 1103515245u + 12345u;
            d += " ";
            // The word is picked from the upper bits because the low bits of such a generator
            // repeat after short cycles.
            d += words[(seed >> 16) % (sizeof words / sizeof *words)];
        }
        // The text has at least 48 characters, as the loop ends only then; snprintf cuts it to the
        // field and terminates it.
        std::snprintf(s.description, sizeof s.description, "%s", d.c_str());
        f.scenes.push_back(s);
    }
    return zemra::log_file_bytes(f, {{0x0B, 0x0C, 0x0E}, {}, true});
}

// The program on the arguments, standard output to /dev/null; its exit code.
int run(std::vector<std::string> args) { return benchrun::program_run(std::move(args), false).code; }

}  // namespace

int main(int argc, char** argv) {
    const int logs = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int scenes = argc > 2 ? std::clamp(std::atoi(argv[2]), 0, model::max_scenes) : 200;
    const int runs = std::max(1, argc > 3 ? std::atoi(argv[3]) : 3);
    std::string root = (std::filesystem::temp_directory_path() / "zemra-bench-XXXXXX").string();
    // mkdtemp replaces the X's inside root itself, so the paths below must be built after this
    // call.
    if (!::mkdtemp(root.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = root + "/ARCHIVE", out = root + "/OUT/";
    std::filesystem::create_directory(dir);
    std::vector<std::string> args{ZM_TOOL_BINARY, "export"};
    size_t bytes = 0;
    const Clock::time_point w = Clock::now();
    for (int n = 0; n < logs; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/R%05d.LOG", n);
        args.push_back(dir + name);
        const std::string b = log_bytes(n, scenes);
        bytes += b.size();
        // The temporary stream closes at the end of the statement, so each log is complete on disk
        // before the tool starts.
        std::ofstream(args.back(), std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
    }
    args.insert(args.end(), {"--format", "ale", "-o", out});
    std::printf("archive: %d logs of %d scenes (%zu bytes in all), written in %.2f s\n", logs, scenes, bytes,
                seconds_since(w));

    double best = 1e9;
    int code = 0;
    for (int r = 0; r < runs; ++r) {
        // Earlier output is removed before the clock starts, so each run begins without it and the
        // removal is not timed.
        std::filesystem::remove_all(out);
        const Clock::time_point t = Clock::now();
        code = run(args);
        const double s = seconds_since(t);
        best = std::min(best, s);
        std::printf("run %d: %.3f s (exit %d)\n", r + 1, s, code);
    }
    // This counts the last run's output only, since each run cleared the one before.
    size_t written = 0, files = 0;
    for (const auto& e : std::filesystem::directory_iterator(out)) {
        written += e.file_size();
        ++files;
    }
    std::printf("best of %d runs: %.3f s for %d logs (%zu ALE files, %zu bytes)  target < 2 s: %s\n", runs, best, logs,
                files, written, best < 2.0 && code == 0 ? "met" : "NOT met");
    // Setting the variable is enough to keep the files, even to an empty value.
    if (!std::getenv("ZM_BENCH_KEEP"))
        std::filesystem::remove_all(root);
    else
        std::printf("kept: %s\n", root.c_str());
    // A missed time target does not change the exit code.
    return code == 0 ? 0 : 1;
}
