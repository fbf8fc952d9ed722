// What the fuzzers share. A fuzzer's seed corpus, kept in its source: run with ZM_FUZZ_WRITE_SEEDS=DIR the fuzzer
// writes each seed to a file in DIR and ends (`make fuzz` does this before fuzzing).
#pragma once

#include <cstdint>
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

// A key script from fuzz bytes: bytes 0xF0 and above take the next byte as the scan code of an
// extended key (256 + scan code); every other byte is an ordinary key. At most 4,000 keys.
inline std::vector<int> keys_of(const uint8_t* data, size_t size) {
    std::vector<int> keys;
    for (size_t i = 0; i < size && keys.size() < 4000; ++i) {
        if (data[i] >= 0xF0 && i + 1 < size)
            keys.push_back(0x100 | data[++i]);
        else
            keys.push_back(data[i]);
    }
    return keys;
}

}  // namespace zm_fuzz
