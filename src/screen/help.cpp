// The help window of F1.
#include "screen/help.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/keys.h"
#include "screen/mouse.h"

namespace screen {

namespace key = host::key;

namespace {

// Draws the rows of a page from line top on; help_show calls it on opening and after each scroll.
// The loop checks the upper end only, so top must not be negative. A line without key codes gets
// all 68 columns for its text; a key line gets 15 for the label, a blank, and 52 for the text.
// Longer strings are cut.
void page_draw(Screen& s, const HelpPage& page, int top) {
    const ScreenWindow w = help_window;
    const uint8_t text = s.colours.box_text;
    const uint8_t label = s.colours.dialog_frame;
    const int n = static_cast<int>(page.lines.size());
    window_clear(s, w.left + 1, w.top + 1, w.right - 1, w.bottom - 1, text);
    for (int i = 0; i < help_rows && top + i < n; ++i) {
        const HelpLine& l = page.lines[static_cast<size_t>(top + i)];
        const int y = w.top + 1 + i;
        const int x = w.left + 2;
        if (l.keys.empty()) {
            text_put(s, std::string(l.text).substr(0, help_width).c_str(), x, y, text);
        } else {
            text_put(s, std::string(l.label).substr(0, help_label_width).c_str(), x, y, label);
            text_put(s, std::string(l.text).substr(0, help_text_width).c_str(), x + help_label_width + 1, y, text);
        }
    }
    // The bottom edge: how to close it, and where in a longer page the window stands.
    const uint8_t frame = s.colours.box_frame;
    char where[64] = "";
    if (n > help_rows)
        std::snprintf(where, sizeof where, " \x18\x19 PgUp PgDn  %d-%d of %d ", top + 1, std::min(n, top + help_rows),
                      n);
    // The edge is redrawn first because the range is right-aligned: going from "10-27 of 27" back
    // to "1-18 of 27" would otherwise leave a blank in the line.
    cells_fill(s, 0xC4, frame, w.left + 1, w.bottom, w.right - w.left - 1);
    text_put(s, " ESC or F1 close ", w.left + 2, w.bottom, frame);
    if (*where) text_put(s, where, w.right - 1 - static_cast<int>(std::strlen(where)), w.bottom, frame);
}

}  // namespace

void help_show(Screen& s, HelpPlace place) {
    const HelpPage& page = help_page(place);
    if (page.lines.empty()) return;
    const ScreenWindow w = help_window;
    SaveBuffer saved;
    // Cells and cursor position are taken before the box is drawn and the cursor hidden, or the
    // end of the function would put back the help itself.
    window_save(s, w, saved);
    const int cursor_col = s.host.display.cursor_col();
    const int cursor_row = s.host.display.cursor_row();

    box_single(s, w.left, w.top, w.right, w.bottom, s.colours.box_frame, s.colours.box_text);
    const std::string title = std::string(" Help: ") + page.title + " ";
    text_put(s, title.c_str(), w.left + 2, w.top, s.colours.dialog_frame);
    cursor_hide(s);

    const int n = static_cast<int>(page.lines.size());
    // The File menu's 22 lines in 18 rows give 4. A page that fits gives 0, never a negative bound
    // for the clamp, so no key moves it.
    const int last_top = std::max(0, n - help_rows);
    int top = 0;
    page_draw(s, page, top);
    for (;;) {
        // The wheel scrolls the page; a click outside the box closes it as ESC does.
        const int k = key_read(s, [&](const host::MouseEvent& e) {
            std::vector<int> wheel = mouse_wheel(e);
            return wheel.empty() ? box_mouse(w, e) : wheel;
        });
        if (k == key::esc || k == key::f1) break;
        int t = top;
        if (k == key::up)
            t = top - 1;
        else if (k == key::down)
            t = top + 1;
        else if (k == key::pgup)
            t = top - (help_rows - 1);
        else if (k == key::pgdn)
            t = top + (help_rows - 1);
        else if (k == key::home)
            t = 0;
        else if (k == key::end)
            t = last_top;
        // PgDn moves 17 lines to keep one in view; from 0 on a 22-line page, 17 becomes 4.
        t = std::clamp(t, 0, last_top);
        if (t != top) {
            top = t;
            page_draw(s, page, top);
        }
    }

    window_restore(s, w, saved);
    s.host.display.set_cursor(cursor_col, cursor_row);
}

}  // namespace screen
