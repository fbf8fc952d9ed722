// Chooses a block and runs the block commands on a random key script over a random scene list,
// then checks that the list is what one block command can make of it: unchanged, the block
// sorted in place, the block deleted, or the block copied or moved before some scene, with no
// scene lost or doubled otherwise, never more than 500 scenes, and the block dissolved.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "host/keys.h"
#include "model/scene.h"
#include "scenes/blocks.h"
#include "scenes/editor.h"
#include "shell/shell.h"
#include "state/list_view.h"
#include "state/state.h"
#include "support/headless.h"

namespace {

namespace key = host::key;

// A script byte below 0x80 picks from this table by its remainder, so adding or reordering keys
// changes what saved inputs do.
constexpr int keys_of_interest[] = {
    key::enter, key::esc,  'C',      'M',       'D',        'S',     'c',     'm',     'd',     's',       'x',
    ' ',        'E',       'R',      'U',       'H',        '0',     '5',     '9',     key::up, key::down, key::pgup,
    key::pgdn,  key::home, key::end, key::left, key::right, key::f5, key::f6, key::f7, key::f8, key::f10,  key::alt_x,
};

using Ids = std::vector<int>;

// A scene's id is the number after the "D" in its description, which the setup writes as its first
// position: "D007" is 7. Following scenes this way relies on the commands leaving descriptions
// alone.
Ids ids_of(const model::SceneList& l) {
    Ids v;
    for (int i = 0; i < l.count(); ++i) v.push_back(std::atoi(l.scenes[i].description + 1));
    return v;
}

// The block s[f, f + n) inserted again before scene d, all counted in the old list: 0 1 2 3 with f
// = 1, n = 2, d = 0 gives 1 2 0 1 2 3. The source is s, as a vector may not insert a range of
// itself.
Ids copied(const Ids& s, int f, int n, int d) {
    Ids r = s;
    r.insert(r.begin() + d, s.begin() + f, s.begin() + f + n);
    return r;
}

// For 0 1 2 3 4 with f = 1, n = 2 and d = 4, taking the block out leaves 0 3 4; scene 4 now stands
// at 2, and the result is 0 3 1 2 4.
Ids moved(const Ids& s, int f, int n, int d) {
    Ids block(s.begin() + f, s.begin() + f + n);
    Ids r = s;
    r.erase(r.begin() + f, r.begin() + f + n);
    // d names a scene outside the block; it keeps naming it after the block is out.
    const int at = d >= f + n ? d - n : d;
    r.insert(r.begin() + at, block.begin(), block.end());
    return r;
}

// Unchanged or the block's scenes rearranged among themselves (the Set menu on the block).
bool block_permuted(const Ids& s, const Ids& r, int f, int n) {
    if (r.size() != s.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<int>(i) < f || static_cast<int>(i) >= f + n) && s[i] != r[i]) return false;
    // Each id of the old block is counted up and each id of the new one down. Both have n ids, so
    // if no count goes below zero they hold the same ones.
    std::vector<int> seen(s.size() + 1, 0);
    for (int i = f; i < f + n; ++i) ++seen[static_cast<size_t>(s[static_cast<size_t>(i)])];
    for (int i = f; i < f + n; ++i)
        if (--seen[static_cast<size_t>(r[static_cast<size_t>(i)])] < 0) return false;
    return true;
}

// Tries each outcome in turn, with s the list before and r the list after. A destination is a
// scene to insert before, so d stops at the last scene and nothing is placed after it.
bool one_command_result(const Ids& s, const Ids& r, int f, int n) {
    if (block_permuted(s, r, f, n)) return true;
    Ids del = s;
    del.erase(del.begin() + f, del.begin() + f + n);
    if (r == del) return true;
    for (int d = 0; d < static_cast<int>(s.size()); ++d) {
        if (r.size() == s.size() + static_cast<size_t>(n) && r == copied(s, f, n, d)) return true;
        // Destinations strictly inside the block are left out, since moved cannot place them. d =
        // f and d = f + n both give the unchanged list.
        if (r.size() == s.size() && (d <= f || d >= f + n) && r == moved(s, f, n, d)) return true;
    }
    return false;
}

// The abort is what makes the fuzzer record the input as a crash.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "blocks_fuzz: %s\n", what);
    std::abort();
}

// Reads the fuzzer's bytes without owning them. Past the end it gives 0, so a very short input
// still sets up a complete list.
struct Input {
    const uint8_t* p;
    size_t n;
    uint8_t byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    host::HeadlessHost h;
    zemra::Zemra z(h);
    zemra::startup_prepare(z);
    zemra::main_screen_draw(z);

