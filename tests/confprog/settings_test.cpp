// The configuration program's start, its settings screen, the settings menu and its sub-menus,
// the save question, F6, F7 and F8.
#include <sys/stat.h>

#include <cstring>

#include "support/confprog_env.h"

namespace zmtest {
namespace {

using config::ConfigRecord;

constexpr uint8_t mono_normal = 0x07, mono_choice = 0x07, mono_choice_hot = 0x0F, mono_selection = 0x70;

TEST(Settings, StartWithoutFileShowsTheDefaults) {
    auto e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start(), Ran::keys_ran_out) << e->screen();
    EXPECT_EQ(e->at(26, 1, 28), "  Zemra 3.01 CONFIGURATION  ");
    EXPECT_EQ(e->attr(26, 1), mono_selection);
    const std::vector<std::string> want = {"Mono          ", "Off           ", "On            ",
                                           "CR/LF         ", "Continuous    ", "60            ",
                                           "Date Time File", "Parallel LPT1:", "On            "};
    EXPECT_EQ(e->values(), want) << e->screen();
    EXPECT_EQ(e->at(57, 21, 4), "Page");
    for (int x : {42, 47, 52, 57}) EXPECT_EQ(e->attr(x, 21), mono_choice_hot) << x;
    const char* labels[] = {"Pallette:",      "Snow Check:",  "Sound:",   "Print End-of-Line:", "Page Mode:",
                            "Lines per Page", "Page Format:", "Printer:", "Auto Hour:"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(e->at(22, 15 + i, static_cast<int>(std::strlen(labels[i]))), labels[i]);
        EXPECT_EQ(e->attr(22, 15 + i), mono_choice);
    }
    EXPECT_EQ(e->attr(20, 14), mono_choice);
    EXPECT_EQ(e->attr(62, 24), mono_choice_hot);
    EXPECT_EQ(e->attr(63, 24), mono_normal);
    EXPECT_EQ(e->row(25), " ENTER-change    F6 defaults    F7 load    F8 save   ALT-X quit                 ");
    // The settings menu in its double frame, the bar on Video.
    EXPECT_EQ(e->at(1, 2, 21), "╔═══════════════════╗");
    EXPECT_EQ(e->at(3, 3, 5), "Video");
    EXPECT_EQ(e->at(3, 9, 17), "Configure printer");
    EXPECT_EQ(e->at(1, 11, 21), "╚═══════════════════╝");
    EXPECT_EQ(e->attr(2, 3), 0x70);
    EXPECT_EQ(e->attr(2, 4), 0x07);
    EXPECT_FALSE(e->h.display.cursor_visible());
    EXPECT_EQ(e->h.out, "");
}

// F5 steps the rate of new logs through 30, 25, 24 and 29.97 drop-frame, shown on row 12 above
// the nine settings; F6 brings back 30.
TEST(Settings, F5StepsTheRateOfNewLogs) {
    const struct {
        int presses;
        int16_t rate;
        const char* shown;
    } cases[] = {{0, 0, "30      "}, {1, 1, "25      "}, {2, 2, "24      "}, {3, 3, "29.97 DF"}, {4, 0, "30      "}};
    for (const auto& c : cases) {
        auto e = std::make_unique<ConfEnv>();
        EXPECT_EQ(e->start(std::vector<int>(static_cast<size_t>(c.presses), key::f5)), Ran::keys_ran_out);
        EXPECT_EQ(e->p->cfg.new_log_rate, c.rate);
        EXPECT_EQ(e->p->settings_modified, c.presses > 0);
        EXPECT_EQ(e->at(22, 12, 16), "Frame Rate (F5):");
        EXPECT_EQ(e->at(42, 12, 8), c.shown) << e->screen();
        EXPECT_EQ(e->attr(42, 12), mono_choice_hot);
    }
    auto e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({key::f5, key::f6, 'Y'}), Ran::keys_ran_out);
    EXPECT_EQ(e->p->cfg.new_log_rate, 0);
    EXPECT_EQ(e->at(42, 12, 8), "30      ");
}

