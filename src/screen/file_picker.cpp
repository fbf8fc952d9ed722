/*
 * Lets the user pick a file from a scrolling list in a window. The mask is asked first, which also
 * cuts the given path to its directory; the matching files and the subdirectories are then read,
 * sorted and drawn. A key loop moves a bar over the list, enters directories, or asks for another
 * drive or mask and lists again. The working path, the list and the bar's position live in Picker,
 * while the mask lives in the Screen and outlasts the call. The caller's path changes only when a
 * choice was made.
 */
#include "screen/file_picker.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dosfs/dos_fs.h"
#include "host/keys.h"
#include "screen/dialogs.h"
#include "screen/help.h"
#include "screen/mouse.h"
#include "screen/paths.h"
#include "screen/text.h"

namespace screen {

namespace {

namespace key = host::key;
namespace scan = host::scan;

// The frame leaves columns 33 to 46 and rows 7 to 16 inside, which the constants below repeat and
// must keep matching. Names start at column 34, leaving 13 cells: a backslash and a 12-character
// name.
constexpr ScreenWindow picker_window{32, 6, 47, 17};
constexpr int first_row = 7, last_row = 16, list_lines = 10;
constexpr int bar_x = 33, bar_width = 14, name_x = 34;
constexpr size_t max_path = 100;

const char* const confprog_prompt = "  LOAD CFG: \x18\x19   Drive   Mask   ENTER: select   ESC";
const char* const confprog_drive_prompt = "  press A-E for drive letter ...  or ESC";

bool is_separator(char c) { return c == '\\' || c == '/'; }

// A directory path ending in a separator, with backslashes only; with a drive and a path from
// its root ("C:\..."), also without empty, "." and ".." steps, as the file services resolve it.
std::string tidy_directory(const std::string& dir) {
    std::string out;
    // Without a drive and a root the steps can't be resolved here, since they depend on a current
    // directory, so only the slashes are changed.
    if (dir.size() < 3 || dir[1] != ':' || !is_separator(dir[2])) {
        out = dir;
        std::replace(out.begin(), out.end(), '/', '\\');
        return out;
    }
    std::vector<std::string> steps;
    std::string step;
    // Runs one past the end so that a last step without a separator is closed too.
    // "C:/LOGS/../PIK" pushes LOGS, drops it at "..", pushes PIK and gives "C:\PIK\".
    for (size_t i = 3; i <= dir.size(); ++i) {
        if (i < dir.size() && !is_separator(dir[i])) {
            step += dir[i];
            continue;
        }
        if (step == "..") {
            // A ".." at the root has nothing to drop and is ignored.
            if (!steps.empty()) steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        step.clear();
    }
    out = dir.substr(0, 2) + "\\";
    for (const std::string& st : steps) out += st + "\\";
    return out;
}

// The state of one picker run. names and attrs run parallel, one attribute for each entry. top is
// the index of the entry on the first list row and row is the bar's screen row, so with top 5 and
// row 9 the bar is on entry 5 + 9 - 7 = 7.
struct Picker {
    Screen& s;
    std::string path;  // the working path: a directory ending in a backslash
    std::vector<std::string> names;
    std::vector<uint8_t> attrs;
    int top = 0;
    int row = first_row;
    int prompt = 0;
    int count() const { return static_cast<int>(names.size()); }
    int current() const { return top + row - first_row; }

    void show_prompt() {
        if (s.config_program)
            prompt_show_text(s, confprog_prompt);
        else
            prompt_show(s, prompt);
    }

    void bar_draw() { attrs_fill(s, bar_x, row, bar_width, s.colours.field_bar); }
    // Gives the bar's row its own colour back. It finds the entry through top and row, so it has
    // to run before either changes; a row without an entry gets the plain box colour.
    void bar_remove() {
        const int i = current();
        attrs_fill(s, bar_x, row, bar_width, i < count() ? attrs[static_cast<size_t>(i)] : s.colours.box_text);
    }

    void name_put(int index, int y) {
        text_put(s, names[static_cast<size_t>(index)].c_str(), name_x, y, attrs[static_cast<size_t>(index)]);
    }
    void list_draw() {
        window_clear(s, name_x, first_row, 46, last_row, s.colours.box_text);
        for (int i = 0; i < list_lines && top + i < count(); ++i) name_put(top + i, first_row + i);
    }

    // Working path := its directory part.
    void cut_to_directory() { path = path_directory(path); }

    // The full path of a file of the listing. The files are those the search for the working
    // path and the mask found, so a mask with a directory part of its own (SUB\*.LOG) lists the
    // files of that directory: the name is joined to the directory the search looked in, written
    // as the file services read it (either slash a separator, "." and ".." taken out).
    std::string listed_file_path(const std::string& name) const {
        // With path "C:\LOGS\" and mask "..\PIK\*.PIK" the part up to the last separator is
        // "C:\LOGS\..\PIK\", which becomes "C:\PIK\" in front of the name.
        const std::string searched = path + s.picker_mask;
        const size_t cut = searched.find_last_of("\\/");
        if (cut == std::string::npos) return name;
        return tidy_directory(searched.substr(0, cut + 1)) + name;
    }

    // Files matching the mask, then the subdirectories (".." kept, "." not), 100 entries at most.
    void scan_entries() {
        names.clear();
        host::DosFs& fs = s.host.dos;
        host::DosFind f;
        const std::string dir = path;
        if (fs.find_first(dir + s.picker_mask, 0, f)) {
            do {
                // In a do loop, continue goes to the condition, so find_next still advances past
                // the skipped entry.
                if (f.entry.attr & host::dos_attr::directory) continue;
                names.push_back(f.entry.name);
            } while (count() < picker_max_entries && fs.find_next(f));
        }
        // Subdirectories are searched with "*.*", as the mask applies to files only. A DOS search
        // with the directory attribute returns ordinary files as well, hence the test in the loop.
        if (count() < picker_max_entries && fs.find_first(dir + "*.*", host::dos_attr::directory, f)) {
            do {
                if (!(f.entry.attr & host::dos_attr::directory) || f.entry.name == ".") continue;
                // The leading backslash marks a directory for the colouring and for ENTER; no DOS
                // file name can contain one. It also sorts after digits and capitals, which puts
                // directories below files that start with those.
                names.push_back("\\" + f.entry.name);
            } while (count() < picker_max_entries && fs.find_next(f));
        }
        // The result is not looked at: listing judges failure by an empty list alone.
        s.host.dos.take_critical_error();
    }

    // Reads the list and shows it; false when nothing was found.
    bool listing() {
        window_clear(s, bar_x, first_row, 46, last_row, s.colours.box_text);
        scan_entries();
        // An empty list in "C:\LOGS\" is tried once more in the root, "C:\", and path stays there.
        if (names.empty() && path.size() > 3) {
            path.resize(3);
            scan_entries();
        }
        if (names.empty()) {
            attrs.clear();
            text_put(s, "0 Files.    ", name_x, first_row, s.colours.box_text);
            return false;
        }
        top = 0;
        row = first_row;
        // Exchange sort into ascending byte order.
        for (size_t i = 0; i + 1 < names.size(); ++i)
            for (size_t j = i + 1; j < names.size(); ++j)
                if (std::strcmp(names[i].c_str(), names[j].c_str()) > 0) std::swap(names[i], names[j]);
        // Colours are assigned after the sort because they are matched to names by index.
        attrs.assign(names.size(), s.colours.box_text);
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i][0] == '\\') attrs[i] = s.colours.dialog_frame;
        list_draw();
        // Column 42 is where the title "Files C:", starting at column 36, has its drive letter.
        const char letter[2] = {path.empty() ? ' ' : path[0], 0};
        text_put(s, letter, 42, 6, s.colours.dialog_frame);
        cells_fill(s, ' ', s.colours.marked, 1, 24, 79);
        std::string line = path + s.picker_mask;
        if (line.size() > 81) line.resize(81);
        text_put(s, line.c_str(), 1, 24, s.colours.marked);
        return true;
    }

