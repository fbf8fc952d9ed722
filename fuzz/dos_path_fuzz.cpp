// Arbitrary DOS paths against a small fixed drive: resolving, opening, finding and changing
// directory must never fail hard, never reach outside the drive, and keep the current
// directory a DOS path of at most 80 characters. Also the pure name functions: every alias and
// every normalized name is a valid 8.3 name. A drive whose listings are all kept (and so opened
// through them) answers every path as one that reads each directory afresh.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <string>

#include "dosfs/dos_fs.h"
#include "dosfs/dos_names.h"
#include "seeds.h"

namespace {

void touch(const std::string& path) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) std::fclose(f);
}

// The fixed drive: kept listings (kept = true) or none kept.
host::DosFs& drive(bool kept) {
    static std::string root;
    if (root.empty()) {
        root = zm_fuzz::temp_path("zemra-path-fuzz", true);
        ::mkdir((root + "/c").c_str(), 0777);
        ::mkdir((root + "/c/Logs").c_str(), 0777);
        ::mkdir((root + "/c/Logs/My Projects").c_str(), 0777);
        touch(root + "/c/readme.txt");
        touch(root + "/c/README.TXT");
        touch(root + "/c/Logs/reel one.log");
        touch(root + "/c/Logs/A.LOG");
        touch(root + "/outside.log");
    }
    auto make = [](int settle) {
        auto* d = new host::DosFs;
        d->test_settle_seconds = settle;
        d->map_drive(3, root + "/c");
        d->map_drive(4, root + "/c/Logs");
        if (d->start(root + "/c") != host::DosStart::ok) std::abort();
        return d;
    };
    static host::DosFs* with_kept = make(0);
    static host::DosFs* fresh = make(1 << 30);
    return kept ? *with_kept : *fresh;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string path(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::unordered_set<std::string> taken{"A~1", "ABC~1.TXT"};
    const std::string alias = host::dos_alias(path, taken);
    if (!host::dos_name_valid(alias) || taken.count(alias)) std::abort();
    if (const auto n = host::dos_name_normalize(path)) {
        if (!host::dos_name_valid(*n)) std::abort();
    }
    if (host::dos_pattern(path).size() != 11) std::abort();

    host::DosFs& d = drive(true);
    host::DosFs& p = drive(false);
    switch (data[0] % 5) {
        case 0:
            if (d.exists(path) != p.exists(path) || d.last_error() != p.last_error()) std::abort();
            break;
        case 1: {
            // Twice on the drive with kept listings: the second open goes through them.
            for (int i = 0; i < 2; ++i) {
                const int h = d.open(path, host::OpenMode::read_only);
                const int g = p.open(path, host::OpenMode::read_only);
                if ((h >= 0) != (g >= 0) || d.last_error() != p.last_error()) std::abort();
                if (h >= 0) {
                    char b[16];
                    if (d.read(h, b, sizeof b) != 0) std::abort();  // every file is empty
                    if (d.close(h) != 0 || p.close(g) != 0) std::abort();
                }
            }
            break;
        }
        case 2: {
            host::DosFind f;
            for (bool ok = d.find_first(path, data[0], f); ok; ok = d.find_next(f)) {
                if (f.entry.name != "." && f.entry.name != ".." && !host::dos_name_valid(f.entry.name)) std::abort();
            }
            break;
        }
        case 3:
            if (d.change_directory(path) != p.change_directory(path)) std::abort();
            break;
        case 4:
            if (d.select_drive(data[0] / 5 % 6) != p.select_drive(data[0] / 5 % 6)) std::abort();
            break;
    }
    if (d.current_directory(0) != p.current_directory(0)) std::abort();
    p.take_critical_error();
    const auto cwd = d.current_directory(0);
    if (!cwd || cwd->size() > 80 || (*cwd)[1] != ':' || (*cwd)[2] != '\\') std::abort();
    if (!d.take_critical_error().empty()) std::abort();
    return 0;
}
