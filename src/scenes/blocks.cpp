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
#include "state/status.h"

namespace zemra {

using model::list_rows;
using model::SceneRecord;

namespace {

namespace key = host::key;
namespace scan = host::scan;

void cursor_to_row(Zemra& z) { screen::cursor_put(z.scr, 1, 2 * z.doc.list.cursor_row()); }

// The scenes first to last go into the block, shown selected.
void block_take(Zemra& z, int first, int last) {
    for (int i = first; i <= last; ++i) z.doc.list.scenes[i].scene_flags |= model::flag_in_block;
    z.view.selected = {first, last + 1};
}

// Every scene leaves the block and is shown in its usual colour again.
void block_dissolve(Zemra& z) {
    for (SceneRecord& r : z.doc.list.scenes) r.scene_flags &= static_cast<uint8_t>(~model::flag_in_block);
    z.view.selected = {};
}

// Whether the heap has room for a copy or move buffer of n + 1 scene records; the message when
// it has not.
bool buffer_available(Zemra& z, int n) {
    try {
        std::vector<SceneRecord> probe(static_cast<size_t>(n) + 1);
        (void)probe;
        return true;
    } catch (const std::bad_alloc&) {
        screen::message_box(z.scr, "Not enough memory for buffer.");
        return false;
    }
}

int key_upper(int k) { return (k >= 'a' && k <= 'z') ? k - 'a' + 'A' : k; }

}  // namespace

int block_select(Zemra& z, int& first) {
    model::SceneList& l = z.doc.list;
    first = 0;
    if (l.count() <= 0) return 0;
    int s = std::clamp(z.cursor_scene(), 0, l.count() - 1);
    l.scenes[s].scene_flags |= model::flag_in_block;
    z.view.selected = {s, s + 1};
    screen::prompt_show(z.scr, screen::prompt_block_end);
    scene_draw(z, l.cursor_row(), s);

    for (;;) {
        cursor_to_row(z);
        const int k = screen::key_read(z.scr);
        if (k == key::esc) {
            block_dissolve(z);
            list_draw(z, l.top());
            return 0;
        }
        if (k == key::enter) break;
        if (!key::is_ext(k)) continue;
        const int code = key::scan(k);
        list_navigate(z, code);
        if (code == scan::f5) {
            // The Set menu worked on the whole list: a sort may have carried the chosen scene
            // elsewhere. The block still starts at that scene.
            for (int i = 0; i < l.count(); ++i)
                if (l.scenes[i].scene_flags & model::flag_in_block) s = i;
            z.view.selected = {s, s + 1};
            list_draw(z, l.top());
        }
    }

    int e = std::clamp(z.cursor_scene(), 0, l.count() - 1);
    if (e < s) std::swap(s, e);
    block_dissolve(z);
    block_take(z, s, e);
    list_draw(z, l.top());
    screen::prompt_show(z.scr, screen::prompt_editor);
    first = s;
    return e - s + 1;
}

void block_commands(Zemra& z, int f, int n) {
    model::SceneList& l = z.doc.list;
    screen::Screen& sc = z.scr;
    if (n > 0) {
        sc.current_prompt = screen::prompt_block;
        screen::prompt_show(sc, screen::prompt_block);
        for (bool done = false; !done;) {
            cursor_to_row(z);
            const int k = key_upper(screen::key_read(sc));
            const int d = std::clamp(z.cursor_scene(), 0, std::max<int>(l.count() - 1, 0));
            done = true;
            if (key::is_ext(k)) {
                const int code = key::scan(k);
                if (code == scan::f5)
                    set_menu(z, f, f + n);
                else if (code == scan::f8)
                    block_print(z, f, f + n);
                else {
                    list_navigate(z, code);  // F6 and F7 work here as everywhere
                    done = false;
                }
                continue;
            }
            switch (k) {
                case 'C': block_copy(z, f, n, d); break;
                case 'M': block_move(z, f, n, d); break;
                case 'D': block_delete(z, f, n); break;
                case key::esc: break;
                case 'S':
                    block_save(z, l.count(), model::flag_in_block);
                    screen::prompt_show(sc, screen::prompt_block);
                    done = false;
                    break;
                default: done = false; break;
            }
        }
    }

    block_dissolve(z);
    l.window_fit();
    cursor_to_row(z);
    list_draw(z, l.top());
    status_line_draw(z);
    sc.current_prompt = screen::prompt_editor;
    screen::prompt_show(sc, screen::prompt_editor);
}

void block_copy(Zemra& z, int f, int n, int d) {
    if (z.doc.list.count() + n >= model::max_scenes) {
        screen::message_box(z.scr, "Not enough space to copy block!");
        return;
    }
    if (!buffer_available(z, n)) return;
    if (model::scenes_copy(z.doc.list, f, n, d)) z.set_modified();
}

void block_move(Zemra& z, int f, int n, int d) {
    if (!buffer_available(z, n)) return;
    if (model::scenes_move(z.doc.list, f, n, d)) z.set_modified();
}

void block_delete(Zemra& z, int f, int n) {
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
    if (!c || *c < 1 || *c > 4) return 0;
    screen::prompt_text(sc, " Sorting....", static_cast<uint8_t>(sc.colours.prompt | 0x80));
    static constexpr model::SortKey keys[] = {model::SortKey::start, model::SortKey::end, model::SortKey::duration,
                                              model::SortKey::description};
    return model::scenes_sort_by(z.doc.list, first, end, keys[*c - 1]);
}

}  // namespace zemra
