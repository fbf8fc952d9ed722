// The whole main program, headless, on an arbitrary key script: it must end or wait for a key,
// with the cursor on the screen or parked below it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/keys.h"
#include "seeds.h"
#include "shell/shell.h"
#include "support/headless.h"

// A few everyday sessions: entering scenes, moving through the menus, the Set menu, the help
// windows, quitting.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string f1 = "\xF0\x3B", f3 = "\xF0\x3D", f5 = "\xF0\x3F", down = "\xF0\x50", right = "\xF0\x4D",
                      alt_x = "\xF0\x2D";
    zm_fuzz::write_seeds_if_asked({
        " " + f3 + "A0102030401020305\rscene one\r\x1b\x1b" + alt_x + "n",
        " " + right + right + down + "\r" + alt_x,
        " " + f3 +
            "A0000000000001000\rx\r\x1b"
            "B" +
            down + "\rC\x1b" + f5 + "S\x1b" + alt_x + "\x1b",
        " " + f1 + down + "\xF0\x51" + f1 + f3 + f1 + "\xF0\x4F\x1b" + "A" + f1 + "\x1b\x1b" + f5 + f1 + "\x1b\x1b" +
            alt_x,
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::HeadlessHost h;
    h.push_keys_paced(zm_fuzz::keys_of(data, size));
    try {
        zemra::program_main(h, {});
    } catch (const host::ScriptEnd&) {
        // waiting for a key the script does not hold
    }
    const host::Display& d = h.display;
    const bool cursor_ok = (d.cursor_col() >= 0 && d.cursor_col() < host::screen_cols && d.cursor_row() >= 0 &&
                            d.cursor_row() <= host::screen_rows);
    if (!cursor_ok) std::abort();
    return 0;
}
