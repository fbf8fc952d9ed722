/*
 * Checks the way from the command line to the main screen and out again: option words, the
 * conditions that stop the start, the palette, the title screen and the exit keys. Whole starts go
 * through run_program, while the option and palette tests call one step on a Zemra of their own.
 * The headless host stands in for video hardware, DOS and keyboard, so its mode, DOS version,
 * drives and keys have to be set before the step under test. A run that asks for a key beyond the
 * script ends with keys_ran_out, and the display then shows the screen that was waiting.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/shell.h"
#include "support/zemra_fixture.h"

using namespace zmtest;

namespace {

// The arguments and the settings they must leave. Printers count from 0, so LP2 is 1 and LP3 is 2;
// the first case, with no arguments, gives the start-up values 0, 0, 0 and 3.
struct OptionCase {
    std::vector<std::string> args;
    uint8_t palette, snow, printer, line_end;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OptionCase; a failing case is then shown by its arguments.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << "args";
    for (const auto& a : c.args) *os << " " << a;
}

class OptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionTest, AppliesWordsFoundAsSubstrings) {
    const auto& c = GetParam();
    host::HeadlessHost h;
    zemra::Zemra z(h);
    // The arguments act one after the other on the same Zemra, so their settings add up.
    for (const auto& a : c.args) zemra::option_apply(z, a);
    EXPECT_EQ(z.scr.palette, c.palette);
    EXPECT_EQ(z.scr.snow_check, c.snow);
    EXPECT_EQ(z.prefs.printer_settings.printer_choice, c.printer);
    EXPECT_EQ(z.prefs.printer_settings.line_end, c.line_end);
}

// Words count in either case and inside other text. Where one argument holds two rival words,
// "LP1LP3" must end as printer 2 and "SNO_ONSNO_OFF" as 0.
INSTANTIATE_TEST_SUITE_P(CommandLine, OptionTest,
                         ::testing::Values(OptionCase{{}, 0, 0, 0, 3}, OptionCase{{"/mono"}, 1, 0, 0, 3},
                                           OptionCase{{"-Mono"}, 1, 0, 0, 3}, OptionCase{{"xMONOx"}, 1, 0, 0, 3},
                                           OptionCase{{"lp2", "mono"}, 1, 0, 1, 3}, OptionCase{{"LP1LP3"}, 0, 0, 2, 3},
                                           OptionCase{{"SNO_ONSNO_OFF"}, 0, 0, 0, 3},
                                           OptionCase{{"sno_on"}, 0, 1, 0, 3}, OptionCase{{"LFOFF"}, 0, 0, 0, 1},
                                           OptionCase{{"nothing", "at", "all"}, 0, 0, 0, 3}));

TEST(Startup, HelpPrintsTheHelpTextAndEndsBeforeTheScreen) {
    host::HeadlessHost h;
    const auto before = h.display.cells();
    // Help comes last, after two valid options, and must still win over a normal start.
    auto r = run_program(h, {"mono", "lp2", "--help"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(h.screen_up);
    // Unchanged cells show that nothing was drawn, which the screen_up flag alone would not prove.
    EXPECT_EQ(h.display.cells(), before);
    EXPECT_EQ(h.out,
              "\n\tZemra\n\nZemra command line options:\n\nMONO forces monochrome display values.\n"
              "    Default: display set from check of hardware.\n"
              "SNO_ON forces snow checking before refreshing screen.\nSNO_OFF forces snow check to off.\n\n"
              "LPx sets the printer number for the parallel printer.\n"
              "    Default: LP1. (Valid printers are LP1, LP2 and LP3.)\n"
              "LFOFF turns off the default line feed after printing.\nHELP displays this help screen.\n\n");
}

// Each block takes a fresh host and breaks one condition, so the message can come from that
// condition alone.
TEST(Startup, FailuresPrintTheirMessageAndExitWithOne) {
    {
        host::HeadlessHost h;
        h.mode = 0;  // not a terminal
        auto r = run_program(h, {});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(h.out, "80 column MDA/CGA/EGA/VGA required.\n\n");
        EXPECT_FALSE(h.screen_up);
    }
    {
        host::HeadlessHost h;
        h.dos_major = 1;
        auto r = run_program(h, {});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(h.out, "DOS version 2.00 or higher required.\n");
    }
    {
        host::HeadlessHost h;
        // C: is a directory below the start-up directory: DOS can't give a current directory.
        std::filesystem::create_directory(h.host_root + "/c");
        h.dos.map_drive(3, h.host_root + "/c");
        // Starts the drives again with the new mapping, as the host's constructor has already
        // started them once. The assertion makes sure the failure is really set up before the
        // program runs.
        ASSERT_EQ(h.dos.start(h.host_root), host::DosStart::no_current_directory);
        auto r = run_program(h, {});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(h.out, "Drive error or insufficient memory...\n");
    }
}

TEST(Startup, MonoSkipsTheModeTest) {
    host::HeadlessHost h;
    // Not one of the modes 2, 3 and 7 that the palette test starts with; "mono" must get the
    // program to the title screen all the same.
    h.mode = 5;
    auto r = run_program(h, {"mono"});
    EXPECT_EQ(r.ran, Ran::keys_ran_out);  // waiting on the title screen
    EXPECT_EQ(h.out, "");
    EXPECT_EQ(attr_at(h.display, 40, 10), 0x0F);  // Mono "marked"
}

TEST(Startup, PaletteFollowsTheVideoMode) {
    struct Case {
        int mode;
        bool ega;
        uint8_t marked;
    };
    // Mode 3 without EGA marks in red, 0x04; with EGA the intensity bit is added, 0x04 + 0x08 =
    // 0x0C. Mode 7 gets bright white and is the one case with mono_memory set.
    for (auto c : {Case{7, false, 0x0F}, Case{3, false, 0x04}, Case{3, true, 0x0C}, Case{2, true, 0x0C}}) {
        host::HeadlessHost h;
        h.mode = c.mode;
        h.ega = c.ega;
        zemra::Zemra z(h);
        ASSERT_TRUE(zemra::startup_prepare(z));
        EXPECT_EQ(z.scr.colours.marked, c.marked) << "mode " << c.mode;
        EXPECT_EQ(z.scr.mono_memory, c.mode == 7);
    }
}

TEST(Startup, TitleScreenWaitsForAKey) {
    host::HeadlessHost h;
    auto r = run_program(h, {});
    ASSERT_EQ(r.ran, Ran::keys_ran_out);
    const auto& d = h.display;
    EXPECT_EQ(text_at(d, 37, 8, 7), " Zemra ") << screen_text(d);
    EXPECT_EQ(attr_at(d, 37, 8), 0x4F);
    EXPECT_EQ(text_at(d, 34, 10, 12), "Professional");
    EXPECT_EQ(text_at(d, 33, 11, 14), "Video  Library");
    EXPECT_EQ(text_at(d, 35, 12, 10), "Management");
    EXPECT_EQ(attr_at(d, 35, 12), 0x0C);
    EXPECT_EQ(text_at(d, 34, 22, 12), "Version 3.01");
    EXPECT_EQ(text_at(d, 26, 16, 28), "Press any key to continue...");
    EXPECT_EQ(text_at(d, 20, 8, 1), "╔");
    EXPECT_EQ(text_at(d, 60, 14, 1), "╝");
    EXPECT_EQ(text_at(d, 16, 6, 1), "┌");  // the first box that stays
    EXPECT_EQ(text_at(d, 60, 1, 1), " ");  // the slide-in boxes are gone
    // The clock is simulated, so the total is exact: 150 + 240 = 390 ms. An added or dropped delay
    // in the opening changes it.
    EXPECT_EQ(h.clock_ms, 10 * 15 + 2 * 120);
}

TEST(Startup, MainScreenAfterAKey) {
    host::HeadlessHost h;
    h.push_keys_paced({'x'});
    auto r = run_program(h, {});
    ASSERT_EQ(r.ran, Ran::keys_ran_out);
    const auto& d = h.display;
    EXPECT_EQ(row_text(d, 1).substr(0, 36), "  File   Editor   Search   Utilities") << screen_text(d);
    EXPECT_EQ(row_text(d, 24), "    0    AutoHr +   AutoTag -    IN-OUT         Trim +      Log: NOFILE.LOG     ");
    EXPECT_EQ(attr_at(d, 1, 24), 0x0C);
    EXPECT_EQ(attr_at(d, 80, 24), 0x0C);
    const std::string prompt = " F3-edit    F5-set    F6-entry    F7-trim mode    F8-print    ALT X-quit";
    // The prompt must be padded to all 80 columns, so that nothing of an earlier row 25 stays
    // behind it.
    EXPECT_EQ(row_text(d, 25), prompt + std::string(80 - prompt.size(), ' '));
    EXPECT_EQ(attr_at(d, 1, 25), 0x70);
    // Same light grey background as 0x70, with the foreground changed from black to red.
    EXPECT_EQ(attr_at(d, 3, 25), 0x74);  // F of F3, a hot character
}

TEST(Startup, F10AndAltXEndWithExitCodeZero) {
    for (int k : {key::f10, key::alt_x}) {
        host::HeadlessHost h;
        // The 'x' leaves the title screen; without it the key under test would be used up there.
        h.push_keys_paced({'x', k});
        auto r = run_program(h, {});
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(h.display.cell(0), 0x0720);  // cleared to light grey on black
        // The screen has 80 * 25 = 2000 cells, so 0 and 1999 are its opposite corners. 0x0720 is
        // attribute 07 with a space, 0x20.
        EXPECT_EQ(h.display.cell(1999), 0x0720);
    }
}

}  // namespace
