// The mouse at the library's places: each event becomes the keys it stands for there, and a place
// that reads no mouse never sees one.
#include <fstream>
#include <string>
#include <vector>

#include "screen/dialogs.h"
#include "screen/file_picker.h"
#include "screen/mouse.h"
#include "support/mouse_script.h"
#include "support/screen_fixture.h"

namespace zmtest {
namespace {

// Reads what is left of the script, mouse events too.
void drain(screen::Screen& s) {
    run_keys([&] {
        for (;;) screen::key_read(s);
    });
}

using host::MouseAction;
using screen::MenuEnd;
using screen::MenuResult;

TEST_F(ScreenTest, APlaceWithoutAMapNeverSeesTheMouse) {
    // Typed ahead: a report before a key. key_waiting looks past it; key_read drops it.
    h.mouse_queue(mouse_at(MouseAction::press, 5, 5));
    h.push_keys({k::mouse, 'q'});
    EXPECT_TRUE(screen::key_waiting(s));
    EXPECT_EQ(h.key_read(), 'q') << "the key stays in the host's stream";
    h.mouse_queue(mouse_at(MouseAction::press, 5, 5));
    h.push_keys({k::mouse});
    EXPECT_FALSE(screen::key_waiting(s)) << "a report alone is no key waiting";
    h.mouse_queue(mouse_at(MouseAction::press, 5, 5));
    h.push_keys({k::mouse, 'r'});
    EXPECT_EQ(screen::key_read(s), 'r');
    EXPECT_FALSE(h.mouse_take().has_value()) << "every report went with its key";
}

class MenuMouse : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        s.menu_bar_titles = {{3, 4, k::alt_x}, {10, 6, k::alt_e}};
    }
    // A menu at (10, 2)-(22, 7) with four items on rows 3 to 6; with_escape: ESC is a hot key.
    screen::PopupMenu menu(bool with_escape) {
        return screen::menu_make({.box = {.left = 10, .top = 2, .right = 22, .bottom = 7},
                                  .items = "One\nTwo\nThree\nFour",
                                  .hot_keys = with_escape ? "OTHF\x1b" : "OTHF",
                                  .current = 2});
    }
    MenuResult run(screen::PopupMenu& m) {
        screen::SaveBuffer save;
        screen::popup_open(s, m, save);
        MenuResult r;
        EXPECT_EQ(run_keys([&] { r = screen::popup_run(s, m); }), Ran::returned) << dump();
        return r;
    }
};

TEST_F(MenuMouse, AClickOnAnItemChoosesIt) {
    struct Case {
        int col, row;
        int item;
    };
    for (const Case c : {Case{11, 3, 1}, Case{15, 5, 3}, Case{21, 6, 4}, Case{12, 4, 2}}) {
        screen::PopupMenu m = menu(false);
        click(h, c.col, c.row);
        EXPECT_EQ(run(m), MenuResult::chosen(c.item)) << c.col << "," << c.row;
        EXPECT_EQ(m.current, c.item);
        // The bar stands on the chosen item.
        EXPECT_EQ(attr(12, 2 + c.item), s.menu_colours.bar);
    }
}

TEST_F(MenuMouse, OutsideTheItemsAClickIsEscWhereTheMenuHasItOrNothing) {
    struct Case {
        const char* what;
        int col, row;
        bool with_escape;
        MenuResult result;  // the key ENTER follows the click
    };
    const std::vector<Case> cases = {
        {"outside, ESC a hot key", 40, 12, true, MenuResult::escaped()},
        {"outside, no ESC", 40, 12, false, MenuResult::chosen(2)},
        {"on the frame", 10, 4, true, MenuResult::chosen(2)},
        {"on the bottom row of the box", 15, 7, true, MenuResult::chosen(2)},
        {"a title whose key ends menus", 4, 1, false, MenuResult::ended_by(host::scan::alt_x)},
        {"a title whose key does not", 12, 1, true, MenuResult::chosen(2)},
        {"row 1 between titles", 8, 1, true, MenuResult::escaped()},
    };
    for (const Case& c : cases) {
        screen::PopupMenu m = menu(c.with_escape);
        click(h, c.col, c.row);
        h.push_keys_paced({k::enter});
        EXPECT_EQ(run(m), c.result) << c.what;
        drain(s);
    }
}

