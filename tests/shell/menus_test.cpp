/*
 * Checks the menus, the function keys, the quit question and the status line by queuing keys on a
 * headless host and reading characters and colours back from its display. The first tests run the
 * whole program and reach their state by keys alone; the later ones set the state directly and
 * call single loops or drawing functions. When the keys run out, the run ends with the screen as
 * it stood, which is how a menu or question is caught while still open. State stays in an
 * environment between runs, so their order within a test matters.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "model/scene.h"
#include "scenes/editor.h"
#include "scenes/set_menu.h"
#include "screen/dialogs.h"
#include "shell/shell.h"
#include "state/status.h"
#include "support/zemra_fixture.h"

using namespace zmtest;

namespace {

// The whole program past the title screen, on a script of keys.
struct Program {
    host::HeadlessHost h;
    ProgramRun r;
    // The space put in front leaves the title screen. The keys are queued before the run, and the
    // constructor returns only when the program has ended or the keys have run out.
    explicit Program(std::vector<int> keys) {
        keys.insert(keys.begin(), ' ');
        h.push_keys_paced(keys);
        r = run_program(h, {});
    }
    std::string screen() const { return screen_text(h.display); }
    // The open pull-down menu, told by its highlighted title (EGA pulldown_bar 6Fh).
    int open_menu() const {
        const int cols[] = {3, 10, 19, 28};
        int found = 0;
        // Two highlighted titles give -1, so a title left marked after its menu closed fails the
        // comparison with a menu number; none gives 0.
        for (int i = 0; i < 4; ++i)
            if (attr_at(h.display, cols[i], 1) == 0x6F) found = found ? -1 : i + 1;
        return found;
    }
    // The highlighted item row of a menu box spanning columns left..right.
    int bar_row(int left, int top, int count) const {
        for (int i = 1; i <= count; ++i)
            if (attr_at(h.display, left + 1, top + i) == 0x6F) return i;
        return 0;
    }
};

TEST(MainLoop, MovesBetweenMenus) {
    struct Case {
        std::vector<int> keys;
        int menu;
    };
    // Each run starts in the File menu, 1. The four menus form a ring: Left from 1 gives 4, Right
    // from 4 gives 1, and Left twice from 2 passes 1 to reach 4.
    const Case cases[] = {
        {{}, 1},
        {{key::right}, 2},
        {{key::left}, 4},
        {{key::alt_u, key::right}, 1},
        {{key::alt_e, key::left, key::left}, 4},
        {{key::alt_s}, 3},
        {{key::alt_u, key::alt_s}, 3},
        {{key::esc, key::esc}, 1},  // ESC does nothing in a pull-down menu
        {{key::alt_e, key::alt_f}, 1},
        // From the editor, each menu's ALT key opens that menu.
        {{key::f3, key::alt_e}, 2},
        {{key::f3, key::alt_s}, 3},
        {{key::f3, key::alt_u}, 4},
        {{key::alt_u, key::f3, key::alt_f}, 1},
    };
    for (const auto& c : cases) {
        Program p(c.keys);
        ASSERT_EQ(p.r.ran, Ran::keys_ran_out);
        EXPECT_EQ(p.open_menu(), c.menu) << p.screen();
    }
}

TEST(MainLoop, FileMenuShowsItsItemsAndOpensOnLoad) {
    Program p({});
    const auto& d = p.h.display;
    EXPECT_EQ(text_at(d, 3, 2, 16), "┌──────────────┐") << p.screen();
    EXPECT_EQ(text_at(d, 5, 3, 7), "New log");
    EXPECT_EQ(text_at(d, 5, 10, 12), "Quit   ALT X");
    EXPECT_EQ(text_at(d, 3, 11, 16), "└──────────────┘");
    EXPECT_EQ(p.bar_row(3, 2, 8), 2);
}

TEST(MainLoop, FileMenuKeepsTheLastItemUsed) {
    // S (Save: the empty list can't be saved, a key closes the message) and then away and
    // back: the menu opens on Save.
    Program p({'s', ' ', key::right, key::left});
    EXPECT_EQ(p.open_menu(), 1) << p.screen();
    EXPECT_EQ(p.bar_row(3, 2, 8), 3);
}

TEST(MainLoop, QuitItemEnds) {
    Program p({'q'});
    EXPECT_EQ(p.r.exit_code, 0);
}

TEST(MainLoop, EscInTheEditorReopensTheMenuItCameFrom) {
    Program p({key::alt_e, key::enter, key::esc});
    ASSERT_EQ(p.r.ran, Ran::keys_ran_out);
    EXPECT_EQ(p.open_menu(), 2) << p.screen();
}

TEST(MainLoop, AltXInTheEditorQuits) {
    Program p({key::f3, key::alt_x});
    EXPECT_EQ(p.r.exit_code, 0);
}

TEST(MainLoop, FunctionKeysWorkInEveryMenuAndKeepItOpen) {
    Program p({key::alt_s, key::f6, key::f7});
    ASSERT_EQ(p.r.ran, Ran::keys_ran_out);
    EXPECT_EQ(text_at(p.h.display, 34, 24, 15), "IN-DURATION    ") << p.screen();
    EXPECT_EQ(text_at(p.h.display, 49, 24, 10), "Trim -    ");
    EXPECT_EQ(p.open_menu(), 3);
}

TEST(MainLoop, AutoHourTwiceShowsItOnAgain) {
    // Auto Hour starts on, so one H shows a minus and a second brings the plus back; auto Tag
    // starts off, so a single T shows a plus.
    Program once({key::alt_e, 'h'});
    EXPECT_EQ(text_at(once.h.display, 10, 24, 11), "AutoHr -   ") << once.screen();
    Program twice({key::alt_e, 'h', 'h'});
    EXPECT_EQ(text_at(twice.h.display, 10, 24, 11), "AutoHr +   ");
    Program tag({key::alt_e, 't'});
    EXPECT_EQ(text_at(tag.h.display, 21, 24, 13), "AutoTag +    ");
}

// From here on the state is set up directly.
struct MenuEnv : ZemraEnv {
    void open(screen::PopupMenu& m) {
        z->view.open_menu = &m;
        screen::menu_title_mark(z->scr, m);
        screen::popup_open(z->scr, m, z->view.pulldown_save);
    }
};

TEST(Menus, F5InTheEditorMenuOpensTheSetMenuAndRestoresTheMenu) {
    MenuEnv e;
    e.fill(3);
    e.open(e.z->view.editor_menu);
    e.keys({key::down, key::down, key::f3});  // bar on "auto Hour"
    e.run([&] { screen::popup_run(e.z->scr, e.z->view.editor_menu); });
    const auto before = e.host.display.cells();
    std::optional<zemra::MenuExit> result;
    // F5 opens the set menu, ESC closes it, and ALT S makes editor_commands return with its own
    // menu still drawn, so the whole screen can be compared.
    e.keys({key::f5, key::esc, key::alt_s});
    e.run([&] { result = zemra::editor_commands(*e.z); });
    EXPECT_EQ(result, zemra::MenuExit::search_menu);
    for (int i = 0; i < 2000; ++i)
        EXPECT_EQ(e.host.display.cell(i), before[i]) << "cell " << i % 80 + 1 << "," << i / 80 + 1 << e.screen();
    EXPECT_EQ(e.z->view.editor_menu.current, 3);
}

TEST(Menus, SetMenuShowsItsItemsOnMarkEveryTime) {
    MenuEnv e;
    e.fill(2);
    // Mark is on row 14, so two Downs take the bar to row 16; the keys then run out and leave the
    // menu on the screen.
    e.keys({key::down, key::down});
    e.run([&] { zemra::set_menu(*e.z, 0, 2); });
    EXPECT_EQ(e.at(33, 14, 4), "Mark") << e.screen();
    EXPECT_EQ(e.at(33, 20, 6), "ESCape");
    EXPECT_EQ(e.at(31, 13, 1), "╔");
    EXPECT_EQ(e.attr(32, 16), e.z->scr.colours.popup_bar);  // Hour highlighted
    zemra::main_screen_draw(*e.z);                          // the first run ended with the menu still open
    bool changed = true;
    e.keys({key::esc});
    e.run([&] { changed = zemra::set_menu(*e.z, 0, 2); });
    EXPECT_FALSE(changed);
    EXPECT_EQ(e.at(33, 14, 4), "    ") << "closed again" << e.screen();
    // With no keys the menu stops as it opened, which shows the bar on Mark again although the
    // first run left it on Hour.
    e.run([&] { zemra::set_menu(*e.z, 0, 2); });
    EXPECT_EQ(e.attr(32, 14), e.z->scr.colours.popup_bar) << e.screen();
}

TEST(Menus, F5WithAnEmptyListDoesNothing) {
    MenuEnv e;
    const auto before = e.host.display.cells();
    // No keys are queued, so a set menu opened by mistake would stay on the screen and change
    // cells.
    e.run([&] { zemra::function_key(*e.z, 63, nullptr); });
    EXPECT_EQ(e.host.display.cells(), before);
}

TEST(Menus, CalcDurationShowsTheTotals) {
    MenuEnv e;
    e.fill(3);
    e.z->doc.list.scenes[1].scene_flags |= model::flag_marked;
    e.keys({'c'});
    e.run([&] { zemra::set_menu(*e.z, 0, 3); });
    // Three scenes make 1:30, so each filled scene lasts 30 seconds, which is also the total of
    // the one marked.
    EXPECT_EQ(e.at(21, 21, 35), "ALL 00:01:30:00  MARKED 00:00:30:00") << e.screen();
}

TEST(Menus, NewLogEmptiesTheList) {
    MenuEnv e;
    e.fill(4);
    e.z->prefs.timecode_hour = 7;
    std::strcpy(e.z->doc.current_file, "C:\\LOGS\\REEL1.LOG");
    // Draws the scenes first, so that the blank cells checked below prove they were erased;
    // columns 20 to 39 lie to the right of the menu box, which ends in column 18.
    zemra::list_draw(*e.z, 0);
    e.open(e.z->view.file_menu);
    e.keys({'n'});
    e.run([&] { zemra::file_commands(*e.z); });
    EXPECT_EQ(e.z->doc.list.count(), 0);
    EXPECT_EQ(e.z->prefs.timecode_hour, 0);
    EXPECT_STREQ(e.z->doc.current_file, "C:\\LOGS\\NOFILE.LOG");
    EXPECT_EQ(e.at(20, 4, 20), std::string(20, ' ')) << e.screen();
    EXPECT_EQ(e.at(5, 3, 7), "New log");  // the menu is drawn again
    EXPECT_EQ(e.at(61, 24, 15), "Log: NOFILE.LOG");
}

TEST(QuitQuestion, ModifiedListAsksAndEscKeepsTheProgram) {
    MenuEnv e;
    e.fill(1);
    e.z->set_modified();
    // Begins as the opposite of what ESC must give, so a run cut short cannot pass for a refusal
    // to leave.
    bool leave = true;
    e.keys({key::esc});
    e.run([&] { leave = zemra::save_before_leaving(*e.z) != zemra::Leaving::stay; });
    EXPECT_FALSE(leave);
    EXPECT_TRUE(e.z->modified());

    // The list is still modified after ESC, so the question comes again; No permits leaving and
    // clears the modified state.
    e.keys({'n'});
    e.run([&] { leave = zemra::save_before_leaving(*e.z) != zemra::Leaving::stay; });
    EXPECT_TRUE(leave);
    EXPECT_FALSE(e.z->modified());
}

TEST(QuitQuestion, ShowsTheFileName) {
    MenuEnv e;
    e.z->set_modified();
    e.run([&] { zemra::save_before_leaving(*e.z); });
    EXPECT_EQ(e.at(18, 21, 15), "Save NOFILE.LOG") << e.screen();
}

TEST(QuitQuestion, YesWithAnEmptiedListCannotSaveAndKeepsTheProgram) {
    MenuEnv e;
    e.z->set_modified();  // scenes entered and deleted again
    // The modified state alone brings the question, even with no scenes. Yes then leads to a
    // message that waits for a key, and the script ends there.
    e.keys({key::alt_x, 'y'});
    ASSERT_EQ(e.run([&] { zemra::main_loop(*e.z); }), Ran::keys_ran_out);
    EXPECT_EQ(e.at(21, 21, 28), "Can't SAVE an empty file!...") << e.screen();
    e.keys({' '});
    EXPECT_EQ(e.run([&] { zemra::main_loop(*e.z); }), Ran::keys_ran_out) << "the program goes on";
    EXPECT_TRUE(e.z->modified());
}

TEST(QuitQuestion, YesSavesAndEnds) {
    MenuEnv e;
    e.fill(3);
    e.z->set_modified();
    // Y answers the question, Enter accepts the directory, and the typed name ends up as REEL.LOG,
    // in capitals and with the extension added.
    e.keys({key::alt_x, 'y', key::enter, 'r', 'e', 'e', 'l', key::enter});
    EXPECT_EQ(e.run([&] { zemra::main_loop(*e.z); }), Ran::returned) << e.screen();
    EXPECT_EQ(std::filesystem::file_size(e.host.host_root + "/REEL.LOG"), 158u + 3u * 83u);
    EXPECT_FALSE(e.z->modified());
}

TEST(QuitQuestion, AYesWhoseSaveFailsKeepsTheList) {
    MenuEnv e;
    e.fill(2);
    e.z->set_modified();
    // The first write succeeds and the second reports a full disk, so the save breaks off partway;
    // no X.LOG may remain, and the list keeps its old name and its changes.
    e.host.dos.test_fail_nth(host::DosFaultOp::write, 2, ENOSPC);
    bool leave = true;
    e.keys({key::enter, key::enter, 'x', key::enter, ' '});  // Yes, C:\, X, the message
    e.run([&] { leave = zemra::save_before_leaving(*e.z) != zemra::Leaving::stay; });
    EXPECT_FALSE(leave);
    EXPECT_TRUE(e.z->modified());
    EXPECT_FALSE(std::filesystem::exists(e.host.host_root + "/X.LOG"));
    EXPECT_STREQ(e.z->doc.current_file, "C:\\NOFILE.LOG");
}

TEST(QuitQuestion, AQuestionThatCannotBeShownKeepsTheList) {
    MenuEnv e;
    e.z->set_modified();
    // Leaves no room to save the screen under the question box. A question that was never shown
    // has no answer, and must count as staying, not as No.
    e.z->scr.save_area_room = 0;
    bool leave = true;
    e.keys({' '});  // closes the "Out of free memory-1" message
    e.run([&] { leave = zemra::save_before_leaving(*e.z) != zemra::Leaving::stay; });
    EXPECT_FALSE(leave);
    EXPECT_TRUE(e.z->modified());
}

TEST(StatusLine, FieldsFollowTheState) {
    MenuEnv e;
    e.fill(123);
    e.z->doc.flags.clear(model::ListFlag::is_log);
    e.z->prefs.flags.set(model::Preference::auto_tag);
    e.z->set_modified();
    e.z->prefs.entry_mode = model::entry_duration_out;
    std::strcpy(e.z->doc.current_file, "C:\\NOFILE.PIK");
    zemra::status_line_draw(*e.z);
    // The fields are 9, 11, 13, 15, 10, 2 and 20 cells wide, which fills the 80 columns, so a
    // field of the wrong width would shift those after it.
    EXPECT_EQ(e.row(24), "  123    AutoHr +   AutoTag +    DURATION-OUT   Trim -    * Pick: NOFILE.PIK    ");
}

}  // namespace