    // The mask question; false when cancelled.
    bool mask_question() {
        path = upper_text(path);
        const std::optional<std::string> typed = ask_line(s, "File Mask:", s.picker_mask.substr(0, 80), 45);
        if (!typed) return false;
        std::string mask = upper_text(*typed);
        // "D:*.LOG" becomes "D:\*.LOG", giving directory "D:\" and mask "*.LOG"; "D:" alone gives
        // "D:\" and "*.*". A mask without a drive is kept whole, directory part included.
        if (mask.size() >= 2 && mask[0] >= 'A' && mask[0] <= 'E' && mask[1] == ':') {
            // A whole path: its directory becomes the working path, its name the mask.
            if (mask.size() < 3 || mask[2] != '\\') mask = mask.substr(0, 2) + '\\' + mask.substr(2);
            path = mask.substr(0, max_path);
            const std::string name = mask.substr(static_cast<size_t>(path_file_name(mask.c_str())));
            mask = name.empty() ? "*.*" : name;
        }
        s.picker_mask = mask;
        // Needed in both cases: path may still end in a file name, either the caller's or the one
        // from the typed mask.
        cut_to_directory();
        return true;
    }

    // The drive question, A to E: true when a drive was chosen (path is then its root), false on
    // ENTER or ESC.
    bool drive_question() {
        if (s.config_program)
            prompt_show_text(s, confprog_drive_prompt);
        else
            prompt_show(s, prompt_select_path);
        attrs_fill(s, 42, 6, 2, s.colours.field_bar);
        cursor_put(s, 42, 6);
        int k = 0;
        for (;;) {
            k = key_read(s);
            if (key::is_ext(k)) continue;
            k = upper_key(k);
            if (k == key::enter || k == key::esc || (k >= 'A' && k <= 'E')) break;
        }
        attrs_fill(s, 42, 6, 2, s.colours.dialog_frame);
        cursor_hide(s);
        if (k == key::enter || k == key::esc) return false;
        path = std::string(1, static_cast<char>(k)) + ":\\";
        return true;
    }

