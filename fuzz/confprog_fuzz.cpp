// The whole configuration program, headless, on an arbitrary key script (every menu, the
// dialogues, the file picker, saving and loading ZM.CFG, the test pages): it must end or wait
// for a key, with the cursor on the screen or parked below it, and whatever it saved must be a
// file that its own loader takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/config.h"
#include "confprog/confprog.h"
#include "host/keys.h"
#include "seeds.h"
#include "support/headless.h"

namespace {

// The snow test polls the keyboard until a key comes: with the script used up, that is the end.
class FuzzHost : public host::HeadlessHost {
public:
    bool key_waiting() override {
        if (HeadlessHost::key_waiting()) return true;
        throw host::ScriptEnd{};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzHost h;
    for (auto name : host::printer_names) h.printers.set_target(name, {host::PrinterKind::file, "/dev/null"});
    h.push_keys(zm_fuzz::keys_of(data, size));
    confprog::ConfProg p(h);
    try {
        confprog::program_main(p);
    } catch (const host::ScriptEnd&) {
        // waiting for a key the script does not hold
    }
    const host::Display& d = h.display;
    const bool cursor_ok = (d.cursor_col() >= 0 && d.cursor_col() < host::screen_cols && d.cursor_row() >= 0 &&
                            d.cursor_row() <= host::screen_rows);
    if (!cursor_ok) std::abort();

    std::ifstream in(h.host_root + "/ZM.CFG", std::ios::binary);
    if (in) {
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        config::ConfigRecord r;
        auto read = [&](const std::string&, std::size_t) { return config::FileBytes{0, false, bytes}; };
        if (!config::config_load("ZM.CFG", read, r)) std::abort();
    }
    return 0;
}
