// The menus of the menu bar, their command handlers, the function keys and the Set menu.
#include <cstring>

#include "logfile/logfile.h"
#include "scenes/editor.h"
#include "scenes/entry.h"
#include "screen/dialogs.h"
#include "screen/editors.h"
#include "shell/shell.h"

namespace zemra {

using namespace screen;

namespace {

PopupMenu make_menu(int left, int top, int right, int bottom, int count, int current, int title_column,
                    int title_width, const char* items, const char* hot_keys) {
    PopupMenu m;
    m.left = static_cast<int16_t>(left);
    m.top = static_cast<int16_t>(top);
    m.right = static_cast<int16_t>(right);
    m.bottom = static_cast<int16_t>(bottom);
    m.count = static_cast<uint8_t>(count);
    m.current = static_cast<uint8_t>(current);
    m.title_column = static_cast<uint8_t>(title_column);
    m.title_width = static_cast<uint8_t>(title_width);
    m.items = items;
    m.hot_keys = hot_keys;
    return m;
}

void set_menu_fill(Zemra& z) {
    z.set_menu = make_menu(31, 13, 48, 21, 7, 1, 0, 0,
                           "Mark\nUnmark\nHour\nRecord mode\nSort\nCalc duration\nESCape", "MUHRSCE\x1b");
}

// F5 to F8 reach function_key from every menu.
bool is_function_key(int r) { return r >= 62 && r <= 67; }

// current_file := its directory part followed by name.
void current_file_rename(Zemra& z, const char* name) {
    std::string dir = path_directory(std::string(z.current_file));
    std::string path = dir + name;
    if (path.size() > 80) path.resize(80);
    std::memcpy(z.current_file, path.c_str(), path.size() + 1);
}

}  // namespace

void menus_build(Zemra& z) {
    z.file_menu = make_menu(3, 2, 18, 11, 8, 2, 3, 4,
                            "New log\nLoad\nSave\nReel info\nPrint queue\nText output\nMerge output\nQuit   ALT X",
                            "NLSRPTMQ");
    z.editor_menu = make_menu(10, 2, 22, 9, 6, 1, 10, 6,
                              "Edit   F3\nSet    F5\nauto Hour\nauto Tag\nRead file\nPrint  F8", "ESHTRP");
    z.search_menu = make_menu(19, 2, 34, 6, 3, 1, 19, 6, "Search\nParameters\nZemra report", "SPZ");
    z.utilities_menu =
        make_menu(28, 2, 40, 8, 5, 1, 28, 9, "File info\nRename\nMove\nDelete\nLoad CFG", "FRMDL");
    z.parameters_menu = make_menu(21, 12, 33, 23, 10, 1, 0, 0,
                                  "Path:\nMask:\nString 1:\nLogic:\nString 2:\nCase:\nWords:\nFind:\nSet Find\nAsk:",
                                  "PM1L2CWFSA\x1b");
    set_menu_fill(z);
}

namespace {

// The loop every command handler shares: runs menu m; an item goes to item(r), which gives 0 to
// stay in the menu or the key to leave with; F5 to F8 reach function_key and stay; any other
// result leaves the menu with itself. before runs ahead of every run of the menu, after behind
// every result (also the one that leaves).
template <class Item, class Before, class After>
int menu_commands(Zemra& z, PopupMenu& m, Item item, Before before, After after) {
    for (;;) {
        before();
        const int r = popup_run(z.scr, m);
        int leave = 0;
        if (r >= 1 && r <= m.count) leave = item(r);
        else if (is_function_key(r)) function_key(z, r, &m);
        else leave = r;
        after();
        if (leave) return leave;
    }
}

template <class Item>
int menu_commands(Zemra& z, PopupMenu& m, Item item) {
    return menu_commands(z, m, item, [] {}, [] {});
}

}  // namespace

int file_commands(Zemra& z) {
    Screen& s = z.scr;
    PopupMenu& m = z.file_menu;
    auto item = [&](int r) {
        switch (r) {
            case 1:  // New log
                if (save_before_leaving(z)) {
                    window_clear(s, 1, 2, 80, 23, s.colours.normal);
                    z.list.top_scene = 0;
                    z.timecode_hour = 0;
                    z.list.scene_count = 0;
                    current_file_rename(z, "NOFILE.LOG");
                    popup_open(s, m, z.pulldown_save);
                    z.flags |= scenes::pf_is_log;
                    z.list.cursor_row = 1;
                    status_line_draw(z);
                }
                return 0;
            case 3:  // Save
                log_save_command(z, z.list.scene_count);
                return 0;
            case 8:  // Quit: the main loop asks the save question and ends
                return 68;
            default:  // Load, Reel info, Print queue, Text output, Merge output: come later
                return 0;
        }
    };
    return menu_commands(z, m, item, [&] { prompt_show(s, 11); }, [] {});
}

int editor_commands(Zemra& z) {
    PopupMenu& m = z.editor_menu;
    return menu_commands(z, m, [&](int r) {
        switch (r) {
            case 1: return 61;  // Edit: the main loop starts the editor
            case 2: function_key(z, 63, &m); break;
            case 3:
                z.flags ^= scenes::pf_auto_hour;
                status_auto_hour_show(z);
                break;
            case 4:
                z.flags ^= scenes::pf_auto_tag;
                status_auto_tag_show(z);
                break;
            case 6: function_key(z, 66, &m); break;
            default: break;  // Read file comes with the log files
        }
        return 0;
    });
}

int search_commands(Zemra& z) {
    // Search, Parameters and Zemra report come with the searches.
    return menu_commands(z, z.search_menu, [](int) { return 0; });
}

int utilities_commands(Zemra& z) {
    // File info, Rename, Move, Delete and Load CFG come with the file picker.
    return menu_commands(
        z, z.utilities_menu, [](int) { return 0; }, [] {},
        [&] {
            status_line_draw(z);
            prompt_show(z.scr, z.scr.current_prompt);
        });
}

void function_key(Zemra& z, int code, PopupMenu* m) {
    Screen& s = z.scr;
    switch (code) {
        case 63:  // F5: the Set menu for the whole list
            if (z.list.scene_count == 0) return;
            if (m) popup_close(s, *m, z.pulldown_save);
            if (set_menu(z, 0, z.list.scene_count)) list_draw(z, z.list.top_scene);
            if (m) {
                popup_open(s, *m, z.pulldown_save);
                cursor_hide(s);
            }
            prompt_show(s, s.current_prompt);
            status_modified_show(z);
            break;
        case 64: entry_mode_next(z); break;
        case 65: trim_sign_toggle(z); break;
        case 66:  // F8: the scene listing comes with the printer
            break;
        default: break;
    }
}

bool set_menu(Zemra& z, int first, int end) {
    Screen& s = z.scr;
    set_menu_fill(z);
    prompt_show(s, 13);
    menu_colours_use(s, s.popup_colours);
    SaveBuffer save;
    popup_open(s, z.set_menu, save);
    const int r = popup_run(s, z.set_menu);
    bool changed = false;
    switch (r) {
        case 1:  // Mark
        case 2:  // Unmark
            break;
        case 3: changed = hour_set_range(z, first, end); break;
        case 4: changed = record_mode_set_range(z, first, end); break;
        case 5:  // Sort
            break;
        case 6: durations_total(z, first, end); break;
        default: break;  // ESCape, ESC and the keys that end the menu
    }
    popup_close(s, z.set_menu, save);
    if (changed) z.set_modified();
    menu_colours_use(s, s.pulldown_colours);
    return changed;
}

}  // namespace zemra
