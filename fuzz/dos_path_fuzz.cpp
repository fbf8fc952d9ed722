// Arbitrary DOS paths against a small fixed drive: resolving, opening, finding and changing
// directory must never fail hard, never reach outside the drive (host links lead out of it in
// several ways; the one file outside is the only one that is not empty), and keep the current
// directory a DOS path of at most 80 characters. Also the pure name functions: every alias and
// every normalized name is a valid 8.3 name. A drive whose listings are all kept (and so opened
// through them) answers every path as one that reads each directory afresh, and so does a
// drive that checks its links by its own walk where the kernel could check them.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "dosfs/dos_fs.h"
#include "dosfs/dos_names.h"
#include "seeds.h"

namespace {

void touch(const std::string& path, const char* text = "") {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

enum class Drive { kept, fresh, walk };

// The fixed drive: kept listings, none kept, or none kept and links checked by the walk.
host::DosFs& drive(Drive which) {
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
        touch(root + "/outside.log", "outside");
        // Links out of C: (and D:), and links that stay inside.
        if (::symlink("../outside.log", (root + "/c/OUT.LOG").c_str()) != 0 ||
            ::symlink((root + "/outside.log").c_str(), (root + "/c/Logs/ABS.LOG").c_str()) != 0 ||
            ::symlink("../..", (root + "/c/Logs/UP").c_str()) != 0 ||
            ::symlink("../readme.txt", (root + "/c/Logs/IN.LOG").c_str()) != 0 ||
            ::symlink("Logs", (root + "/c/INDIR").c_str()) != 0 ||
            ::symlink((root + "/c").c_str(), (root + "/c/Logs/My Projects/ROOT").c_str()) != 0)
            std::abort();
    }
    auto make = [](int settle, bool kernel) {
        auto* d = new host::DosFs;
        d->test_settle_seconds = settle;
        d->test_kernel_beneath = kernel;
        d->map_drive(3, root + "/c");
        d->map_drive(4, root + "/c/Logs");
        if (d->start(root + "/c") != host::DosStart::ok) std::abort();
        return d;
    };
    static host::DosFs* with_kept = make(0, true);
    static host::DosFs* fresh = make(1 << 30, true);
    static host::DosFs* walk = make(1 << 30, false);
    return which == Drive::kept ? *with_kept : which == Drive::fresh ? *fresh : *walk;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The first byte picks the service by its remainder of 5 (exists, open, find with the byte as
    // the attribute mask, change directory, select drive).
    const auto seed = [](int service, const char* path) { return std::string(1, static_cast<char>(service)) + path; };
    zm_fuzz::write_seeds_if_asked({
        seed(1, "C:\\OUT.LOG"),
        seed(1, "C:\\LOGS\\UP\\OUTSIDE.LOG"),
        seed(1, "D:\\ABS.LOG"),
        seed(1, "D:\\IN.LOG"),
        seed(1, "C:\\INDIR\\IN.LOG"),
        seed(1, "C:\\LOGS\\MYPROJ~1\\ROOT\\README.TXT"),
        seed(17, "C:\\LOGS\\UP\\*.*"),
        seed(17, "D:\\*.*"),
        seed(3, "C:\\INDIR\\..\\LOGS\\UP"),
        seed(5, "C:\\LOGS\\MYPROJ~1\\ROOT\\OUT.LOG"),
    });
    return 0;
}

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

    host::DosFs& d = drive(Drive::kept);
    host::DosFs& p = drive(Drive::fresh);
    host::DosFs& w = drive(Drive::walk);
    switch (data[0] % 5) {
        case 0: {
            const bool there = p.exists(path);
            if (d.exists(path) != there || d.last_error() != p.last_error()) std::abort();
            if (w.exists(path) != there || w.last_error() != p.last_error()) std::abort();
            break;
        }
        case 1: {
            // Twice on the drive with kept listings: the second open goes through them.
            for (int i = 0; i < 2; ++i) {
                const int h = d.open(path, host::OpenMode::read_only);
                const int g = p.open(path, host::OpenMode::read_only);
                if ((h >= 0) != (g >= 0) || d.last_error() != p.last_error()) std::abort();
                const int k = w.open(path, host::OpenMode::read_only);
                if ((k >= 0) != (g >= 0) || w.last_error() != p.last_error()) std::abort();
                if (h >= 0) {
                    char b[16];
                    // Every file on the drive is empty: only the one outside is not.
                    if (d.read(h, b, sizeof b) != 0 || p.read(g, b, sizeof b) != 0 || w.read(k, b, sizeof b) != 0)
                        std::abort();
                    if (d.close(h) != 0 || p.close(g) != 0 || w.close(k) != 0) std::abort();
                }
            }
            break;
        }
        case 2: {
            host::DosFind f, g;
            bool ok = d.find_first(path, data[0], f);
            for (; ok; ok = d.find_next(f)) {
                if (f.entry.name != "." && f.entry.name != ".." && !host::dos_name_valid(f.entry.name)) std::abort();
                if (f.entry.size != 0) std::abort();
            }
            const bool found = p.find_first(path, data[0], f);
            if (w.find_first(path, data[0], g) != found || w.last_error() != p.last_error() ||
                g.found.size() != f.found.size())
                std::abort();
            break;
        }
        case 3: {
            // Once on each drive: a relative path goes from where the call before left it.
            const bool changed = p.change_directory(path);
            if (d.change_directory(path) != changed || w.change_directory(path) != changed) std::abort();
            break;
        }
        case 4: {
            const bool selected = p.select_drive(data[0] / 5 % 6);
            if (d.select_drive(data[0] / 5 % 6) != selected || w.select_drive(data[0] / 5 % 6) != selected)
                std::abort();
            break;
        }
    }
    if (d.current_directory(0) != p.current_directory(0)) std::abort();
    if (w.current_directory(0) != p.current_directory(0)) std::abort();
    p.take_critical_error();
    w.take_critical_error();
    const auto cwd = d.current_directory(0);
    if (!cwd || cwd->size() > 80 || (*cwd)[1] != ':' || (*cwd)[2] != '\\') std::abort();
    if (!d.take_critical_error().empty()) std::abort();
    return 0;
}
