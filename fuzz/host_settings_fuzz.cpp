// Arbitrary bytes as the host settings file: the reader must not fail, must keep its bounds,
// and every fault line must name the file and stay printable.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/host_settings.h"
#include "seeds.h"

namespace {

const std::string& temp_file() {
    static const std::string path = zm_fuzz::temp_path("zemra-settings-fuzz", false);
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = temp_file();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    const host::HostSettingsLoad r = host::host_settings_load(path);
    if (r.faults.size() > 51) std::abort();
    for (const std::string& line : r.faults) {
        if (line.compare(0, path.size(), path) != 0) std::abort();
        for (unsigned char c : line) {
            if (c < 32 || c >= 127) std::abort();
        }
    }
    for (const std::string& d : r.settings.drives) {
        if (!d.empty() && d[0] != '/') std::abort();
    }
    for (const auto& [name, value] : r.settings.printers) {
        if (value.empty() || name.empty()) std::abort();
    }
    return 0;
}
