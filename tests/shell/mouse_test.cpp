// zemra by the mouse: the menu bar's titles open their menus, a click chooses an item, and the
// scene list editor moves, marks and scrolls by clicks and the wheel.
#include <gtest/gtest.h>

#include "model/scene.h"
#include "scenes/editor.h"
#include "state/list_view.h"
#include "support/mouse_script.h"
#include "support/zemra_fixture.h"

using namespace zmtest;

namespace {

// The open pull-down menu, told by its highlighted title (EGA pulldown_bar 6Fh); 0 for none.
int open_menu(const host::HeadlessHost& h) {
    const int cols[] = {3, 10, 19, 28};
    for (int i = 0; i < 4; ++i)
        if (attr_at(h.display, cols[i], 1) == 0x6F) return i + 1;
    return 0;
}

// The program past its title screen, then the script `script` pushes.
template <class F>
ProgramRun program(host::HeadlessHost& h, F&& script) {
    h.push_keys_paced({' '});
    script();
    return run_program(h, {});
}

TEST(MenuBarMouse, ATitleOpensItsMenu) {
    struct Case {
        int col;
        int menu;
    };
    // File on columns 3-6, Editor 10-15, Search 19-24, Utilities 28-36; between them nothing.
    for (const Case c : {Case{12, 2}, Case{36, 4}, Case{19, 3}, Case{3, 1}, Case{8, 1}, Case{50, 1}}) {
        host::HeadlessHost h;
        const ProgramRun r = program(h, [&] { click(h, c.col, 1); });
        ASSERT_EQ(r.ran, Ran::keys_ran_out);
        EXPECT_EQ(open_menu(h), c.menu) << "column " << c.col;
    }
}

TEST(MenuBarMouse, ClicksThroughAMenu) {
    // Editor, then "auto Hour" (item 3, on row 5): the status line flips, the menu stays; a click
    // outside the pull-down does nothing (it has no ESC); then "Edit" starts the editor.
    host::HeadlessHost h;
    const ProgramRun r = program(h, [&] {
        click(h, 12, 1);
        click(h, 14, 5);
        click(h, 60, 15);
    });
    ASSERT_EQ(r.ran, Ran::keys_ran_out);
    EXPECT_EQ(text_at(h.display, 10, 24, 11), "AutoHr -   ") << screen_text(h.display);
    EXPECT_EQ(open_menu(h), 2);
    EXPECT_EQ(attr_at(h.display, 11, 5), 0x6F) << "the bar stays on auto Hour";

    host::HeadlessHost edit;
    const ProgramRun e = program(edit, [&] {
        click(edit, 12, 1);
        click(edit, 12, 3);
    });
    ASSERT_EQ(e.ran, Ran::keys_ran_out);
    EXPECT_EQ(open_menu(edit), 0) << "the editor has the screen";
    EXPECT_EQ(edit.display.cursor_row(), 1) << "the cursor on the list's first row (screen row 2)";
}

// The editor on twenty scenes, on the mouse script that `script` pushes.
struct EditorRun {
    ZemraEnv env;
    Ran ran = Ran::returned;
    zemra::MenuExit result = zemra::MenuExit::back;
    template <class F>
    explicit EditorRun(F&& script) {
        env.fill(20);
        zemra::list_draw(*env.z, 0);
        script(env.host);
        ran = env.run([&] { result = zemra::scene_editor(*env.z); });
    }
    const model::SceneList& list() const { return env.z->doc.list; }
    bool marked(int i) const { return list().scenes[static_cast<std::size_t>(i)].scene_flags & model::flag_marked; }
};

TEST(ListEditorMouse, AClickMovesTheCursorASecondClickIsEnter) {
    struct Case {
        const char* what;
        std::vector<int> rows;  // screen rows clicked in turn
        int cursor_row;
        std::vector<int> marked;
    };
    const std::vector<Case> cases = {
        {"scene 3 from either of its rows", {6}, 3, {}},
        {"the lower row", {7}, 3, {}},
        {"twice: marked", {7, 6}, 3, {2}},
        {"three times: marked and unmarked", {6, 6, 6}, 3, {}},
        {"once on the row the cursor is on: nothing yet", {2}, 1, {}},
        {"down and back up", {23, 2}, 1, {}},
        {"on one, then another, then that again", {4, 10, 10}, 5, {4}},
        {"rows 24 and 25 are no scene", {24, 25}, 1, {}},
    };
    for (const Case& c : cases) {
        EditorRun r([&](host::HeadlessHost& h) {
            for (int y : c.rows) click(h, 30, y);
        });
        ASSERT_EQ(r.ran, Ran::keys_ran_out) << c.what;
        EXPECT_EQ(r.list().cursor_row(), c.cursor_row) << c.what;
        std::vector<int> marked;
        for (int i = 0; i < r.list().count(); ++i)
            if (r.marked(i)) marked.push_back(i);
        EXPECT_EQ(marked, c.marked) << c.what;
    }
}

TEST(ListEditorMouse, TheWheelMovesThreeScenesANotchAndTheWindowFollows) {
    // Five notches down: fifteen scenes on, the window scrolled by five; one up: three back.
    EditorRun r([](host::HeadlessHost& h) {
        for (int i = 0; i < 5; ++i) wheel(h, false);
        wheel(h, true);
    });
    ASSERT_EQ(r.ran, Ran::keys_ran_out);
    EXPECT_EQ(r.list().top(), 5);
    EXPECT_EQ(r.list().cursor_scene(), 12);
    EXPECT_EQ(r.list().cursor_row(), 8);
    EXPECT_NE(row_text(r.env.host.display, 2).find("Scene 6"), std::string::npos) << screen_text(r.env.host.display);
}

TEST(ListEditorMouse, ABlankRowDoesNothingATitleLeavesWithItsKey) {
    EditorRun r([](host::HeadlessHost& h) {
        click(h, 30, 2);
        click(h, 12, 1);
    });
    ASSERT_EQ(r.ran, Ran::returned);
    EXPECT_EQ(r.result, zemra::MenuExit::editor_menu);

    ZemraEnv few;
    few.fill(3);
    zemra::list_draw(*few.z, 0);
    click(few.host, 30, 12);  // scene row 6: no scene there
    ASSERT_EQ(few.run([&] { zemra::scene_editor(*few.z); }), Ran::keys_ran_out);
    EXPECT_EQ(few.z->doc.list.cursor_row(), 1);
}

}  // namespace