TEST(Settings, SoundTwiceThenAltXAsksToSave) {
    auto e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'S', 's', key::alt_x}), Ran::keys_ran_out);
    EXPECT_EQ(e->p->cfg.sound_on, 1);
    EXPECT_TRUE(e->p->settings_modified);
    EXPECT_EQ(e->at(42, 17, 3), "On ");
    EXPECT_EQ(e->question(), "Save current settings?        ") << e->screen();
    EXPECT_EQ(e->at(37, 9, 27), "Press Y or N, ESC to cancel");
}

TEST(Settings, LeavingWithAndWithoutChanges) {
    auto e = std::make_unique<ConfEnv>();
    // No change: ALT X leaves at once, the screen cleared to light grey on black.
    EXPECT_EQ(e->start({key::alt_x}), Ran::returned);
    EXPECT_EQ(e->exit_code, 0);
    for (uint16_t c : e->h.display.cells()) ASSERT_EQ(c, 0x0720);

    // A change: ESC to the question stays, No leaves without writing.
    e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'A', key::f10, key::esc, key::alt_x, 'N'}), Ran::returned);
    EXPECT_EQ(e->exit_code, 0);
    EXPECT_FALSE(e->file_there("ZM.CFG"));

    // Yes saves through the file-name prompt (start-up directory, "ZM.CFG") and leaves.
    e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'A', key::f10, 'Y', key::enter, key::enter}), Ran::returned);
    EXPECT_EQ(e->exit_code, 0);
    ConfigRecord r;
    ASSERT_TRUE(e->load("C:\\ZM.CFG", r));
    EXPECT_EQ(r.auto_hour_on, 0);

    // Yes, then ESC at the file-name prompt: the save did not complete, the program stays.
    e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'A', key::f10, 'Y', key::esc}), Ran::keys_ran_out);
    EXPECT_EQ(e->exit_code, -1);
    EXPECT_TRUE(e->p->settings_modified);
}

TEST(Settings, TheSaveQuestionNeedsNoHeap) {
    auto e = std::make_unique<ConfEnv>();
    e->p->scr.save_area_room = 0;
    EXPECT_EQ(e->start({'S', key::alt_x, 'N'}), Ran::returned);
    EXPECT_EQ(e->exit_code, 0);
}

TEST(Settings, RightLeftAndEscDoNothing) {
    auto e = std::make_unique<ConfEnv>();
    ASSERT_EQ(e->start(), Ran::keys_ran_out);
    const auto before = e->h.display.cells();
    e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({key::right, key::left, key::esc, 'x'}), Ran::keys_ran_out);
    EXPECT_EQ(e->h.display.cells(), before);
    EXPECT_FALSE(e->p->settings_modified);
}

TEST(Settings, LinesPerPageEntry) {
    auto e = std::make_unique<ConfEnv>();
    struct Case {
        std::vector<int> typed;
        int want;
        bool invalid;
    };
    const Case cases[] = {
        {{'9', '9'}, 99, false},
        {{'1', '2', '3'}, 12, false},  // the field takes two characters
        {{'5'}, 5, false},
        {{'0'}, 60, true},
        {{key::end, key::backspace, key::backspace}, 60, true},  // empty
        {{'x'}, 60, true},                                       // no digits: 0
        {{'6', '0'}, 60, false},                                 // the current number: no change
        {{'4', key::esc}, 60, false},                            // cancelled
    };
    for (const auto& c : cases) {
        e = std::make_unique<ConfEnv>();
        std::vector<int> k = {'L'};
        k.insert(k.end(), c.typed.begin(), c.typed.end());
        if (c.typed.back() != key::esc) k.push_back(key::enter);
        EXPECT_EQ(e->start(k), Ran::keys_ran_out);
        EXPECT_EQ(e->p->cfg.lines_per_page, c.want) << c.want;
        EXPECT_EQ(e->p->settings_modified, c.want != 60) << c.want;
        if (c.invalid) {
            EXPECT_EQ(e->message(), boxed("Invalid number")) << e->screen();
        } else {
            EXPECT_EQ(e->at(42, 20, 2), (c.want < 10 ? std::to_string(c.want) + " " : std::to_string(c.want)));
            EXPECT_EQ(e->row(25).substr(0, 14), " ENTER-change ");
        }
    }
}