    // Goes down into "\SUB" by appending "SUB\", or up for "\.." by taking off the final
    // backslash, so that the cut removes the last directory: "C:\A\B\" becomes "C:\A\". Other
    // names starting with a dot are ignored.
    void enter_directory(const std::string& entry) {
        if (path.empty()) return;
        if (entry.size() < 2 || entry[1] != '.') {
            path += entry.substr(1) + "\\";
            if (path.size() > max_path) path.resize(max_path);
        } else if (entry == "\\..") {
            path.pop_back();
            cut_to_directory();
        }
    }

    // A click on a name moves the bar there, a double click chooses it (ENTER); the wheel moves
    // the bar three names a notch; a click outside the window is ESC.
    std::vector<int> mouse_keys(const host::MouseEvent& e) const {
        if (const std::vector<int> w = mouse_wheel(e); !w.empty()) return w;
        if (!mouse_click(e)) return {};
        if (!mouse_inside(e, picker_window)) return {key::esc};
        const ScreenWindow names_area{bar_x, first_row, bar_x + bar_width - 1, last_row};
        // Rows below the last name of a short list don't react.
        if (!mouse_inside(e, names_area) || top + e.row - first_row >= count()) return {};
        std::vector<int> keys = mouse_moves(row, e.row);
        if (e.clicks >= 2) keys.push_back(key::enter);
        return keys;
    }

