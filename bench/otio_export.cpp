// zemra-tool's OpenTimelineIO export run by the real binary, its memory and its time beside the
// CSV export's:
//   - one large log (default 126,000 scenes, 10.5 MB) and one a tenth of it: the peak resident
//     memory of `export BIG.LOG --format otio -o OUT` for each, which is to stay flat in the
//     log's size (the larger no more than 8 MB above the smaller);
//   - an archive (default 5,000 logs of 200 scenes) exported with --format otio and with
//     --format csv into a directory: the CPU time (user and system) of each, OTIO's within
//     twice CSV's.
// Each figure is the best of the runs (default 3). ZM_TOOL names another binary to measure.
//
//   bench_otio_export [scenes of the large log] [number of logs] [scenes per log] [runs]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

std::string log_bytes(int n, int scenes) {
    zemra::LogFile f;
    std::snprintf(f.reel.id_number, sizeof f.reel.id_number, "%03d", n % 1000);
    std::snprintf(f.reel.code, sizeof f.reel.code, "C%05d", n % 100000);
    std::snprintf(f.reel.project, sizeof f.reel.project, "Harbour %d", n / 100);
    f.scenes.reserve(static_cast<size_t>(scenes));
    for (int i = 0; i < scenes; ++i) {
        model::SceneRecord s;
        s.in_point = {1, static_cast<int8_t>(i % 60), static_cast<int8_t>(i % 30), static_cast<int8_t>(i % 30)};
        s.duration = {0, 0, static_cast<int8_t>(10 + i % 20), static_cast<int8_t>(i % 30)};
        model::out_from_duration(s);
        s.scene_flags = static_cast<uint8_t>((i % 7 + 1) << 2 | (i % 5 == 0 ? model::flag_marked : 0));
        std::snprintf(s.description, sizeof s.description, "Sc %d: wide shot of the harbour, caf\x82 \"quay\"", i + 1);
        f.scenes.push_back(s);
    }
    return zemra::log_file_bytes(f, {{0x0B, 0x0C, 0x0E}, {}, true});
}

void write_file(const std::string& path, const std::string& b) {
    std::ofstream(path, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
}

using benchrun::Usage;

// The program on the arguments, standard output and error to /dev/null.
Usage run(std::vector<std::string> args) { return benchrun::program_run(std::move(args), true); }

Usage best_of(int runs, const std::vector<std::string>& args, const std::string& clear) {
    Usage best;
    best.cpu_s = 1e9, best.max_rss_kb = 1L << 40;
    for (int r = 0; r < runs; ++r) {
        if (!clear.empty()) std::filesystem::remove_all(clear);
        const Usage u = run(args);
        best.code = std::max(best.code, u.code);
        best.cpu_s = std::min(best.cpu_s, u.cpu_s);
        best.max_rss_kb = std::min(best.max_rss_kb, u.max_rss_kb);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int big_scenes = argc > 1 ? std::max(10, std::atoi(argv[1])) : 126000;
    const int logs = argc > 2 ? std::atoi(argv[2]) : 5000;
    const int scenes = argc > 3 ? std::clamp(std::atoi(argv[3]), 0, model::max_scenes) : 200;
    const int runs = std::max(1, argc > 4 ? std::atoi(argv[4]) : 3);
    const std::string tool = std::getenv("ZM_TOOL") ? std::getenv("ZM_TOOL") : ZM_TOOL_BINARY;
    std::string root = (std::filesystem::temp_directory_path() / "zemra-bench-XXXXXX").string();
    if (!::mkdtemp(root.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    bool met = true;

    const std::string big = root + "/BIG.LOG", small = root + "/SMALL.LOG";
    write_file(big, log_bytes(0, big_scenes));
    write_file(small, log_bytes(0, big_scenes / 10));
    const auto size = [](const std::string& p) { return static_cast<double>(std::filesystem::file_size(p)) / 1e6; };
    const Usage ub = best_of(runs, {tool, "export", big, "--format", "otio", "-o", root + "/big.otio"}, "");
    const Usage us = best_of(runs, {tool, "export", small, "--format", "otio", "-o", root + "/small.otio"}, "");
    const Usage uc = best_of(runs, {tool, "export", big, "--format", "csv", "-o", root + "/big.csv"}, "");
    std::printf(
        "otio of a %.1f MB log (%d scenes): peak memory %.1f MB, %.2f s CPU (exit %d); csv of it %.1f MB, "
        "%.2f s\n",
        size(big), big_scenes, ub.max_rss_kb / 1024.0, ub.cpu_s, ub.code, uc.max_rss_kb / 1024.0, uc.cpu_s);
    std::printf("otio of a %.1f MB log: peak memory %.1f MB (exit %d)\n", size(small), us.max_rss_kb / 1024.0, us.code);
    const bool flat = ub.max_rss_kb - us.max_rss_kb < 8 * 1024;
    std::printf("memory flat in the log's size (the larger within 8 MB of the smaller): %s\n",
                flat ? "met" : "NOT met");
    met = met && flat && ub.code == 0 && us.code == 0;

    const std::string dir = root + "/ARCHIVE", out = root + "/OUT/";
    std::filesystem::create_directory(dir);
    std::vector<std::string> inputs;
    for (int n = 0; n < logs; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/R%05d.LOG", n);
        inputs.push_back(dir + name);
        write_file(inputs.back(), log_bytes(n, scenes));
    }
    const auto archive = [&](const char* format) {
        std::vector<std::string> args{tool, "export"};
        args.insert(args.end(), inputs.begin(), inputs.end());
        args.insert(args.end(), {"--format", format, "-o", out});
        return best_of(runs, args, out);
    };
    const Usage ao = archive("otio"), ac = archive("csv");
    std::printf(
        "archive of %d logs of %d scenes: otio %.2f s CPU (peak %.1f MB, exit %d), csv %.2f s CPU (peak %.1f "
        "MB, exit %d)\n",
        logs, scenes, ao.cpu_s, ao.max_rss_kb / 1024.0, ao.code, ac.cpu_s, ac.max_rss_kb / 1024.0, ac.code);
    const bool cpu = ao.cpu_s <= 2 * ac.cpu_s;
    std::printf("otio CPU within 2x csv's (%.2fx): %s\n", ao.cpu_s / std::max(ac.cpu_s, 1e-9), cpu ? "met" : "NOT met");
    met = met && cpu && ao.code == 0 && ac.code == 0;

    if (!std::getenv("ZM_BENCH_KEEP"))
        std::filesystem::remove_all(root);
    else
        std::printf("kept: %s\n", root.c_str());
    return met ? 0 : 1;
}