TEST(Settings, PageModeAndFormatKeepTheOtherBits) {
    auto e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'P'}), Ran::keys_ran_out);
    EXPECT_EQ(e->p->cfg.page_format, 31);
    EXPECT_EQ(e->at(42, 19, 11), "Single Page");
    e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'P', 'P'}), Ran::keys_ran_out);
    EXPECT_EQ(e->p->cfg.page_format, 15);
    EXPECT_EQ(e->at(42, 19, 11), "Continuous ");

    // Format: T then ESC clears bit 2 only; the Time mark goes back to the plain colour.
    e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'F', 'T', key::esc}), Ran::keys_ran_out);
    EXPECT_EQ(e->p->cfg.page_format, 13);
    EXPECT_EQ(e->attr(47, 21), mono_choice);
    for (int x : {42, 52, 57}) EXPECT_EQ(e->attr(x, 21), mono_choice_hot);
    EXPECT_TRUE(e->p->settings_modified);
    EXPECT_EQ(e->row(25).substr(0, 14), " ENTER-change ");
    // 'E' is no hot key of the Format menu: the menu stays open.
    e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'F', 'E'}), Ran::keys_ran_out);
    EXPECT_EQ(e->at(52, 9, 6), "ESCape");
    EXPECT_EQ(e->at(1, 25, 33), " ↑↓ and ENTER, or First Letter...");
}

TEST(Settings, LineEndMenu) {
    auto e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'E', '2'}), Ran::keys_ran_out);
    EXPECT_EQ(e->p->cfg.line_end, 2);
    EXPECT_EQ(e->at(42, 18, 5), "LF   ");
    EXPECT_EQ(e->at(52, 5, 4), "1-CR");  // the menu stays open
    e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'E', '1', 'e'}), Ran::keys_ran_out);
    EXPECT_EQ(e->p->cfg.line_end, 1);
    EXPECT_EQ(e->at(52, 5, 4), "    ");  // closed
}

TEST(Settings, PaletteSevenShowsMono) {
    auto e = std::make_unique<ConfEnv>();
    ConfigRecord r;
    r.palette = 7;
    e->write_config(r);
    EXPECT_EQ(e->start(), Ran::keys_ran_out);
    EXPECT_EQ(e->at(42, 15, 4), "Mono");
    e = std::make_unique<ConfEnv>();
    e->write_config(r);
    EXPECT_EQ(e->start({'V', key::esc}), Ran::keys_ran_out);
    EXPECT_EQ(e->at(42, 15, 4), "Mono");
    EXPECT_EQ(e->p->cfg.palette, 7);
    EXPECT_FALSE(e->p->settings_modified);
}

TEST(Settings, ChoosingCgaInTheVideoMenu) {
    auto e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'V', 'C'}), Ran::keys_ran_out);
    // The preview is drawn again at once in the CGA colours.
    EXPECT_EQ(e->attr(1, 12), screen::colour_set_cga().normal);
    EXPECT_EQ(e->attr(1, 24), screen::colour_set_cga().marked);
    e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'V', 'C', key::esc}), Ran::keys_ran_out);
    EXPECT_EQ(e->at(42, 15, 4), "CGA ");
    EXPECT_EQ(e->p->cfg.palette, 2);
    EXPECT_EQ(e->attr(42, 15), screen::colour_set_cga().choice_hot);
    EXPECT_TRUE(e->p->settings_modified);
    // Snow check on and off.
    e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'V', '+', key::esc}), Ran::keys_ran_out);
    EXPECT_EQ(e->p->cfg.snow_check_on, 1);
    EXPECT_EQ(e->at(42, 16, 3), "On ");
    EXPECT_EQ(e->p->scr.snow_check, 0);  // the program itself never waits for the retrace
}

