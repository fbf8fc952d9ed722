// A fuzzer's seed corpus, kept in its source: run with ZM_FUZZ_WRITE_SEEDS=DIR the fuzzer
// writes each seed to a file in DIR and ends (`make fuzz` does this before fuzzing).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace zm_fuzz {

inline void write_seeds_if_asked(const std::vector<std::string>& seeds) {
    const char* dir = std::getenv("ZM_FUZZ_WRITE_SEEDS");
    if (dir == nullptr || *dir == 0) return;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const std::string path = std::string(dir) + "/seed_" + std::to_string(i);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) {
            std::perror(path.c_str());
            std::exit(1);
        }
        std::fwrite(seeds[i].data(), 1, seeds[i].size(), f);
        std::fclose(f);
    }
    std::exit(0);
}

}  // namespace zm_fuzz