TEST_F(MenuMouse, ReleasesDragsAndOtherButtonsDoNothing) {
    screen::PopupMenu m = menu(true);
    h.push_mouse(mouse_at(MouseAction::release, 11, 3));
    h.push_mouse(mouse_at(MouseAction::drag, 11, 4));
    h.push_mouse(mouse_at(MouseAction::press, 11, 5, 1, host::MouseButton::right));
    h.push_mouse(mouse_at(MouseAction::press, 40, 20, 1, host::MouseButton::middle));
    h.push_keys_paced({k::enter});
    EXPECT_EQ(run(m), MenuResult::chosen(2));
}

TEST_F(ScreenTest, YesNoBoxClicksOnTheWordsAnswer) {
    // The box is on rows 20 to 22; the hint "Press Y or N, ESC to cancel" from column 27 of row 22.
    struct Case {
        const char* what;
        int col, row;
        screen::Answer answer;
    };
    const std::vector<Case> cases = {
        {"Y", 33, 22, screen::Answer::yes},
        {"N", 38, 22, screen::Answer::no},
        {"ESC", 42, 22, screen::Answer::escape},
        {"outside the box", 5, 5, screen::Answer::escape},
        {"elsewhere in the box, then N", 30, 21, screen::Answer::no},
        {"on the hint's other words, then N", 28, 22, screen::Answer::no},
    };
    for (const Case& c : cases) {
        const Cells before = cells();
        screen::question_set(s, "Save it?");
        click(h, c.col, c.row);
        h.push_keys_paced({'N'});
        screen::Answer a = screen::Answer::yes;
        EXPECT_EQ(run_keys([&] { a = screen::ask_yes_no(s, 0); }), Ran::returned) << c.what;
        EXPECT_EQ(a, c.answer) << c.what;
        EXPECT_EQ(cells(), before) << c.what;
        drain(s);
    }
}

TEST_F(ScreenTest, MessageBoxGoesOnAnyClickAndInputBoxOnOneOutside) {
    click(h, 1, 1);
    EXPECT_EQ(run_keys([&] { screen::message_box(s, "Done."); }), Ran::returned);
    // Inside the box (15, 11)-(63, 14) a click does nothing; outside it cancels.
    click(h, 30, 12);
    click(h, 70, 3);
    std::optional<std::string> r = "not asked";
    EXPECT_EQ(run_keys([&] { r = screen::ask_line(s, "Name:", "OLD", 20); }), Ran::returned);
    EXPECT_EQ(r, std::nullopt);
}

class PickerMouse : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        s.prompt_texts = &screen::main_prompt_texts();
        for (int i = 0; i < 15; ++i) std::ofstream(h.host_root + "/F" + std::to_string(10 + i) + ".LOG") << "x";
        path = "C:\\";
        h.push_keys_paced({k::enter});  // the mask question
    }
    int bar_row() {
        for (int y = 7; y <= 16; ++y)
            if (attr(33, y) == s.colours.field_bar && attr(46, y) == s.colours.field_bar) return y;
        return 0;
    }
    Ran run() {
        return run_keys([&] { chosen = screen::file_picker(s, path, 0); });
    }
    std::string path;
    bool chosen = false;
};

TEST_F(PickerMouse, AClickMovesTheBar) {
    click(h, 40, 9);
    // A click outside the names but in the window does nothing.
    click(h, 47, 12);
    ASSERT_EQ(run(), Ran::keys_ran_out);
    EXPECT_EQ(bar_row(), 9);
}

TEST_F(PickerMouse, ADoubleClickChooses) {
    click(h, 40, 9);
    double_click(h, 36, 12);
    ASSERT_EQ(run(), Ran::returned) << dump();
    EXPECT_TRUE(chosen);
    EXPECT_EQ(path, "C:\\F15.LOG");
}

TEST_F(PickerMouse, TwoSingleClicksOnANameDoNotChoose) {
    click(h, 36, 12);
    click(h, 36, 12);
    ASSERT_EQ(run(), Ran::keys_ran_out);
    EXPECT_EQ(bar_row(), 12);
}

TEST_F(PickerMouse, TheWheelMovesThreeNamesANotch) {
    // Five notches down run to the last of the fifteen names (the window following, F15 on top),
    // one up moves the bar three rows back.
    for (int i = 0; i < 5; ++i) wheel(h, false);
    wheel(h, true);
    ASSERT_EQ(run(), Ran::keys_ran_out);
    EXPECT_EQ(bar_row(), 16 - 3);
    EXPECT_EQ(bytes(34, 7, 7), "F15.LOG");
    EXPECT_EQ(bytes(34, 13, 7), "F21.LOG");
}

TEST_F(PickerMouse, AClickOutsideTheWindowIsEsc) {
    click(h, 10, 20);
    ASSERT_EQ(run(), Ran::returned);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(path, "C:\\");
}

}  // namespace
}  // namespace zmtest