    model::SceneList& l = z.doc.list;
    const int count = 1 + ((in.byte() << 8 | in.byte()) % model::max_scenes);
    // One byte steers the spread of the times, which scenes are marked and, by its top bit, the
    // auto_hour preference.
    const uint8_t shape = in.byte();
    for (int i = 0; i < count; ++i) {
        model::SceneRecord& r = l.scenes[static_cast<size_t>(i)];
        std::snprintf(r.description, sizeof r.description, "D%03d", i);
        // A few distinct times, so that a sort has equal and unequal keys.
        const int t = (i * 7 + shape) % (1 + shape % 13);
        // With shape 4 the times run 4, 1, 3, 0, 2 and repeat; when shape is a multiple of 13 they
        // are all 0 and all sort keys are equal.
        r.in_point = {0, static_cast<int8_t>(t), 0, 0};
        r.out_point = {0, static_cast<int8_t>(t), static_cast<int8_t>(10 + (i % 5)), 0};
        model::duration_from_points(r);
        r.scene_flags = model::default_record_mode | ((i * shape) & 4 ? model::flag_marked : 0);
    }
    l.set_count(count);
    const int max_top = count > model::list_rows ? count - model::list_rows : 0;
    // The top is held to positions where the window does not run past the last scene, and the row,
    // counted from 1, to rows that hold a scene.
    const int top = in.byte() % (max_top + 1);
    const int rows = std::min(model::list_rows, count - top);
    l.place(top, 1 + in.byte() % rows);
    if (shape & 0x80) z.prefs.flags.set(model::Preference::auto_hour);
    zemra::list_draw(z, l.top());

    std::vector<int> keys;
    while (in.n > 0) {
        const uint8_t b = in.byte();
        // A byte with the top bit set is a plain key code, 0xC1 giving 'A'; the others go through
        // the table.
        if (b & 0x80)
            keys.push_back(b & 0x7F);
        else
            keys.push_back(keys_of_interest[b % (sizeof keys_of_interest / sizeof keys_of_interest[0])]);
    }
    // One script serves both calls below: block_commands goes on with the keys that block_select
    // left.
    h.push_keys(keys);

    int first = 0, n = 0;
    // Tells apart the two ways to have n = 0: the script ran out while choosing (false), or the
    // choice was cancelled (true).
    bool chosen = false;
    try {
        if (const std::optional<model::SceneRange> block = zemra::block_select(z)) {
            first = block->first;
            n = block->end - block->first;
            if (n == 0) fail("an empty block was chosen");
        }
        chosen = true;
    } catch (const host::ScriptEnd&) {
    }
    if (l.count() > model::max_scenes || l.count() != count) fail("choosing changed the count");
    if (!chosen) return 0;
    if (n == 0) {
        for (const auto& r : l.scenes)
            if (r.scene_flags & model::flag_in_block) fail("a cancelled block left a scene in it");
        return 0;
    }
    if (n < 0 || first < 0 || first + n > count) fail("block outside the list");
    // Goes through all slots, not just the first count, so that a flag set beyond the end of the
    // list is found too.
    for (int i = 0; i < model::max_scenes; ++i)
        if (((l.scenes[static_cast<size_t>(i)].scene_flags & model::flag_in_block) != 0) !=
            (i >= first && i < first + n))
            fail("in_block does not match the block");

    const Ids before = ids_of(l);
    bool done = false;
    // The script may end in the middle of a command. The list is still checked then, so it must be
    // a whole result at each point where a key is awaited.
    try {
        zemra::block_commands(z, first, n);
        done = true;
    } catch (const host::ScriptEnd&) {
    }
    if (l.count() > model::max_scenes) fail("more than 500 scenes");
    // A longer list can only come from a copy, and a copy must stay below the limit: 300 scenes
    // and a block of 200 would make exactly 500, which fails here.
    if (l.count() > count && l.count() >= model::max_scenes) fail("a copy reached 500 scenes");
    if (!one_command_result(before, ids_of(l), first, n)) fail("the list is no result of one block command");
    // What follows holds only once block_commands has returned; while it waits for a key the block
    // may still be shown.
    if (!done) return 0;
    if (!z.view.selected.empty()) fail("the block is still shown selected");
    for (int i = 0; i < model::max_scenes; ++i) {
        const model::SceneRecord& r = l.scenes[static_cast<size_t>(i)];
        if (r.scene_flags & model::flag_in_block) fail("the block was not dissolved");
        const uint8_t want = (r.scene_flags & model::flag_marked) ? z.scr.colours.marked : z.scr.colours.normal;
        if (zemra::scene_attr(z, i) != want) fail("a scene kept the block's colour");
    }
    // Deleting a block that covers the whole list leaves 0 scenes, hence the lower bound of 0 for
    // the top and the c > 0 test for the cursor.
    const int c = l.count();
    if (l.top() < 0 || l.top() > std::max(0, c - model::list_rows)) fail("the window's top outside the list");
    if (l.cursor_row() < 1 || l.cursor_row() > model::list_rows) fail("the cursor row outside the window");
    if (c > 0 && z.cursor_scene() >= c) fail("the cursor stands past the last scene");
    if (z.scr.current_prompt != 12) fail("the editor's prompt was not given back");
    return 0;
}
