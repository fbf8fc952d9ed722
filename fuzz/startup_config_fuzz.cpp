// "ZM.CFG" read at start through the DOS file layer, from arbitrary bytes of 0 to 300: either
// the file is taken whole (what the program then holds passes every check) or nothing changes
// and the message asks for a key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "config/config.h"
#include "seeds.h"
#include "shell/shell.h"
#include "support/headless.h"

namespace {

std::string image(int16_t version, int16_t lines_per_page) {
    config::ConfigRecord r;
    r.lines_per_page = lines_per_page;
    const auto b = config::config_encode(r);
    std::string s(b.begin(), b.end());
    s[2] = static_cast<char>(version & 0xFF);
    s[3] = static_cast<char>((version >> 8) & 0xFF);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zm_fuzz::write_seeds_if_asked({image(3010, 60), image(3000, 99), image(3010, 100), image(3010, 60).substr(0, 255)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 300) return 0;
    host::HeadlessHost h;
    std::ofstream(h.host_root + "/ZM.CFG", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    h.push_keys({' '});
    zemra::Zemra z(h);
    const config::ConfigRecord built_in = zemra::settings_record(z);
    zemra::settings_at_start(z, {});
    const config::ConfigRecord now = zemra::settings_record(z);
    if (h.out.empty()) {
        // Taken: the settings held pass the checks again, and the key is still there.
        config::ConfigRecord again = built_in;
        const auto image = config::config_encode(now);
        if (!config::config_check_apply(config::config_words(image), again) || again != now) std::abort();
        if (!h.key_waiting()) std::abort();
    } else {
        if (h.out != std::string(config::main_startup_error) + "\n") std::abort();
        if (now != built_in || h.key_waiting()) std::abort();
    }
    return 0;
}
