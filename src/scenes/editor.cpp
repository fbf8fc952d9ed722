#include "scenes/editor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/keys.h"
#include "logfile/logfile.h"
#include "scenes/blocks.h"
#include "scenes/entry.h"
#include "scenes/set_menu.h"
#include "screen/dialogs.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "search/find.h"
#include "state/status.h"

namespace zemra {

using model::list_rows;

namespace {

namespace key = host::key;
namespace scan = host::scan;

// The extended keys that end the editor.
constexpr int editor_exit_keys[] = {scan::alt_f, scan::alt_e, scan::alt_s, scan::alt_u, scan::alt_x};

bool is_exit_key(int scan) {
    return std::find(std::begin(editor_exit_keys), std::end(editor_exit_keys), scan) != std::end(editor_exit_keys);
}

void cursor_to_row(Zemra& z) { screen::cursor_put(z.scr, 1, 2 * std::max<int>(z.list.cursor_row, 1)); }

}  // namespace

void list_scroll(Zemra& z, screen::ScrollDir dir) {
    screen::window_scroll(z.scr, 1, 2, 80, 23, dir, 2, z.scr.colours.normal);
}

void mark_toggle(Zemra& z, int index) {
    if (index < 0 || index >= z.list.scene_count) return;
    model::SceneRecord& r = z.list.scenes[index];
    r.scene_flags ^= model::flag_marked;
    scene_draw(z, z.list.cursor_row, index);
    z.set_modified();
}

int list_navigate(Zemra& z, int code) {
    model::SceneList& l = z.list;
    const int n = l.scene_count;
    switch (code) {
        case scan::home:
            if (l.top_scene > 0) list_draw(z, 0);
            l.top_scene = 0;
            l.cursor_row = 1;
            break;
        case scan::up:
            if (l.cursor_row > 1) {
                --l.cursor_row;
            } else if (l.top_scene > 0) {
                --l.top_scene;
                list_scroll(z, screen::ScrollDir::down);
                scene_draw(z, 1, l.top_scene);
            }
            break;
        case scan::pgup:
            if (l.cursor_row > 1) {
                l.cursor_row = 1;
            } else if (l.top_scene > 0) {
                l.top_scene = static_cast<int16_t>(std::max(l.top_scene - 10, 0));
                list_draw(z, l.top_scene);
            }
            break;
        case scan::end:
            if (n < list_rows) {
                l.cursor_row = static_cast<int16_t>(n);
            } else {
                l.top_scene = static_cast<int16_t>(n - list_rows);
                list_draw(z, l.top_scene);
                l.cursor_row = list_rows;
            }
            break;
        case scan::down:
            if (l.cursor_row < list_rows && l.cursor_row < n) {
                ++l.cursor_row;
            } else if (n - list_rows > l.top_scene) {
                ++l.top_scene;
                list_scroll(z, screen::ScrollDir::up);
                scene_draw(z, list_rows, l.top_scene + list_rows - 1);
            }
            break;
        case scan::pgdn:
            if (n < list_rows) {
                l.cursor_row = static_cast<int16_t>(n);
            } else if (l.cursor_row < list_rows) {
                l.cursor_row = list_rows;
            } else if (n - list_rows > l.top_scene) {
                l.top_scene = static_cast<int16_t>(std::min(l.top_scene + 10, n - list_rows));
                list_draw(z, l.top_scene);
            }
            break;
        default: break;
    }
    if (scan::is_function_key(code)) function_key(z, code, nullptr);
    return l.top_scene;
}

int scene_editor(Zemra& z) {
    model::SceneList& l = z.list;
    z.scr.current_prompt = screen::prompt_editor;
    screen::prompt_show(z.scr, screen::prompt_editor);

    int result = 0;
    while (result == 0) {
        cursor_to_row(z);
        int k = screen::key_read(z.scr);
        k = screen::upper_key(k);

        const int s = z.cursor_scene();
        // A scene stands under the cursor (the keys that need scenes do nothing otherwise).
        const bool has_scene = l.scene_count > 0 && l.cursor_row >= 1 && s >= 0 && s < l.scene_count;

        if (k == host::key::esc) {
            result = 27;
        } else if (host::key::is_ext(k)) {
            const int scan = host::key::scan(k);
            if (is_exit_key(scan))
                result = scan;
            else
                list_navigate(z, scan);
        } else {
            switch (k) {
                case host::key::enter:
                case 'M':
                    if (has_scene) mark_toggle(z, s);
                    break;
                case 'A':
                    scene_append(z);
                    if (l.scene_count > 10) {
                        l.top_scene = static_cast<int16_t>(l.scene_count - list_rows);
                        l.cursor_row = list_rows;
                    } else {
                        l.top_scene = 0;
                    }
                    list_draw(z, l.top_scene);
                    break;
                case 'I':
                    if (l.scene_count > 0) {
                        if (has_scene) {
                            scene_insert(z, l.top_scene);
                            list_draw(z, l.top_scene);
                        }
                    } else {
                        scene_append(z);
                        if (l.scene_count < list_rows)
                            l.top_scene = 0;
                        else if (l.scene_count - l.top_scene < list_rows)
                            l.top_scene = static_cast<int16_t>(l.scene_count - list_rows);
                        list_draw(z, l.top_scene);
                    }
                    break;
                case 'E':
                    if (has_scene) scene_edit(z, s);
                    break;
                case 'B':
                    if (has_scene) {
                        int first = 0;
                        const int n = block_select(z, first);
                        if (n > 0) block_commands(z, first, n);
                        screen::prompt_show(z.scr, screen::prompt_editor);
                    }
                    break;
                case 'R':
                    if (has_scene) {
                        model::SceneRecord& r = l.scenes[s];
                        const int c = record_mode_choose(z, r.scene_flags);
                        if (c != 255 && ((c ^ r.scene_flags) & model::record_mode_bits) != 0) {
                            r.scene_flags = static_cast<uint8_t>((r.scene_flags & ~model::record_mode_bits) |
                                                                 (c & model::record_mode_bits));
                            scene_draw(z, l.cursor_row, s);
                            z.set_modified();
                        }
                    }
                    break;
                case 'T':
                    if (has_scene) {
                        scene_trim(z, s);
                        screen::prompt_show(z.scr, screen::prompt_editor);
                    }
                    break;
                case 'F':
                    if (has_scene) {
                        find_in_log(z);
                        screen::prompt_show(z.scr, screen::prompt_editor);
                    }
                    break;
                case host::key::ctrl_s:
                    log_quick_save(z);
                    screen::prompt_show(z.scr, screen::prompt_editor);
                    break;
                default: break;
            }
        }
        status_modified_show(z);
    }

    z.scr.current_prompt = screen::prompt_menu_level;
    screen::prompt_show(z.scr, screen::prompt_menu_level);
    screen::cursor_hide(z.scr);
    return result;
}

}  // namespace zemra
