// The File and Editor menu items that load, read and save log files, and the editor's Ctrl S.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "logfile/logfile.h"
#include "scenes/editor.h"
#include "screen/dialogs.h"
#include "shell/shell.h"
#include "state/status.h"
#include "support/zemra_fixture.h"

using namespace zmtest;

namespace {

// A file of n scenes (scene i marked when marked(i)) in the host directory of drive C:.
template <class Marked>
void log_file(const std::string& path, int n, Marked marked, uint8_t kind = 26) {
    std::ofstream f(path, std::ios::binary);
    // The fourth byte holds the scene count, so n above 255 would wrap; the sixteen bytes not
    // named here are zero.
    const uint8_t header[20] = {3, 1, kind, static_cast<uint8_t>(n)};
    f.write(reinterpret_cast<const char*>(header), 20);
    model::ReelInfo reel;
    std::strcpy(reel.id_number, "R5");
    f.write(reinterpret_cast<const char*>(&reel), sizeof reel);
    for (int i = 0; i < n; ++i) {
        model::SceneRecord r;
        r.in_point = {2, static_cast<int8_t>(i), 0, 0};
        r.out_point = {2, static_cast<int8_t>(i), 10, 0};
        // Works from the two points, so both must be set before it is called.
        model::duration_from_points(r);
        r.scene_flags = model::default_record_mode | (marked(i) ? model::flag_marked : 0);
        std::snprintf(r.description, sizeof r.description, "Filed %d", i + 1);
        f.write(reinterpret_cast<const char*>(&r), sizeof r);
    }
}
void log_file(const std::string& path, int n) {
    log_file(path, n, [](int) { return false; });
}

// Runs a menu loop directly on a menu that open() has put on the screen, without main_loop, so a
// test can see where that one loop stops.
struct FileEnv : ZemraEnv {
    std::string file(const char* name) const { return host.host_root + "/" + name; }
    void open(screen::PopupMenu& m) {
        z->view.open_menu = &m;
        screen::menu_title_mark(z->scr, m);
        screen::popup_open(z->scr, m, z->view.pulldown_save);
    }
    // Opens the File menu afresh on each call, so a call can follow a run that stopped inside a
    // question. The result is set when file_commands returns; if the keys run out first it stays
    // empty.
    std::optional<zemra::MenuExit> file_menu(const std::vector<int>& k, Ran want = Ran::keys_ran_out) {
        open(z->view.file_menu);
        keys(k);
        std::optional<zemra::MenuExit> r;
        EXPECT_EQ(run([&] { r = zemra::file_commands(*z); }), want) << screen();
        return r;
    }
};

TEST(FileLoad, LoadsTheFileAndLeavesForTheEditor) {
    FileEnv e;
    log_file(e.file("REEL1.LOG"), 3);
    log_file(e.file("REEL2.LOG"), 1);
    // L and two Enters take the first file offered, REEL1.LOG; its 3 scenes against the single one
    // in REEL2.LOG show which was read.
    EXPECT_EQ(e.file_menu({'l', key::enter, key::enter}, Ran::returned), zemra::MenuExit::scene_editor);
    EXPECT_EQ(e.z->view.open_menu, nullptr);
    EXPECT_STREQ(e.z->doc.current_file, "C:\\REEL1.LOG");
    EXPECT_EQ(e.z->doc.list.count(), 3);
    EXPECT_EQ(e.z->doc.list.cursor_row(), 1);
    EXPECT_EQ(e.z->prefs.timecode_hour, 2);

    // The screen is the main screen of the loaded list, with the banner on the prompt line.
    FileEnv want;
    // The expected screen is drawn from the loaded state in an environment that never ran the
    // load, so a cell the load failed to redraw shows up as a difference.
    want.z->doc.list = e.z->doc.list;
    want.z->doc.flags = e.z->doc.flags;
    want.z->prefs.flags = e.z->prefs.flags;
    want.z->search.flags = e.z->search.flags;
    std::strcpy(want.z->doc.current_file, "C:\\REEL1.LOG");
    zemra::main_screen_draw(*want.z);
    // Row 25 is left out: it holds the loading banner in e but not in want.
    for (int y = 1; y <= 24; ++y) EXPECT_EQ(e.row(y), want.row(y)) << "row " << y << "\n" << e.screen();
    EXPECT_EQ(e.row(24).substr(60, 14), "Log: REEL1.LOG");
    EXPECT_EQ(e.row(25).substr(0, 17), " Loading file ...");
}

TEST(FileLoad, TheSaveQuestionComesFirstAndEscKeepsEverything) {
    FileEnv e;
    log_file(e.file("REEL1.LOG"), 3);
    e.fill(2);
    e.z->set_modified();
    // The keys run out with the question still on the screen, so it can be read there; the next
    // call opens the menu again and answers ESC.
    e.file_menu({'l'});
    EXPECT_EQ(e.at(18, 21, 16), "Save NOFILE.LOG?") << e.screen();
    e.file_menu({'l', key::esc});
    EXPECT_EQ(e.z->doc.list.count(), 2);
    EXPECT_TRUE(e.z->modified());
    EXPECT_EQ(e.at(5, 4, 4), "Load") << "the menu stays open";
}

TEST(FileLoad, ANoThenNoLoadKeepsTheChangesUnsaved) {
    FileEnv e;
    log_file(e.file("REEL1.LOG"), 3);
    { std::ofstream(e.file("JUNK.LOG")) << "not a log"; }
    e.fill(2);
    // No lets the load go on but does not yet give up the changes: a load that is then left or
    // rejected must keep the scenes, the name and the modified state.
    for (const std::vector<int>& keys : {std::vector<int>{'l', 'n', key::esc},                        // picker left
                                         std::vector<int>{'l', 'n', key::enter, key::enter, ' '}}) {  // JUNK: rejected
        e.z->set_modified();
        // Puts the star on the status line before the run, so that the check of columns 59-60
        // would notice if No had wiped it.
        zemra::status_line_draw(*e.z);
        e.file_menu(keys);
        EXPECT_EQ(e.z->doc.list.count(), 2);
        EXPECT_TRUE(e.z->modified());
        EXPECT_EQ(e.at(59, 24, 2), "* ");
        EXPECT_STREQ(e.z->doc.current_file, "C:\\NOFILE.LOG");
    }
}

TEST(FileNewLog, MakesThePickListALog) {
    FileEnv e;
    e.z->doc.flags.clear(model::ListFlag::is_log);
    std::strcpy(e.z->doc.current_file, "C:\\NOFILE.PIK");
    e.file_menu({'n'});
    EXPECT_TRUE(e.z->doc.is_log());
    EXPECT_EQ(e.at(61, 24, 15), "Log: NOFILE.LOG");
}

// New log gives the list the rate of new logs from "ZM.CFG"; the status line shows a rate other
// than 30 frames in the last cells of the trim field, and a loaded file's rate in the same place.
TEST(FileNewLog, TakesTheRateOfNewLogsAndTheStatusLineShowsIt) {
    const struct {
        model::FrameRate rate;
        const char* trim_field;
    } cases[] = {{model::FrameRate::fps30, "Trim +    "},
                 {model::FrameRate::fps25, "Trim + 25 "},
                 {model::FrameRate::fps24, "Trim + 24 "},
                 {model::FrameRate::fps2997df, "Trim + DF "}};
    for (const auto& c : cases) {
        FileEnv e;
        // Starting at 25 makes the 30, 24 and DF cases prove a change; the 25 case proves only
        // that the rate is kept.
        e.z->doc.rate = model::FrameRate::fps25;
        e.z->prefs.new_log_rate = c.rate;
        e.file_menu({'n'});
        EXPECT_EQ(e.z->doc.rate, c.rate);
        EXPECT_EQ(e.at(49, 24, 10), c.trim_field) << e.screen();
    }
    FileEnv e;
    {
        std::ofstream f(e.file("PAL.LOG"), std::ios::binary);
        // The count byte is 0, so no records follow the reel; the sixth byte, left 0 by log_file,
        // is 1 here, and the load must turn it into 25 frames.
        const uint8_t header[20] = {3, 1, 26, 0, 0, 1};
        f.write(reinterpret_cast<const char*>(header), 20);
        const model::ReelInfo reel;
        f.write(reinterpret_cast<const char*>(&reel), sizeof reel);
    }
    e.file_menu({'l', key::enter, key::enter}, Ran::returned);
    EXPECT_EQ(e.z->doc.rate, model::FrameRate::fps25);
    EXPECT_EQ(e.at(49, 24, 10), "Trim + 25 ");
}

TEST(EditorReadFile, MarkedScenesAreAppendedAndTheListIsChanged) {
    FileEnv e;
    e.fill(2);
    // Indices 1 and 4 are marked and the descriptions count from 1, so Filed 2 and Filed 5 must
    // follow the two scenes already there.
    log_file(e.file("MORE.LOG"), 5, [](int i) { return i == 1 || i == 4; });
    e.open(e.z->view.editor_menu);
    e.keys({'r'});
    ASSERT_EQ(e.run([&] { zemra::editor_commands(*e.z); }), Ran::keys_ran_out);
    EXPECT_EQ(e.row(24).substr(0, 40), "  All scenes or Marked scenes ... or ESC") << e.screen();
    e.keys({'r', 'm', key::enter, key::enter});
    ASSERT_EQ(e.run([&] { zemra::editor_commands(*e.z); }), Ran::keys_ran_out);
    ASSERT_EQ(e.z->doc.list.count(), 4) << e.screen();
    EXPECT_STREQ(e.z->doc.list.scenes[2].description, "Filed 2");
    EXPECT_STREQ(e.z->doc.list.scenes[3].description, "Filed 5");
    EXPECT_TRUE(e.z->modified());
    // Marked is a choice for this one read and must not stay behind as the preference.
    EXPECT_FALSE(e.z->prefs.flags.has(model::Preference::marked_only));
    EXPECT_EQ(e.at(12, 7, 9), "Read file") << "the menu is drawn again\n" << e.screen();
    EXPECT_EQ(e.row(24).substr(0, 9), "    4    ");
    EXPECT_EQ(e.at(59, 24, 2), "* ");

    e.keys({'r', key::esc});
    ASSERT_EQ(e.run([&] { zemra::editor_commands(*e.z); }), Ran::keys_ran_out);
    EXPECT_EQ(e.z->doc.list.count(), 4);
}

TEST(EditorCtrlS, SavesUnderTheCurrentFile) {
    FileEnv e;
    e.fill(2);
    e.z->set_modified();
    std::strcpy(e.z->doc.current_file, "C:\\QUICK.LOG");
    e.keys({key::ctrl_s});
    ASSERT_EQ(e.run([&] { zemra::scene_editor(*e.z); }), Ran::keys_ran_out);
    // 158 bytes before the records and 83 for each scene: 158 + 2 * 83 = 324.
    EXPECT_EQ(std::filesystem::file_size(e.file("QUICK.LOG")), 158u + 2u * 83u);
    EXPECT_FALSE(e.z->modified());
    EXPECT_EQ(e.at(59, 24, 2), "  ");
    FileEnv prompt;
    screen::prompt_show(prompt.z->scr, screen::prompt_editor);
    EXPECT_EQ(e.row(25), prompt.row(25)) << "the editor's prompt again";
}

}  // namespace

namespace {

TEST(ProgramEntry, TheStartedHookSeesTheProgramsOwnState) {
    host::HeadlessHost h;
    // The space leaves the title screen and ALT X quits. With an unchanged list the program would
    // simply end, so the question at the end shows that the hook changed the state the program
    // itself uses.
    h.push_keys_paced({' ', key::alt_x});
    int calls = 0;
    const Ran ran = run_keys([&] {
        zemra::program_main(h, {}, [&](zemra::Zemra& z) {
            ++calls;
            z.set_modified();  // unsaved changes, as a hook for a last save would find them
        });
    });
    EXPECT_EQ(ran, Ran::keys_ran_out);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(text_at(h.display, 18, 21, 16), "Save NOFILE.LOG?") << screen_text(h.display);
}

}  // namespace
