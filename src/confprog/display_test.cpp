// The palette preview (a picture of the main program's screen in the colours being tried) and
// the snow test that keeps it scrolling.
#include <cstdio>

#include "confprog/confprog.h"
#include "screen/dialogs.h"

namespace confprog {

using namespace screen;

void sample_scene_draw(ConfProg& p, int r, int n) {
    char row[192];
    std::snprintf(row, sizeof row, "%3d %02d:%02d:%02d:%02d   Sample scene description #%d.", n, n, n, n, n, n);
    text_put_padded(p.scr, row, 1, 2 * r, p.scr.colours.normal);
    std::snprintf(row, sizeof row, "    %02d:%02d:%02d:%02d   -%02d:%02d:%02d:%02d-", n, n, n, n, n, n, n, n);
    text_put_padded(p.scr, row, 1, 2 * r + 1, p.scr.colours.normal);
}

void palette_preview_draw(ConfProg& p) {
    Screen& s = p.scr;
    const ColourSet& c = s.colours;
    window_clear(s, list_area, c.normal);
    window_clear(s, 1, 24, 80, 24, c.marked);

    // The menu bar.
    static const char bar[] = "  File   Editor   Search   Utilities";
    text_put_padded(s, bar, 1, 1, c.menu_text);
    for (int i = 0; bar[i]; ++i)
        if (is_hot_char(static_cast<uint8_t>(bar[i]))) cell_attr_set(s, i + 1, 1, c.menu_hot);

    // The status line.
    text_put(s, "Total: 500  ", 1, 24, c.marked);
    text_put(s, "Auto Hr: ON ", 16, 24, c.marked);
    text_put(s, "IN-OUT      ", 33, 24, c.marked);
    text_put(s, "Trim +", 50, 24, c.marked);
    text_put(s, "Log: NOFILE.LOG", 61, 24, c.marked);

    prompt_show_text(s, " Append  Insert  Edit  Block  Mark  Recmode  Find  Trim  F5-F6-F7-F8  ESC");

    for (int r = 1; r <= 11; ++r) sample_scene_draw(p, r, r);

    // The File menu, opened and never run.
    menu_colours_use(s, p.preview_menu_colours);
    menu_title_mark(s, p.preview_file_menu);
    SaveBuffer unused;
    popup_open(s, p.preview_file_menu, unused);
    menu_colours_use(s, p.submenu_colours);
}

void snow_test_run(ConfProg& p) {
    Screen& s = p.scr;
    prompt_text(s, "                      Press any key to stop Snow Test....",
                static_cast<uint8_t>(s.colours.prompt_hot | 0x80));
    int n = 11;
    while (!key_waiting(s)) {
        ++n;
        window_scroll(s, list_area, ScrollDir::up, 2, s.colours.normal);
        sample_scene_draw(p, 11, n);
        if (n >= 99) n = 0;
        // A short pause per scene, so that a terminal can show the movement at all.
        delay_ms(s, 10);
    }
}

}  // namespace confprog