    // Moves the bar or scrolls the list for an extended key. The bar is only taken away here; the
    // main loop draws it again after the key.
    void move(int code) {
        const int n = count();
        switch (code) {
            case scan::up:
                if (row > first_row) {
                    bar_remove();
                    --row;
                } else if (top > 0) {
                    bar_remove();
                    --top;
                    // The bar was removed first, or its colour would scroll along with the old
                    // row. The name for the freed row is then written over the blank line.
                    window_scroll(s, bar_x, first_row, 46, last_row, ScrollDir::down, 1, s.colours.field_bar);
                    name_put(top, first_row);
                }
                break;
            case scan::down:
                if (row < last_row && current() + 1 < n) {
                    bar_remove();
                    ++row;
                } else if (top + list_lines < n) {
                    bar_remove();
                    ++top;
                    window_scroll(s, bar_x, first_row, 46, last_row, ScrollDir::up, 1, s.colours.field_bar);
                    name_put(top + 9, last_row);
                }
                break;
            case scan::pgup:
                if (row > first_row) {
                    bar_remove();
                    // The first PgUp only brings the bar to the top row; the next one turns the
                    // page by nine, so one name stays in view.
                    row = first_row;
                } else if (top > 0) {
                    top = std::max(top - 9, 0);
                    list_draw();
                }
                break;
            case scan::pgdn:
                if (row < last_row && current() + 1 < n) {
                    bar_remove();
                    // A short list ends above the last row: four names put the bar on row 6 + 4 =
                    // 10.
                    row = n >= 11 ? last_row : 6 + n;
                } else if (n >= 11 && top < n - list_lines) {
                    // The limit keeps the page full: with 15 names top goes from 0 to 5, not 9,
                    // and entries 5 to 14 show.
                    top = std::min(top + 9, n - list_lines);
                    list_draw();
                }
                break;
            case scan::f8:
                if (!s.config_program && s.picker_print) {
                    s.picker_print(path, names);
                    show_prompt();
                }
                break;
            default: break;
        }
    }
};

}  // namespace

bool file_picker(Screen& s, std::string& path, int prompt_index) {
    Picker p{s, path.substr(0, max_path), {}, {}, 0, first_row, prompt_index};
    cursor_hide(s);
    // Asked before anything is saved or drawn, so cancelling needs no restore.
    if (!p.mask_question()) return false;

    SaveBuffer save;
    window_save(s, picker_window, save);
    SaveBuffer bottom_rows;
    const ScreenWindow rows_24_25{1, 24, 80, 25};
    // The listing writes on row 24 and the prompt is replaced. The configuration program puts
    // these rows back from a copy; the main program redraws its prompt and status instead.
    if (s.config_program) window_save(s, rows_24_25, bottom_rows);
    box_single(s, picker_window.left, picker_window.top, picker_window.right, picker_window.bottom, s.colours.box_frame,
               s.colours.box_text);
    const std::string title = std::string("Files ") + (p.path.empty() ? ' ' : p.path[0]) + ":";
    text_put(s, title.c_str(), 36, 6, s.colours.dialog_frame);

    auto close = [&] {
        window_restore(s, picker_window, save);
        if (s.config_program) {
            window_restore(s, rows_24_25, bottom_rows);
        } else {
            prompt_show(s, s.current_prompt);
            s.status_redraw();
        }
    };

    // Only a failed first listing ends the picker. Later ones leave an empty list on screen, from
    // which D and M still work.
    if (!p.listing()) {
        message_box(s, "File or disk error.");
        window_restore(s, picker_window, save);
        if (s.config_program) window_restore(s, rows_24_25, bottom_rows);
        return false;
    }
    p.show_prompt();
    p.bar_draw();

    bool chosen = false;
    // Holds p by reference, so clicks are measured against the bar's present position.
    const MouseMap mouse = [&p](const host::MouseEvent& e) { return p.mouse_keys(e); };
    for (;;) {
        const int k = upper_key(key_read(s, mouse));
        if (k == key::esc) break;
        if (k == key::enter) {
            if (p.count() == 0) {
                // ENTER in an empty list counts as a choice and hands back the working path
                // itself, without a file name.
                chosen = true;
                break;
            }
            const std::string& entry = p.names[static_cast<size_t>(p.current())];
            if (entry[0] == '\\') {
                // entry refers into names, which listing rebuilds, so it must not be used after
                // that call.
                p.enter_directory(entry);
                p.listing();
            } else if (const std::string file = p.listed_file_path(entry); file.size() < 80) {
                p.path = file;
                chosen = true;
                break;
            } else {
                message_box(s, "Path name too long.");
            }
        } else if (k == 'D') {
            if (p.drive_question()) p.listing();
            p.show_prompt();
        } else if (k == 'M') {
            if (p.mask_question()) p.listing();
            p.show_prompt();
        } else if (k == key::f1) {
            help_show(s, s.config_program ? HelpPlace::conf_file_picker : HelpPlace::file_picker);
        } else if (key::is_ext(k)) {
            p.move(key::scan(k));
        }
        p.bar_draw();
    }
    close();
    if (!chosen) return false;
    path = p.path;
    return true;
}

}  // namespace screen
