// Arbitrary command lines (arguments separated by newlines): the usual options are read with
// the first deciding argument winning, and what is left for the program is the arguments as
// given, less the "--" that ends the options. Every argument as a host file named on the command
// line maps, when it maps at all, to a DOS path of at most 80 characters on a drive, each of
// whose parts is a DOS name.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dosfs/dos_fs.h"
#include "dosfs/dos_names.h"
#include "host/command_line.h"
#include "seeds.h"

namespace {

host::DosFs& drives() {
    static host::DosFs* d = [] {
        const std::string root = zm_fuzz::temp_path("zemra-args-fuzz", true);
        ::mkdir((root + "/start").c_str(), 0777);
        ::mkdir((root + "/start/Sub Dir").c_str(), 0777);
        ::mkdir((root + "/other").c_str(), 0777);
        for (const char* f : {"/start/reel.log", "/start/Sub Dir/a long name.log", "/other/B.PIK"})
            if (FILE* fp = std::fopen((root + f).c_str(), "wb")) std::fclose(fp);
        auto* fs = new host::DosFs;
        fs->map_drive(4, root + "/other");
        fs->start(root + "/start");
        return fs;
    }();
    return *d;
}

bool dos_path_sound(const std::string& p) {
    if (p.size() < 4 || p.size() > 80 || p[0] < 'A' || p[0] > 'E' || p[1] != ':' || p[2] != '\\') return false;
    size_t from = 3;
    for (;;) {
        const size_t to = p.find('\\', from);
        const std::string part = p.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (!host::dos_name_valid(part)) return false;
        if (to == std::string::npos) return true;
        from = to + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zm_fuzz::write_seeds_if_asked({"mono\nlp2", "--help", "-V\n--colour", "--\n--help\nreel.log",
                                   "reel.log\nSub Dir/a long name.log", "../other/B.PIK\nnew.log", "--x\n-h"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size && args.size() <= 16; ++i) {
        if (data[i] == '\n')
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }

    const host::CommandLine c = host::command_line_read(args);
    // The argument that decided, the one before it being the program's or the end of options.
    std::vector<std::string> left;
    bool options = true;
    host::CommandLineAction want = host::CommandLineAction::run;
    std::string bad;
    for (const std::string& a : args) {
        if (options && a == "--") {
            options = false;
            continue;
        }
        if (options && (a == "--help" || a == "-h"))
            want = host::CommandLineAction::help;
        else if (options && (a == "--version" || a == "-V"))
            want = host::CommandLineAction::version;
        else if (options && a.size() > 2 && a.rfind("--", 0) == 0) {
            want = host::CommandLineAction::usage_error;
            bad = a;
        }
        if (want != host::CommandLineAction::run) break;
        left.push_back(a);
    }
    zm_fuzz::check(c.action == want, "the first deciding argument decides");
    zm_fuzz::check(c.bad == bad, "a usage error names its argument");
    if (want == host::CommandLineAction::run) zm_fuzz::check(c.args == left, "the program gets its arguments");

    for (const std::string& a : args) {
        if (a.size() > 200) continue;
        if (const auto p = drives().dos_path_of_host(a)) zm_fuzz::check(dos_path_sound(*p), "a sound DOS path");
    }
    return 0;
}