TEST(Settings, ResetAnsweredNoAndYes) {
    auto e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'S', 'A', key::f6, 'N'}), Ran::keys_ran_out);
    EXPECT_EQ(e->p->cfg.sound_on, 0);
    EXPECT_TRUE(e->p->settings_modified);
    e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'S', 'A', 'L', '4', '4', key::enter, key::f6}), Ran::keys_ran_out);
    EXPECT_EQ(e->question(), "Reset all values to defaults? ");
    e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'S', 'A', 'L', '4', '4', key::enter, 'V', 'E', key::esc, key::f6, 'Y'}), Ran::keys_ran_out);
    EXPECT_EQ(e->p->cfg, config::config_program_defaults());
    EXPECT_FALSE(e->p->settings_modified);
    EXPECT_EQ(e->at(42, 15, 4), "Mono");
    EXPECT_EQ(e->attr(26, 1), mono_selection);
}

TEST(Settings, F8WritesTheExactFile) {
    auto e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({key::f8, key::enter, key::enter}), Ran::keys_ran_out);
    std::string want(256, '\0');
    auto put = [&](int word, int v) {
        want[2 * word] = static_cast<char>(v & 0xFF);
        want[2 * word + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    const char head[] = {0x1A, 0x00, static_cast<char>(0xC2), 0x0B, 0x19, 0x00, 0x1A, 0x00};
    want.replace(0, 8, head, 8);
    const int words[] = {1, 1, 1, 0, 0, 60, 15, 3, 9600, 0, 0, 3};
    for (int i = 0; i < 12; ++i) put(16 + i, words[i]);
    EXPECT_EQ(e->read_file("ZM.CFG"), want);
    EXPECT_EQ(e->p->save_path, "C:\\ZM.CFG");
    EXPECT_EQ(e->row(25).substr(0, 14), " ENTER-change ");

    // Again: the file exists; No keeps it, and nothing else asks.
    e = std::make_unique<ConfEnv>();
    e->write_file("ZM.CFG", want);
    EXPECT_EQ(e->start({'S', key::f8, key::enter, key::enter}), Ran::keys_ran_out);
    EXPECT_EQ(e->question(), "Replace existing file?        ");
    e = std::make_unique<ConfEnv>();
    e->write_file("ZM.CFG", want);
    EXPECT_EQ(e->start({'S', key::f8, key::enter, key::enter, 'N'}), Ran::keys_ran_out);
    EXPECT_EQ(e->read_file("ZM.CFG"), want);
    EXPECT_TRUE(e->p->settings_modified);
}

TEST(Settings, F8ToAnotherDirectoryAndName) {
    auto e = std::make_unique<ConfEnv>();
    std::filesystem::create_directory(e->host_path("CFGS"));
    EXPECT_EQ(e->start({key::f8, 'c', 'f', 'g', 's', key::enter, 'a', '.', 'c', 'f', 'g', key::enter}),
              Ran::keys_ran_out);
    // A directory typed without its drive is taken on the start-up directory's drive.
    EXPECT_EQ(e->p->save_path, "C:CFGS\\A.CFG");
    EXPECT_EQ(e->read_file("CFGS/A.CFG").size(), 256u);
    EXPECT_FALSE(e->p->settings_modified);
    // A directory that is not there: the create fails with its message, the flag stays.
    e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'S', key::f8, 'n', 'o', 'n', 'e', key::enter, key::enter}), Ran::keys_ran_out);
    EXPECT_EQ(e->message(), boxed("No such file/directory.")) << e->screen();
    EXPECT_TRUE(e->p->settings_modified);
}

