// Arbitrary bytes as a .LOG / .PIK file on the headless drive C:, loaded with File > Load's
// loader and read with Read file (all and marked scenes, into a log and a pick list, into an
// empty and a nearly full list): the list never holds more than 500 scenes, a failed load leaves
// it as it was, and every scene it then holds draws without fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "host/keys.h"
#include "logfile/logfile.h"
#include "model/scene.h"
#include "scenes/editor.h"
#include "seeds.h"
#include "shell/shell.h"
#include "state/state.h"
#include "state/status.h"
#include "support/headless.h"

namespace {

// The seed corpus: a header-only log, a log and a pick list of a few scenes, an old version, a
// cut reel block and a trailing piece of a record.
std::string header(int major, int minor, int kind, int written) {
    std::string h(20, '\0');
    h[0] = static_cast<char>(major);
    h[1] = static_cast<char>(minor);
    h[2] = static_cast<char>(kind);
    h[3] = static_cast<char>(written);
    return h;
}
std::string reel() {
    std::string r(138, '\0');
    r.replace(0, 2, "R1");
    r.replace(4, 5, "CAM-A");
    return r;
}
std::string scene(int flags, const std::string& description) {
    std::string s = std::string("\x01\x02\x03\x04\x01\x02\x0d\x04\x00\x00\x0a\x00", 12);
    s += static_cast<char>(flags);
    s += '\0';
    std::string d = description;
    d.resize(58, '\0');
    s += d;
    s += std::string("ID\0\0TAG\0\0\0\0", 11);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zm_fuzz::write_seeds_if_asked({
        header(3, 1, 26, 0) + reel(),
        header(3, 1, 26, 3) + reel() + scene(28, "one") + scene(29, "two") + scene(30, "three"),
        header(3, 1, 53, 2) + reel() + scene(29, "picked") + scene(4, "other"),
        header(2, 0, 26, 1) + reel() + scene(28, "old"),
        header(3, 1, 26, 0) + std::string("R1\0", 3),
        header(3, 1, 26, 9) + reel() + scene(28, "whole") + "part",
    });
    return 0;
}

namespace {

using zm_fuzz::check;

// The scenes from first on drawn on the list rows, and the status line.
void draw_from(zemra::Zemra& z, int first) {
    for (int i = first; i < z.doc.list.count(); ++i) zemra::scene_draw(z, 1 + i % model::list_rows, i);
    zemra::status_line_draw(z);
}

// Runs fn on a script of keys that answers the picker (mask, first file) and closes messages.
template <class F>
void with_keys(host::HeadlessHost& h, F fn) {
    h.push_keys({host::key::enter, host::key::enter, ' ', ' ', ' '});
    try {
        fn();
    } catch (const host::ScriptEnd&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 158 + 83 * 520) return 0;
    host::HeadlessHost h;
    {
        std::ofstream f(h.host_root + "/F.LOG", std::ios::binary);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    // Load, in place of a list of three scenes.
    {
        zemra::Zemra z(h);
        if (!zemra::startup_prepare(z)) return 0;
        z.doc.list.set_count(3);
        for (int i = 0; i < 3; ++i)
            z.doc.list.scenes[static_cast<size_t>(i)].description[0] = static_cast<char>('a' + i);
        const auto before = z.doc.list.scenes;
        int n = -2;
        with_keys(h, [&] { n = zemra::log_load(z, "C:\\F.LOG").value_or(-1); });
        check(n == -2 || (n >= -1 && n <= model::max_scenes), "load count out of range");
        if (n == -1)
            check(std::memcmp(z.doc.list.scenes.data(), before.data(), sizeof before) == 0,
                  "a failed load changed the list");
        if (n >= 0) z.doc.list.set_count(n);
        // Each scene keeps its description byte for byte, and none is left in a block.
        for (int i = 0; i < n; ++i) {
            const model::SceneRecord& r = z.doc.list.scenes[static_cast<size_t>(i)];
            check(std::memcmp(r.description, data + 158 + 83 * i + 14, sizeof r.description) == 0,
                  "a description changed on loading");
            check(!(r.scene_flags & model::flag_in_block), "a loaded scene holds the block bit");
        }
        check(z.prefs.timecode_hour >= 0 && z.prefs.timecode_hour <= 99, "hour out of range");
        draw_from(z, 0);
    }

    // Read file, every way.
    for (int variant = 0; variant < 8; ++variant) {
        zemra::Zemra z(h);
        if (!zemra::startup_prepare(z)) return 0;
        const int held = (variant & 1) ? 490 : 0;
        for (int i = 0; i < held; ++i)
            z.doc.list.scenes[static_cast<size_t>(i)].in_point.minutes = static_cast<int8_t>(i % 60);
        z.doc.list.set_count(held);
        if (variant & 2) z.prefs.flags.set(model::Preference::marked_only);
        zemra::list_kind_set(z, (variant & 4) == 0);
        const bool was_log = z.doc.is_log();
        int n = -2;
        with_keys(h, [&] { n = zemra::log_read_into(z, held).value_or(-1); });
        check(n == -2 || n == -1 || (n >= held && n <= model::max_scenes), "read count out of range");
        check(z.doc.is_log() == was_log, "the list changed its kind");
        if (n >= 0) z.doc.list.set_count(n);
        for (int i = held; i < n; ++i)
            check(!(z.doc.list.scenes[static_cast<size_t>(i)].scene_flags & model::flag_in_block),
                  "a scene read holds the block bit");
        draw_from(z, held);  // the scenes read
    }
    return 0;
}
