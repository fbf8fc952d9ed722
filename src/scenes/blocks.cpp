/*
 * Lets the user choose a run of scenes and then copy, move, delete, save or print it, or open the
 * Set menu on it. Two key loops drive this: block_select settles both ends, and its range is then
 * worked on by block_commands. Each loop looks the key up in its own table, calls the command with
 * a BlockContext and redraws what the BlockRedraw answer asks for. The block is a half-open range
 * of indexes, mirrored in the records' in-block flag and in view.selected. Commands that change
 * the list take a checkpoint before the model call and set the modified state only when that call
 * reports a change.
 */
#include "scenes/blocks.h"

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "host/keys.h"
#include "listing/listing.h"
#include "logfile/logfile.h"
#include "model/scene_ops.h"
#include "scenes/editor.h"
#include "scenes/set_menu.h"
#include "screen/dialogs.h"
#include "screen/help.h"
#include "screen/text.h"
#include "state/status.h"

namespace zemra {

using model::list_rows;
using model::SceneRecord;

namespace {

namespace key = host::key;
namespace scan = host::scan;

// A scene is two screen rows high and list rows count from 1, so list row 1 starts on screen row 2
// and list row 11 on row 22.
void cursor_to_row(Zemra& z) { screen::cursor_put(z.scr, 1, 2 * z.doc.list.cursor_row()); }

// The scenes first to last go into the block, shown selected.
void block_take(Zemra& z, int first, int last) {
    for (int i = first; i <= last; ++i) z.doc.list.scenes[i].scene_flags |= model::flag_in_block;
    // The range is half-open, hence last + 1: scenes 3 to 5 are held as {3, 6}.
    z.view.selected = {first, last + 1};
}

// Every scene leaves the block and is shown in its usual colour again.
void block_dissolve(Zemra& z) {
    // Clears the flag over the whole list, not over the block's range, because a sort can carry
    // flagged records to other indexes.
    for (SceneRecord& r : z.doc.list.scenes) r.scene_flags &= static_cast<uint8_t>(~model::flag_in_block);
    z.view.selected = {};
}

// Whether the heap has room for a copy or move buffer of n + 1 scene records; the message when
// it has not.
bool buffer_available(Zemra& z, int n) {
    try {
        // Only a trial allocation: the vector is freed again on return, so nothing is reserved for
        // the call that follows.
        std::vector<SceneRecord> probe(static_cast<size_t>(n) + 1);
        (void)probe;
        return true;
    } catch (const std::bad_alloc&) {
        screen::message_box(z.scr, "Not enough memory for buffer.");
        return false;
    }
}

// A key in no line gives null, which both loops take as nothing to do.
const BlockBinding* binding_of(const std::vector<BlockBinding>& table, int k) {
    for (const BlockBinding& b : table)
        if (std::find(b.keys.begin(), b.keys.end(), k) != b.keys.end()) return &b;
    return nullptr;
}

// --- the commands while the other end is chosen ---

BlockRedraw chosen(BlockContext&) { return BlockRedraw::finish; }
BlockRedraw cancelled(BlockContext&) { return BlockRedraw::cancel; }

// list_navigate scrolls by one scene where it can and draws what comes into view itself; F6 to
// F8 reach function_key through it.
BlockRedraw navigate(BlockContext& c) {
    // Moving leaves the first end's flag alone; the other end is read from the cursor only when
    // the loop finishes.
    list_navigate(c.z, key::scan(c.key));
    return BlockRedraw::nothing;
}

// The Set menu works on the whole list: a sort may carry the first end elsewhere, and the block
// still starts at that scene.
BlockRedraw set_menu_whole_list(BlockContext& c) {
    list_navigate(c.z, key::scan(c.key));
    const model::SceneList& l = c.z.doc.list;
    int s = c.block.first;
    // Finds the first end by its flag, since its index may be stale. If it stood at 2 and a sort
    // carried it to 7, s becomes 7 and the block {7, 8}. When no scene has the flag, s keeps the
    // old index.
    for (int i = 0; i < l.count(); ++i)
        if (l.scenes[i].scene_flags & model::flag_in_block) s = i;
    c.block = {s, s + 1};
    c.z.view.selected = c.block;
    return BlockRedraw::list;
}

// --- the block's commands ---

int block_length(const BlockContext& c) { return c.block.end - c.block.first; }

// Answers finish even when block_copy refuses for lack of room, so a refused copy ends block mode
// too.
BlockRedraw copy(BlockContext& c) {
    block_copy(c.z, c.block.first, block_length(c), c.target);
    return BlockRedraw::finish;
}

BlockRedraw move(BlockContext& c) {
    block_move(c.z, c.block.first, block_length(c), c.target);
    return BlockRedraw::finish;
}

BlockRedraw erase(BlockContext& c) {
    block_delete(c.z, c.block.first, block_length(c));
    return BlockRedraw::finish;
}

// Passes the scene count and the flag instead of the range, so the choice of scenes rests on the
// flags block_take set. Answers prompt, which keeps the block chosen for a further command.
BlockRedraw save(BlockContext& c) {
    block_save(c.z, c.z.doc.list.count(), model::flag_in_block);
    return BlockRedraw::prompt;
}

// Ends the block afterwards, so unlike the F5 of the choosing loop it need not look for the block
// again.
BlockRedraw set_menu_block(BlockContext& c) {
    set_menu(c.z, c.block.first, c.block.end);
    return BlockRedraw::finish;
}

BlockRedraw print(BlockContext& c) {
    block_print(c.z, c.block.first, c.block.end);
    return BlockRedraw::finish;
}

BlockRedraw leave(BlockContext&) { return BlockRedraw::finish; }

// F1: the help of the loop's keys; the window gives back what it covered.
BlockRedraw help_block_end(BlockContext& c) {
    screen::help_show(c.z.scr, screen::HelpPlace::block_end);
    return BlockRedraw::nothing;
}

BlockRedraw help_block(BlockContext& c) {
    screen::help_show(c.z.scr, screen::HelpPlace::block);
    return BlockRedraw::nothing;
}

}  // namespace

// Built on the first call and kept for the whole run, so the pointers binding_of gives into it
// stay valid.
const std::vector<BlockBinding>& block_select_bindings() {
    static const std::vector<BlockBinding> table = {
        {{key::enter}, "the block ends at this scene", chosen},
        {{key::esc}, "no block", cancelled},
        {{key::up, key::down, key::pgup, key::pgdn, key::home, key::end}, "move over the list", navigate},
        {{key::f5}, "Set menu for the whole list", set_menu_whole_list},
        {{key::f6}, "next entry mode", navigate},
        {{key::f7}, "trim direction", navigate},
        {{key::f8}, "print the list", navigate},
        {{key::f1}, "help on these keys", help_block_end},
    };
    return table;
}

// F8 has a command of its own here because it prints the block; through navigate it would print
// the list.
const std::vector<BlockBinding>& block_command_bindings() {
    static const std::vector<BlockBinding> table = {
        {{'C'}, "copy the block before this scene", copy},
        {{'M'}, "move the block before this scene", move},
        {{'D'}, "delete the block", erase},
        {{'S'}, "save the block as a file", save},
        {{key::f5}, "Set menu for the block", set_menu_block},
        {{key::f8}, "print the block", print},
        {{key::f6}, "next entry mode", navigate},
        {{key::f7}, "trim direction", navigate},
        {{key::up, key::down, key::pgup, key::pgdn, key::home, key::end}, "move over the list", navigate},
        {{key::esc}, "back to the editor", leave},
        {{key::f1}, "help on these keys", help_block},
    };
    return table;
}

std::optional<model::SceneRange> block_select(Zemra& z) {
    model::SceneList& l = z.doc.list;
    // Must come before the clamp, whose upper bound would be -1 on an empty list, below its lower
    // bound.
    if (l.count() <= 0) return std::nullopt;
    const int s = std::clamp(z.cursor_scene(), 0, l.count() - 1);
    // Flagged at once, as set_menu_whole_list relies on the flag to find this scene after a sort.
    l.scenes[s].scene_flags |= model::flag_in_block;
    z.view.selected = {s, s + 1};
    screen::prompt_show(z.scr, screen::prompt_block_end);
    scene_draw(z, l.cursor_row(), s);

    BlockContext c{z, 0, {s, s + 1}};
    for (BlockRedraw redraw = BlockRedraw::nothing; redraw != BlockRedraw::finish;) {
        cursor_to_row(z);
        c.key = screen::upper_key(screen::key_read(z.scr));
        const BlockBinding* b = binding_of(block_select_bindings(), c.key);
        redraw = b ? b->command(c) : BlockRedraw::nothing;
        switch (redraw) {
            case BlockRedraw::nothing:
            case BlockRedraw::finish: break;
            case BlockRedraw::list: list_draw(z, l.top()); break;
            case BlockRedraw::prompt: screen::prompt_show(z.scr, screen::prompt_block_end); break;
            case BlockRedraw::cancel:
                // Cancel returns from inside the loop, so the first end's flag has to be taken off
                // here.
                block_dissolve(z);
                list_draw(z, l.top());
                return std::nullopt;
        }
    }

    int first = c.block.first;
    // The cursor may stand above the first end, so the ends are put in order: started at 8 and
    // closed at 5, the block is scenes 5 to 8, returned as {5, 9}.
    int last = std::clamp(z.cursor_scene(), 0, l.count() - 1);
    if (last < first) std::swap(first, last);
    block_dissolve(z);
    block_take(z, first, last);
    list_draw(z, l.top());
    screen::prompt_show(z.scr, screen::prompt_editor);
    return model::SceneRange{first, last + 1};
}

void block_commands(Zemra& z, int f, int n) {
    model::SceneList& l = z.doc.list;
    screen::Screen& sc = z.scr;
    // With n of 0 or less no key is read, but the clean-up below still runs.
    if (n > 0) {
        // record_mode_choose puts current_prompt back when it closes, so it has to name this
        // loop's prompt while the loop runs.
        sc.current_prompt = screen::prompt_block;
        screen::prompt_show(sc, screen::prompt_block);
        BlockContext c{z, 0, {f, f + n}};
        for (BlockRedraw redraw = BlockRedraw::nothing; redraw != BlockRedraw::finish;) {
            cursor_to_row(z);
            c.key = screen::upper_key(screen::key_read(sc));
            // The inner max keeps the clamp's bounds in order on an empty list. The highest target
            // is the last scene, and the block then goes before it.
            c.target = std::clamp(z.cursor_scene(), 0, std::max<int>(l.count() - 1, 0));
            const BlockBinding* b = binding_of(block_command_bindings(), c.key);
            redraw = b ? b->command(c) : BlockRedraw::nothing;
            switch (redraw) {
                case BlockRedraw::nothing:
                case BlockRedraw::finish:
                case BlockRedraw::cancel: break;
                case BlockRedraw::list: list_draw(z, l.top()); break;
                case BlockRedraw::prompt: screen::prompt_show(sc, screen::prompt_block); break;
            }
        }
    }

    block_dissolve(z);
    // A delete can leave the window or cursor past the end, so the window is fitted before the
    // lines below read its row and top.
    l.window_fit();
    cursor_to_row(z);
    list_draw(z, l.top());
    status_line_draw(z);
    sc.current_prompt = screen::prompt_editor;
    screen::prompt_show(sc, screen::prompt_editor);
}

void block_copy(Zemra& z, int f, int n, int d) {
    // Reaching the limit counts as too many: with 480 scenes a block of 19 passes (499) and one of
    // 20 is refused (500).
    if (z.doc.list.count() + n >= model::max_scenes) {
        screen::message_box(z.scr, "Not enough space to copy block!");
        return;
    }
    if (!buffer_available(z, n)) return;
    // Taken after both refusals, so a refused copy records nothing, and before the change, so the
    // history has the list as it was.
    z.doc.checkpoint({ChangeKind::block_copy, n});
    if (model::scenes_copy(z.doc.list, f, n, d)) z.set_modified();
}

void block_move(Zemra& z, int f, int n, int d) {
    // No check against max_scenes is needed, as a move leaves the count unchanged.
    if (!buffer_available(z, n)) return;
    z.doc.checkpoint({ChangeKind::block_move, n});
    if (model::scenes_move(z.doc.list, f, n, d)) z.set_modified();
}

void block_delete(Zemra& z, int f, int n) {
    z.doc.checkpoint({ChangeKind::block_delete, n});
    if (model::scenes_delete(z.doc.list, f, n)) z.set_modified();
}

void block_print(Zemra& z, int first, int end) { print_scene_list_command(z, first, end); }

bool marks_set_range(Zemra& z, int first, int end) { return model::scenes_mark_range(z.doc.list, first, end, true); }

bool marks_clear_range(Zemra& z, int first, int end) { return model::scenes_mark_range(z.doc.list, first, end, false); }

int scenes_sort(Zemra& z, int first, int end) {
    screen::Screen& sc = z.scr;
    const std::optional<int> c =
        screen::ask_choice(sc, "  sort by -> Start, End, Duration, descRiption ... or ESC", "SEDR");
    screen::cursor_hide(sc);
    // ESC or an answer outside the four letters gives 0, which the caller reads as unchanged.
    if (!c || *c < 1 || *c > 4) return 0;
    screen::prompt_text(sc, " Sorting....", static_cast<uint8_t>(sc.colours.prompt | 0x80));
    // In the order of the letters in "SEDR"; the two must be changed together. The answer counts
    // from 1, so D, the third letter, takes keys[2], the duration.
    static constexpr model::SortKey keys[] = {model::SortKey::start, model::SortKey::end, model::SortKey::duration,
                                              model::SortKey::description};
    return model::scenes_sort_by(z.doc.list, first, end, keys[*c - 1]);
}

}  // namespace zemra
