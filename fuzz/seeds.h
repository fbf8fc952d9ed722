// What the fuzzers share. A fuzzer's seed corpus, kept in its source: run with ZM_FUZZ_WRITE_SEEDS=DIR the fuzzer
// writes each seed to a file in DIR and ends (`make fuzz` does this before fuzzing).
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace zm_fuzz {

// A property the fuzzer checks: when it does not hold, the fuzzer names it and ends as a crash.
inline void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// Whether a fixed field of n bytes holds its ending zero.
inline bool ended(const char* p, std::size_t n) { return std::memchr(p, 0, n) != nullptr; }

// A new temporary directory (or empty file) of the fuzzer's own, under TMPDIR, removed with
// everything in it when the fuzzer ends. The fuzzer stops when it can not be made.
inline std::string temp_path(const char* name, bool directory) {
    static std::vector<std::string> made;
    static const bool cleanup = std::atexit([] {
                                    std::error_code ec;
                                    for (const std::string& p : made) std::filesystem::remove_all(p, ec);
                                }) == 0;
    (void)cleanup;
    const char* tmp = std::getenv("TMPDIR");
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-XXXXXX";
    if (directory) {
        if (!::mkdtemp(t.data())) std::abort();
    } else {
        const int fd = ::mkstemp(t.data());
        if (fd < 0) std::abort();
        ::close(fd);
    }
    made.push_back(t);
    return t;
}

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
