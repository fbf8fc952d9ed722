// A log named on the command line: loaded once the main screen is up, or, when it is not there
// yet, the name of the empty list; never read for option words.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/shell.h"
#include "support/log_image.h"
#include "support/zemra_fixture.h"

using namespace zmtest;

namespace {

// Binary mode keeps the image's bytes unchanged, and the temporary stream closes at the end of the
// statement, so the file is complete before the program starts.
void write(const std::string& path, const logtest::Bytes& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
}

TEST(StartLog, AnExistingLogIsLoadedWithItsScenesOnTheMainScreen) {
    host::HeadlessHost h;
    write(h.host_root + "/reel.log", logtest::image(3).bytes());
    h.push_keys_paced({' '});  // past the title screen
    const ProgramRun r = run_program(h, {"reel.log"});
    // The run stops when the program asks for a key after the space, so the display still holds
    // the main screen.
    EXPECT_EQ(r.ran, Ran::keys_ran_out);
    EXPECT_EQ(text_at(h.display, 61, 24, 13), "Log: REEL.LOG");
    EXPECT_EQ(text_at(h.display, 1, 24, 5), "    3");
    EXPECT_EQ(text_at(h.display, 19, 2, 7), "Scene 1");
    // A scene takes two rows: scene 1 is on row 2, so scene 3 is on row 2 + 2 * 2 = 6.
    EXPECT_EQ(text_at(h.display, 19, 6, 7), "Scene 3");
}

TEST(StartLog, AFileThatIsNoLogShowsTheLoadsMessageAndKeepsTheEmptyList) {
    host::HeadlessHost h;
    std::ofstream(h.host_root + "/notes.txt") << "no log at all, but long enough to hold a header";
    h.push_keys_paced({' '});
    run_program(h, {"notes.txt"});
    EXPECT_EQ(text_at(h.display, 21, 21, 17), "Not a Zemra file.");
    // A failed load must not leave NOTES.TXT as the list's name, or a later save would be offered
    // that file.
    EXPECT_EQ(text_at(h.display, 61, 24, 15), "Log: NOFILE.LOG");
}

TEST(StartLog, ANewNameIsTheEmptyListsNameAndSaveOffersIt) {
    host::HeadlessHost h;
    // One scene (automatic hour is on: each point is frames, seconds, minutes), then Save with
    // both of its questions answered as they are offered.
    h.push_keys_paced({' ', key::f3, 'A'});
    // The first six digits make the in point 00 00 00; the next six, 00 01 00, put the out point
    // at one second.
    for (const char c : std::string("000000000100X\r")) h.push_keys_paced({c});
    h.push_keys_paced({key::esc, key::esc, 'S', key::enter, key::enter});
    run_program(h, {"new.log"});
    EXPECT_TRUE(std::filesystem::exists(h.host_root + "/NEW.LOG")) << screen_text(h.display);
    EXPECT_EQ(std::filesystem::file_size(h.host_root + "/NEW.LOG"), 158u + 83u);
    EXPECT_EQ(text_at(h.display, 61, 24, 12), "Log: NEW.LOG");
}

TEST(StartLog, ANewPickListNameMakesAPickList) {
    host::HeadlessHost h;
    h.push_keys_paced({' '});
    run_program(h, {"found.pik"});
    EXPECT_EQ(text_at(h.display, 61, 24, 15), "Pick: FOUND.PIK");
}

TEST(StartLog, ALogArgumentIsNotReadForOptionWords) {
    host::HeadlessHost h;
    // This name has no extension; the file's being there is what makes it a log argument.
    std::ofstream(h.host_root + "/lp2") << "x";
    zemra::Zemra z(h);
    // Called directly, with no program run, so two log arguments can stand together here.
    zemra::settings_at_start(z, {"mono.log", "lp2", "sno_on"});
    // "mono" is a substring of "mono.log" and would set the palette if the name were searched for
    // option words.
    EXPECT_EQ(z.scr.palette, screen::palette_unset);
    EXPECT_EQ(z.prefs.printer_settings.printer_choice, print::printer_lpt1);
    EXPECT_EQ(z.scr.snow_check, 1) << "the words of other arguments still count";
    EXPECT_TRUE(zemra::is_log_argument(z, "lp2"));
    EXPECT_TRUE(zemra::is_log_argument(z, "Reel.Pik"));
    // No file has this name and it has no log or pick list extension, so it stays an option word.
    EXPECT_FALSE(zemra::is_log_argument(z, "mono"));
}

// Two logs give exit code 2, a name that can't be used gives 1. Both are found before the screen
// comes up.
TEST(StartLog, TwoLogsOrOneOnNoDriveEndTheStartWithALineOnStandardError) {
    {
        host::HeadlessHost h;
        const ProgramRun r = run_program(h, {"a.log", "b.log"});
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(h.err, "zemra: one log at a time: a.log and b.log\n");
        EXPECT_FALSE(h.screen_up);
    }
    {
        host::HeadlessHost h;
        const ProgramRun r = run_program(h, {"/nowhere/at/all/reel.log"});
        EXPECT_EQ(r.exit_code, 1);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the rest of the line open.
        EXPECT_EQ(h.err.rfind("zemra: /nowhere/at/all/reel.log: not on a drive", 0), 0u) << h.err;
        EXPECT_FALSE(h.screen_up);
    }
    {
        host::HeadlessHost h;
        // The stem has 19 characters, where a DOS name allows 8.
        const ProgramRun r = run_program(h, {"a name far too long.log"});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(h.err.find("no DOS name"), std::string::npos) << h.err;
    }
}

}  // namespace
