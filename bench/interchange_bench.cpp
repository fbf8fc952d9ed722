// The interchange library's exports and imports in memory, over many logs: each log (default
// 5,000, of 100 scenes each) exported as CSV, ALE, EDL and OpenTimelineIO, and the CSV and ALE
// imported again. Over a number of runs (default 3) each run is printed, then the best of each in
// logs a second; the files a batch converts are written and read by the caller, so this is the
// part of its time the conversion takes. The targets at 5,000 logs: under 1 s for each of the CSV,
// ALE and EDL exports and the two imports, leaving the rest of a batch's 2 s for the files; under
// 5 s for OpenTimelineIO, whose JSON tree nlohmann-json builds and writes node by node.
//
//   bench_interchange_bench [logs] [scenes a log] [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/fields.h"
#include "interchange/interchange.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

zemra::LogFile log_of(int n, int scenes) {
    zemra::LogFile f;
    zemra::field_put(f.reel.id_number, std::to_string(n % 1000));
    zemra::field_put(f.reel.code, "CAM-A");
    for (int i = 0; i < scenes; ++i) {
        model::SceneRecord r;
        r.in_point = {static_cast<int8_t>(i / 60 % 24), static_cast<int8_t>(i % 60), 0, 0};
        r.duration = {0, 0, static_cast<int8_t>(10 + i % 40), static_cast<int8_t>(i % 30)};
        model::out_from_duration(r);
        r.scene_flags = model::default_record_mode | (i % 3 == 0 ? model::flag_marked : 0);
        std::snprintf(r.description, sizeof r.description, "Take %d, \"wide\" shot of the caf\x82 %d", i, n);
        f.scenes.push_back(r);
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const int logs = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int scenes = argc > 2 ? std::atoi(argv[2]) : 100;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    std::vector<interchange::Source> sources;
    for (int n = 0; n < logs; ++n) sources.push_back({"LOG" + std::to_string(n) + ".LOG", log_of(n, scenes)});
    const std::string csv = interchange::export_csv(sources[0], {});
    const std::string ale = interchange::export_ale(sources[0], {});

    const char* names[] = {"csv", "ale", "edl", "otio", "import csv", "import ale"};
    double best[6];
    std::fill(std::begin(best), std::end(best), 1e9);
    size_t bytes = 0;
    for (int run = 0; run < runs; ++run) {
        for (int k = 0; k < 6; ++k) {
            const Clock::time_point t = Clock::now();
            for (const interchange::Source& s : sources) {
                switch (k) {
                    case 0: bytes += interchange::export_csv(s, {}).size(); break;
                    case 1: bytes += interchange::export_ale(s, {}).size(); break;
                    case 2: bytes += interchange::export_edl(s, {}, false).files.size(); break;
                    case 3: bytes += interchange::export_otio(s, {}).size(); break;
                    case 4: bytes += interchange::import_csv(csv, true).file->scenes.size(); break;
                    default: bytes += interchange::import_ale(ale, true).file->scenes.size(); break;
                }
            }
            const double sec = seconds_since(t);
            best[k] = std::min(best[k], sec);
            std::printf("run %d  %-10s %d logs of %d scenes: %.3f s\n", run + 1, names[k], logs, scenes, sec);
        }
    }
    for (int k = 0; k < 6; ++k) {
        const double target = (k == 3 ? 5.0 : 1.0) * logs / 5000;
        std::printf("best   %-10s %.3f s  (%.0f logs a second; target %.2f s)%s\n", names[k], best[k], logs / best[k],
                    target, best[k] < target ? "" : "  SLOWER THAN THE TARGET");
    }
    return bytes == 0;
}
