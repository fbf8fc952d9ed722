// The help window: over the screen in the colours of the boxes, scrolling a long page, and gone
// without a trace on ESC or F1, the cursor where it was.
#include <gtest/gtest.h>

#include <cstring>

#include "screen/dialogs.h"
#include "screen/help.h"
#include "support/mouse_script.h"
#include "support/screen_fixture.h"

using namespace zmtest;
using screen::HelpPlace;

namespace {

class HelpWindow : public ScreenTest {};

TEST_F(HelpWindow, ClosesOnEscOrF1LeavingEveryCellAndTheCursor) {
    for (const int close : {k::esc, k::f1}) {
        fill_pattern();
        screen::cursor_put(s, 12, 7);
        const Cells before = h.display.cells();
        h.push_keys({k::down, k::pgdn, k::end, 'x', k::up, k::home, close});
        ASSERT_EQ(run_keys([&] { screen::help_show(s, HelpPlace::editor); }), Ran::returned);
        EXPECT_EQ(h.display.cells(), before);
        EXPECT_EQ(screen::cursor_x(s), 12);
        EXPECT_EQ(screen::cursor_y(s), 7);
    }
}

TEST_F(HelpWindow, ShowsThePageInTheBoxColoursAndScrollsALongOne) {
    const screen::HelpPage& page = screen::help_page(HelpPlace::editor);
    const int n = static_cast<int>(page.lines.size());
    ASSERT_GT(n, screen::help_rows);
    h.push_keys({});
    run_keys([&] { screen::help_show(s, HelpPlace::editor); });
    EXPECT_EQ(text_at(h.display, 7, 3, 25), " Help: Scene list editor ");
    EXPECT_EQ(attr_at(h.display, 8, 3), s.colours.dialog_frame);
    EXPECT_EQ(attr_at(h.display, 5, 10), s.colours.box_frame);
    EXPECT_EQ(attr_at(h.display, 40, 10), s.colours.box_text);
    EXPECT_EQ(text_at(h.display, 7, 4, static_cast<int>(std::strlen(page.lines[0].text))), page.lines[0].text);
    EXPECT_EQ(text_at(h.display, 7, 22, 17), " ESC or F1 close ");
    EXPECT_FALSE(h.display.cursor_visible());

    // Down shows the page from its second line.
    fill_pattern();
    h.push_keys({k::down});
    run_keys([&] { screen::help_show(s, HelpPlace::editor); });
    EXPECT_EQ(text_at(h.display, 7, 4, static_cast<int>(std::strlen(page.lines[1].text))), page.lines[1].text);
}

// The wheel scrolls the page three lines a notch; a click inside the box does nothing, one
// outside it closes the window as ESC does.
TEST_F(HelpWindow, TheWheelScrollsAndAClickOutsideCloses) {
    const screen::HelpPage& page = screen::help_page(HelpPlace::editor);
    ASSERT_GT(static_cast<int>(page.lines.size()), screen::help_rows + 3);
    fill_pattern();
    screen::cursor_put(s, 12, 7);
    const Cells before = h.display.cells();
    wheel(h, false);
    ASSERT_EQ(run_keys([&] { screen::help_show(s, HelpPlace::editor); }), Ran::keys_ran_out);
    EXPECT_EQ(text_at(h.display, 7, 4, static_cast<int>(std::strlen(page.lines[3].text))), page.lines[3].text);

    fill_pattern();
    screen::cursor_put(s, 12, 7);
    click(h, 40, 10);
    click(h, 1, 24);
    ASSERT_EQ(run_keys([&] { screen::help_show(s, HelpPlace::editor); }), Ran::returned);
    EXPECT_EQ(h.display.cells(), before);
    EXPECT_EQ(screen::cursor_x(s), 12);
    EXPECT_EQ(screen::cursor_y(s), 7);
}

TEST_F(HelpWindow, APlaceWithoutHelpReadsNoKey) {
    const Cells before = h.display.cells();
    h.push_keys({'x'});
    ASSERT_EQ(run_keys([&] { screen::help_show(s, HelpPlace::none); }), Ran::returned);
    EXPECT_EQ(h.display.cells(), before);
    EXPECT_EQ(screen::key_read(s), 'x');
}

// A menu that names a help place shows it on F1 and goes on; one that names none ignores F1.
TEST_F(HelpWindow, AMenuShowsItsHelpOnF1) {
    screen::PopupMenu m = screen::PopupMenu{10, 5, 30, 8, 2, 1, 0, 0, "One\nTwo", "OT", HelpPlace::set_menu};
    screen::SaveBuffer save;
    screen::popup_open(s, m, save);
    h.push_keys({k::f1});
    run_keys([&] { screen::popup_run(s, m); });
    EXPECT_EQ(text_at(h.display, 7, 3, 16), " Help: Set menu ");
    h.push_keys({k::f1, k::esc, 'T'});
    screen::MenuResult r;
    ASSERT_EQ(run_keys([&] { r = screen::popup_run(s, m); }), Ran::returned);
    EXPECT_EQ(r, screen::MenuResult::chosen(2));
    m.help = HelpPlace::none;
    m.current = 1;
    screen::popup_open(s, m, save);
    const Cells again = h.display.cells();
    h.push_keys({k::f1});
    run_keys([&] { screen::popup_run(s, m); });
    EXPECT_EQ(h.display.cells(), again);
}

}  // namespace
