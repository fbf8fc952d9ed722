// The palette preview, the snow test, the printer set-up box and the test pages.
#include <cstdio>
#include <cstring>

#include "support/confprog_env.h"

namespace zmtest {
namespace {

using config::ConfigRecord;

std::string scene_row(int n) {
    char b[100];
    std::snprintf(b, sizeof b, "%3d %02d:%02d:%02d:%02d   Sample scene description #%d.", n, n, n, n, n, n);
    std::string s = b;
    return s + std::string(80 - s.size(), ' ');
}

TEST(Preview, TheMockMainScreen) {
    ConfEnv e;
    ASSERT_EQ(e.start({'V'}), Ran::keys_ran_out);
    // Row 24, the status line, in the marked colour.
    EXPECT_EQ(e.at(1, 24, 12), "Total: 500  ");
    EXPECT_EQ(e.at(16, 24, 12), "Auto Hr: ON ");
    EXPECT_EQ(e.at(33, 24, 12), "IN-OUT      ");
    EXPECT_EQ(e.at(50, 24, 6), "Trim +");
    EXPECT_EQ(e.at(61, 24, 15), "Log: NOFILE.LOG");
    EXPECT_EQ(e.attr(80, 24), 0x0F);
    // The menu bar with its hot letters, the File title marked, the File menu open with its bar
    // on Load.
    EXPECT_EQ(e.at(1, 1, 37), "  File   Editor   Search   Utilities ");
    EXPECT_EQ(e.attr(10, 1), 0x0F);  // E, hot
    EXPECT_EQ(e.attr(11, 1), 0x07);
    EXPECT_EQ(e.attr(3, 1), 0x70);  // the File title
    EXPECT_EQ(e.at(3, 2, 16), "┌──────────────┐");
    EXPECT_EQ(e.at(5, 4, 4), "Load");
    EXPECT_EQ(e.attr(4, 4), 0x70);
    EXPECT_EQ(e.attr(4, 3), 0x07);
    // Scenes 8 to 11 below the menus; the Video menu over the middle.
    EXPECT_EQ(e.row(16), scene_row(8));
    EXPECT_EQ(e.row(22), scene_row(11));
    EXPECT_EQ(e.at(1, 23, 33), "    11:11:11:11   -11:11:11:11-  ");
    EXPECT_EQ(e.at(35, 8, 4), "Mono");
    EXPECT_EQ(e.at(35, 14, 6), "ESCape");
    EXPECT_EQ(e.at(1, 25, 9), " Append  ");
}

TEST(Preview, SampleSceneFive) {
    ConfEnv e;
    ASSERT_EQ(e.start(), Ran::keys_ran_out);
    confprog::sample_scene_draw(*e.p, 5, 5);
    EXPECT_EQ(e.row(10), "  5 05:05:05:05   Sample scene description #5." + std::string(34, ' '));
    EXPECT_EQ(e.row(11), "    05:05:05:05   -05:05:05:05-" + std::string(49, ' '));
    EXPECT_EQ(e.attr(80, 10), 0x07);
}

TEST(SnowTest, SceneNumbersRunOnAndStartAgainAfter99) {
    struct Case {
        int steps, bottom, above;
    };
    for (const Case c : {Case{1, 12, 11}, Case{88, 99, 98}, Case{89, 1, 99}, Case{90, 2, 1}}) {
        ConfEnv e;
        ASSERT_EQ(e.start(), Ran::keys_ran_out);
        confprog::palette_preview_draw(*e.p);
        e.h.push_keys({'q'});
        e.h.quiet_polls = c.steps;
        confprog::snow_test_run(*e.p);
        EXPECT_EQ(e.row(22), scene_row(c.bottom)) << c.steps;
        EXPECT_EQ(e.row(20), scene_row(c.above)) << c.steps;
        // The key that stopped the test is still there.
        EXPECT_EQ(e.h.key_read(), 'q');
    }
}

TEST(SnowTest, TheStoppingKeyGoesToTheVideoMenu) {
    ConfEnv e;
    e.h.quiet_polls = 5;
    // S runs the test; ENTER stops it and runs it again (the bar is on Snow Test); ESC stops it
    // and then leaves the Video menu.
    ASSERT_EQ(e.start({'V', 'S', key::enter, key::esc}), Ran::keys_ran_out);
    EXPECT_EQ(e.at(42, 15, 4), "Mono");
    EXPECT_EQ(e.at(26, 1, 28), "  Zemra 3.01 CONFIGURATION  ");
    EXPECT_FALSE(e.p->settings_modified);
    // While the test runs: its prompt, blinking, and the Video menu closed (scenes scroll where
    // it was).
    ConfEnv f;
    ASSERT_EQ(f.start({'V', 'S'}), Ran::keys_ran_out);
    EXPECT_EQ(f.p->video_menu.current, 6);
    EXPECT_EQ(f.at(1, 25, 57), "                      Press any key to stop Snow Test....");
    EXPECT_EQ(f.attr(23, 25), 0x8F);
    EXPECT_EQ(f.at(19, 8, 25), "Sample scene description ");
}

// --- the printer set-up box ----------------------------------------------------------------------

std::vector<int> repeat(int k, int n) { return std::vector<int>(static_cast<size_t>(n), k); }

TEST(PrinterSetup, TheBox) {
    ConfEnv e;
    ASSERT_EQ(e.start({'C'}), Ran::keys_ran_out);
    EXPECT_EQ(e.at(25, 4, 41), "╔═══════════════════════════════════════╗");
    EXPECT_EQ(e.at(35, 5, 21), "Printer Configuration");
    const char* labels[] = {
        "Chosen printer:", "Baud rate:", "Parity:", "Stop bits:", "Data size:", "Test printer", "ESCape"};
    const char* names[] = {"Parallel LPT1:", "9600", "None ", "One bit ", "8 bits"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(e.at(27, 6 + i, static_cast<int>(std::strlen(labels[i]))), labels[i]);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(e.at(45, 6 + i, static_cast<int>(std::strlen(names[i]))), names[i]);
    EXPECT_EQ(e.at(1, 25, 37), "  ↑↓   ENTER change      ESC escape  ");
    EXPECT_EQ(e.attr(27, 6), 0x70);  // the bar on Chosen printer

    // ESC clears the box and leaves the settings as they were.
    ConfEnv f;
    ASSERT_EQ(f.start({'C', key::esc}), Ran::keys_ran_out);
    EXPECT_EQ(f.at(25, 4, 41), std::string(41, ' '));
    EXPECT_EQ(f.attr(25, 4), 0x07);
    EXPECT_FALSE(f.p->settings_modified);
    EXPECT_EQ(f.at(1, 25, 14), " ENTER-change ");
}

TEST(PrinterSetup, EveryTableCycles) {
    struct Case {
        int key, presses, row;
        const char* name;
    };
    const Case cases[] = {
        {'C', 1, 6, "Parallel LPT2:"}, {'C', 3, 6, "Serial COM1   "}, {'C', 5, 6, "DOS default   "},
        {'C', 6, 6, "Parallel LPT1:"}, {'B', 1, 7, "110 "},           {'B', 8, 7, "9600"},
        {'P', 2, 8, "Even "},          {'P', 4, 8, "Zero "},          {'P', 5, 8, "None "},
        {'S', 1, 9, "Two bits"},       {'S', 2, 9, "One bit "},       {'D', 1, 10, "7 bits"},
        {'D', 2, 10, "8 bits"},
    };
    for (const auto& c : cases) {
        ConfEnv e;
        std::vector<int> k = {'C'};
        for (int i = 0; i < c.presses; ++i) k.push_back(c.key);
        ASSERT_EQ(e.start(k), Ran::keys_ran_out);
        EXPECT_EQ(e.at(45, c.row, static_cast<int>(std::strlen(c.name))), c.name) << char(c.key) << c.presses;
        EXPECT_TRUE(e.p->settings_modified);
        // The settings change only when the box is left.
        EXPECT_EQ(e.p->cfg, config::config_program_defaults());
    }

    // Leaving stores the positions; the settings screen shows the printer.
    ConfEnv e;
    ASSERT_EQ(e.start({'C', 'C', 'C', 'C', 'B', 'e'}), Ran::keys_ran_out);
    EXPECT_EQ(e.p->cfg.printer_choice, 0x20);
    EXPECT_EQ(e.p->cfg.baud_rate, 110);
    EXPECT_EQ(e.at(42, 22, 14), "Serial COM1   ");
    EXPECT_EQ(e.at(1, 25, 14), " ENTER-change ");
}

TEST(PrinterSetup, AValueInNoTable) {
    ConfigRecord r;
    r.printer_choice = 0x22;  // COM3: the driver knows it, the table does not
    ConfEnv e;
    e.write_config(r);
    // "Internal error 12." at start.
    ASSERT_EQ(e.start(), Ran::keys_ran_out);
    EXPECT_EQ(e.message(), boxed("Internal error 12."));
    ConfEnv f;
    f.write_config(r);
    ASSERT_EQ(f.start({' '}), Ran::keys_ran_out);
    EXPECT_EQ(f.at(42, 22, 14), "?             ");
    // Again when the box opens; leaving it unchanged keeps the stored value.
    ConfEnv g;
    g.write_config(r);
    ASSERT_EQ(g.start({' ', 'C'}), Ran::keys_ran_out);
    EXPECT_EQ(g.message(), boxed("Internal error 12."));
    ConfEnv k;
    k.write_config(r);
    ASSERT_EQ(k.start({' ', 'C', ' ', key::esc}), Ran::keys_ran_out);
    EXPECT_EQ(k.p->cfg.printer_choice, 0x22);
    // A press picks the table's first entry.
    ConfEnv m;
    m.write_config(r);
    ASSERT_EQ(m.start({' ', 'C', ' ', 'C', key::esc}), Ran::keys_ran_out);
    EXPECT_EQ(m.p->cfg.printer_choice, 0);
}

TEST(PrinterSetup, TestPrinterPrintsTheChoiceBeforeItIsSaved) {
    ConfEnv e;
    std::vector<int> k = {'C', 'C', 'C', 'C'};    // Serial COM1
    for (int x : repeat('B', 6)) k.push_back(x);  // 9600 -> 2400
    k.push_back('T');
    ASSERT_EQ(e.start(k), Ran::keys_ran_out);
    EXPECT_EQ(e.printed("com1"),
              "Zemra Printer Configuration:\r\n\r\nSerial COM1   \r\n2400\r\nNone \r\nOne bit \r\n8 bits\f\r\n");
    EXPECT_EQ(e.p->cfg.printer_choice, 0x20);
    EXPECT_EQ(e.p->cfg.baud_rate, 2400);
    EXPECT_EQ(e.p->printer.serial_divisor(), 115200 / 2400);
    EXPECT_FALSE(e.file_there("ZM.CFG"));
    EXPECT_EQ(e.at(1, 25, 14), "  ↑↓   ENTER c");
}

// --- the End-of-line test page -------------------------------------------------------------------

std::string block(const char* name, const char* end) {
    std::string b;
    for (int i = 0; i < 4; ++i) b += std::string("Zemra printer test using ") + name + end;
    return b + end;
}

TEST(TestPage, EveryLineEndInTurnThenAFormFeed) {
    ConfEnv e;
    ASSERT_EQ(e.start({'E', 'P', 'Y'}), Ran::keys_ran_out);
    EXPECT_EQ(e.printed("lpt1"), block("CR", "\r") + block("LF", "\n") + block("CR/LF", "\r\n") + "\f\r\n");
    EXPECT_EQ(e.p->cfg.line_end, 3);
    EXPECT_EQ(e.at(1, 25, 33), " ↑↓ and ENTER, or First Letter...");

    // The form feed goes with the configured line end, which is kept.
    ConfEnv f;
    ASSERT_EQ(f.start({'E', '2', 'P', 'Y'}), Ran::keys_ran_out);
    EXPECT_EQ(f.printed("lpt1"), block("CR", "\r") + block("LF", "\n") + block("CR/LF", "\r\n") + "\f\n");
    EXPECT_EQ(f.p->cfg.line_end, 2);

    // No to "Print test page?" prints nothing.
    ConfEnv g;
    ASSERT_EQ(g.start({'E', 'P'}), Ran::keys_ran_out);
    EXPECT_EQ(g.question(), "Print test page?              ");
    ConfEnv n;
    ASSERT_EQ(n.start({'E', 'P', 'N'}), Ran::keys_ran_out);
    EXPECT_FALSE(n.file_there("lpt1.out"));
}

// A printer that refuses one byte, the one after the first `ok` bytes, and takes all others.
class FailingPort : public host::PrinterPort {
public:
    explicit FailingPort(size_t ok) : left_(ok) {}
    std::string got;
    uint8_t initialise() override { return host::printer_selected | host::printer_not_busy; }
    uint8_t write(std::string_view bytes, size_t& sent) override {
        sent = 0;
        for (char c : bytes) {
            if (left_ == 0 && !failed_) {
                failed_ = true;
                return host::printer_timeout;
            }
            got.push_back(c);
            if (left_ > 0) --left_;
            ++sent;
        }
        return host::printer_selected | host::printer_not_busy;
    }
    uint8_t status() override { return host::printer_selected | host::printer_not_busy; }
    bool end_printout() override { return true; }

private:
    size_t left_;
    bool failed_ = false;
};

TEST(TestPage, AFailedLineEndsThePageAndRestoresTheLineEnd) {
    // The printer fails on a line of the CR block, or on the LF block's blank line, and the user
    // gives up (N to "Print error. Try again?"): nothing more is printed, not even the next
    // block, and the line end is back to CR/LF.
    for (size_t ok : {size_t{10}, block("CR", "\r").size() + block("LF", "\n").size() - 1}) {
        ConfEnv e;
        auto port = std::make_unique<FailingPort>(ok);
        FailingPort* fp = port.get();
        e.h.printers.set_port("lpt1", std::move(port));
        ASSERT_EQ(e.start({'E', 'P', 'Y', 'N'}), Ran::keys_ran_out);
        EXPECT_EQ(fp->got, (block("CR", "\r") + block("LF", "\n")).substr(0, ok));
        EXPECT_EQ(e.p->cfg.line_end, 3);
        EXPECT_EQ(e.p->printer_settings.line_end, 3);
    }
}

}  // namespace
}  // namespace zmtest
