// Find on a random list and a random key script: afterwards the window and the cursor are in
// range, no scene has lost its mark or changed otherwise, and a new mark only appears on a scene
// holding the text with the flags of the program otherwise as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/keys.h"
#include "search/find.h"
#include "searchcore/match.h"
#include "shell/shell.h"
#include "state/state.h"
#include "support/headless.h"

namespace {

namespace key = host::key;

constexpr int keys_of_interest[] = {key::enter, key::esc, 'y', 'n', 'Y',     'N',       'C',     'W',       'O',
                                    'E',        't',      'a', ' ', key::up, key::down, key::f8, key::left, key::right};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    host::HeadlessHost h;
    zemra::Zemra z(h);
    zemra::startup_prepare(z);
    model::SceneList& l = z.doc.list;
    // The list: up to 500 scenes whose descriptions are "t", "ta" or "at" by the data.
    const int n = 1 + (data[0] | data[1] << 8) % model::max_scenes;
    const char* const words[] = {"t", "ta", "at", "x"};
    for (int i = 0; i < n; ++i) {
        std::strcpy(l.scenes[i].description, words[data[(2 + i) % size] & 3]);
        if (data[(3 + i) % size] & 0x80) l.scenes[i].scene_flags = model::flag_marked;
    }
    l.set_count(n);
    l.place(data[2] % n, 1);  // the list holds the top to its last full window
    const model::SceneList before = l;
    const model::ListFlags list_flags = z.doc.flags;
    const model::Preferences preferences = z.prefs.flags;
    const model::SearchFlags search_flags = z.search.flags;

    std::vector<int> keys;
    for (size_t i = 3; i < size && keys.size() < 2000; ++i)
        keys.push_back(keys_of_interest[data[i] % (sizeof keys_of_interest / sizeof keys_of_interest[0])]);
    h.push_keys(keys);
    try {
        zemra::find_in_log(z);
    } catch (const host::ScriptEnd&) {
    }
    if (l.top() < 0 || l.top() >= n || l.cursor_row() < 1 || l.cursor_row() > model::list_rows) std::abort();
    if (l.top() + l.cursor_row() - 1 >= n) std::abort();
    if (n >= model::list_rows && l.top() > n - model::list_rows) std::abort();
    bool marked = false;
    const std::string_view text(z.search.find_text, strnlen(z.search.find_text, sizeof z.search.find_text - 1));
    for (int i = 0; i < n; ++i) {
        const auto& a = before.scenes[i];
        const auto& b = l.scenes[i];
        if (std::memcmp(a.description, b.description, sizeof a.description) != 0) std::abort();
        if ((a.scene_flags & ~model::flag_marked) != (b.scene_flags & ~model::flag_marked)) std::abort();
        if ((a.scene_flags & model::flag_marked) && !(b.scene_flags & model::flag_marked)) std::abort();
        if (!(a.scene_flags & model::flag_marked) && (b.scene_flags & model::flag_marked)) {
            marked = true;
            if (!zemra::match_text(b.description, text, z.search.find_options)) std::abort();
        }
    }
    const model::ListFlags modified{model::ListFlag::modified};
    if (z.doc.flags.without(modified) != list_flags.without(modified)) std::abort();
    if (z.prefs.flags != preferences || z.search.flags != search_flags) std::abort();
    if (marked && !z.doc.flags.has(model::ListFlag::modified)) std::abort();
    return 0;
}