// Every field set through the screen, saved with F8, read back by the loader both programs use.
TEST(Settings, SavedFileReadsBackWithEveryField) {
    auto e = std::make_unique<ConfEnv>();
    const std::vector<int> k = {
        'V',     'E',        '+',        key::esc,         // EGA, snow check on
        'S',     'A',        'P',                          // sound off, auto hour off, single page
        'E',     '2',        key::esc,                     // LF
        'L',     '6',        '6',        key::enter,       // 66 lines
        'F',     'D',        'P',        key::esc,         // no date, no page number
        'C',     'C',        'C',        'C',        'C',  // Serial COM2
        'B',     'B',        'B',        'B',        'B',  // 9600 -> 1200
        'P',     'P',                                      // Even
        'S',     'D',        key::esc,                     // two stop bits, 7 data bits
        key::f8, key::enter, key::enter,
    };
    EXPECT_EQ(e->start(k), Ran::keys_ran_out);
    ConfigRecord want;
    want.palette = 3;
    want.snow_check_on = 1;
    want.sound_on = 0;
    want.auto_hour_on = 0;
    want.page_format = 16 | 2 | 4;
    want.line_end = 2;
    want.lines_per_page = 66;
    want.printer_choice = 0x21;
    want.baud_rate = 1200;
    want.parity = 24;
    want.stop_bits = 4;
    want.data_bits = 2;
    EXPECT_EQ(e->p->cfg, want);
    ConfigRecord main_side = config::main_program_defaults();
    ASSERT_TRUE(e->load("C:\\ZM.CFG", main_side));
    EXPECT_EQ(main_side, want);
    EXPECT_FALSE(e->p->settings_modified);
}

TEST(Settings, F7LoadsAVersionTwoFile) {
    auto e = std::make_unique<ConfEnv>();
    e->write_file("OLD.CFG", "any text at all\r\n3 1 1 0 1 66 15 0\r\n");
    EXPECT_EQ(e->start({key::f7, key::enter, key::enter}), Ran::keys_ran_out) << e->screen();
    EXPECT_EQ(e->p->config_path, "C:\\OLD.CFG");
    EXPECT_EQ(e->at(42, 15, 4), "EGA ");
    EXPECT_EQ(e->at(42, 20, 2), "66");
    EXPECT_EQ(e->at(42, 22, 14), "Parallel LPT2:");
    EXPECT_EQ(e->attr(26, 1), screen::colour_set_ega().selection);
    EXPECT_FALSE(e->p->settings_modified);
    EXPECT_EQ(e->row(25).substr(0, 14), " ENTER-change ");

    // A file neither reader takes: the settings stay.
    e = std::make_unique<ConfEnv>();
    e->write_file("BAD.CFG", "nothing\r\n1 2 3\r\n");
    EXPECT_EQ(e->start({'S', key::f7, 'N', key::enter, key::enter}), Ran::keys_ran_out);
    EXPECT_EQ(e->message(), boxed("Error loading CFG file.")) << e->screen();
    EXPECT_EQ(e->p->cfg.sound_on, 0);
    EXPECT_TRUE(e->p->settings_modified);

    // ESC in the picker: nothing loaded, rows 24 and 25 as they were.
    e = std::make_unique<ConfEnv>();
    e->write_file("OLD.CFG", "x\r\n1 1 1 0 0 60 15 3\r\n");
    EXPECT_EQ(e->start({key::f7, key::enter, key::esc}), Ran::keys_ran_out);
    EXPECT_EQ(e->row(24), std::string(80, ' '));
    EXPECT_EQ(e->attr(1, 24), 0x07);
    EXPECT_EQ(e->at(1, 25, 14), " ENTER-change ");
    EXPECT_EQ(e->p->config_path, "C:\\ZM.CFG");

    // With changes, F7 first asks to save; ESC gives up before the picker.
    e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'S', key::f7, key::esc}), Ran::keys_ran_out);
    EXPECT_EQ(e->at(33, 6, 6), "      ");
    EXPECT_EQ(e->row(25).substr(0, 14), " ENTER-change ");
}

TEST(Settings, F7LoadsTheFileTheMaskListed) {
    // C:\F.CFG and C:\SUB\F.CFG; the mask SUB\*.CFG lists SUB's file, and that one is loaded.
    auto env = std::make_unique<ConfEnv>();
    ConfEnv& e = *env;
    ::mkdir(e.host_path("SUB").c_str(), 0755);
    auto image = [](int lines) {
        ConfigRecord r;
        r.lines_per_page = static_cast<int16_t>(lines);
        const auto b = config::config_encode(r);
        return std::string(b.begin(), b.end());
    };
    e.write_file("F.CFG", image(42));
    e.write_file("SUB/F.CFG", image(66));
    std::vector<int> keys = {key::f7};
    for (char c : std::string("SUB\\*.CFG")) keys.push_back(c);
    keys.insert(keys.end(), {key::enter, key::enter});
    EXPECT_EQ(e.start(keys), Ran::keys_ran_out) << e.screen();
    EXPECT_EQ(e.p->config_path, "C:\\SUB\\F.CFG");
    EXPECT_EQ(e.p->cfg.lines_per_page, 66);
    EXPECT_EQ(e.at(42, 20, 2), "66");
    EXPECT_EQ(e.read_file("F.CFG"), image(42));
}

TEST(Settings, StartUpReadsTheFileAndChecksTheScreen) {
    auto e = std::make_unique<ConfEnv>();
    // A binary file is taken as it is.
    ConfigRecord r;
    r.palette = 2;
    r.lines_per_page = 42;
    e->write_config(r);
    EXPECT_EQ(e->start(), Ran::keys_ran_out);
    EXPECT_EQ(e->p->cfg, r);
    EXPECT_EQ(e->p->config_path, "C:\\ZM.CFG");
    EXPECT_EQ(e->attr(26, 1), screen::colour_set_cga().selection);

    // A file neither reader takes: two lines on standard output, a key, then the defaults.
    e = std::make_unique<ConfEnv>();
    e->write_file("ZM.CFG", std::string(255, '\0'));
    EXPECT_EQ(e->start({'x'}), Ran::keys_ran_out);
    EXPECT_EQ(e->h.out, "Error reading ZM.CFG configuration file.\nPress any key to continue...\n");
    EXPECT_EQ(e->p->cfg, config::config_program_defaults());
    EXPECT_EQ(e->at(42, 15, 4), "Mono");

    // The display mode is checked even with a palette from the file.
    for (int mode : {0, 1}) {
        e = std::make_unique<ConfEnv>();
        e->write_config(r);
        e->h.mode = mode;
        EXPECT_EQ(e->start(), Ran::returned);
        EXPECT_EQ(e->exit_code, 1);
        EXPECT_EQ(e->h.out, "80 column MDA/CGA/EGA/VGA required.\n\n");
        EXPECT_FALSE(e->h.screen_up);
    }
    // Mode 7 is fine and keeps the file's palette.
    e = std::make_unique<ConfEnv>();
    e->write_config(r);
    e->h.mode = 7;
    EXPECT_EQ(e->start(), Ran::keys_ran_out);
    EXPECT_EQ(e->p->cfg.palette, 2);
}

TEST(Settings, BreakClearsTheScreenAndEnds) {
    auto e = std::make_unique<ConfEnv>();
    ASSERT_EQ(e->start({'S'}), Ran::keys_ran_out);
    try {
        confprog::break_handler(*e->p);
        FAIL() << "the break handler returned";
    } catch (const host::ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
    }
    for (uint16_t c : e->h.display.cells()) ASSERT_EQ(c, 0x0720);
    EXPECT_FALSE(e->file_there("ZM.CFG"));
    EXPECT_EQ(e->h.break_action(), host::BreakAction::Abort);
}

TEST(Settings, MessageBoxBeepsBySoundSetting) {
    auto e = std::make_unique<ConfEnv>();
    EXPECT_EQ(e->start({'L', '0', key::enter}), Ran::keys_ran_out);
    EXPECT_EQ(e->h.tones, (std::vector<host::Tone>{{1000, 300}}));
    e = std::make_unique<ConfEnv>();
    e->h.tones.clear();
    EXPECT_EQ(e->start({'S', 'L', '0', key::enter}), Ran::keys_ran_out);
    EXPECT_TRUE(e->h.tones.empty());
}

}  // namespace
}  // namespace zmtest
