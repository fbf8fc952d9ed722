// The printer driver: line ends, the three paths, the retry questions and the messages, printing
// to file targets, a scripted printer and a pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "print/driver.h"
#include "screen/dialogs.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"

namespace zmtest {
namespace {

namespace fs = std::filesystem;
using host::PrinterKind;
using print::LineEndSet;
using zmtest::file_bytes;
using zmtest::TempDir;

// --- apply_line_end ----------------------------------------------------------------------------

TEST(ApplyLineEnd, EveryRule) {
    struct Case {
        std::string text;
        LineEndSet set;
        std::string want;
    };
    // The set is a sum: 1 adds CR, 2 adds LF and 4 adds byte 26, in that order. First the run of
    // CR and LF at the end of the text is dropped. For "a\r\x1a\r\n" with set 1, the scan removes
    // LF, CR and the 26, stops there, and appends CR to the remaining "a\r".
    const Case cases[] = {
        {"abc", 3, "abc\r\n"},
        {"abc\r\n\r\n", 3, "abc\r\n"},
        {"abc\n\r", 2, "abc\n"},
        {"abc", 1, "abc\r"},
        {"abc\r\n", 0, "abc"},  // set 0: the lines run together
        {"abc", 4, "abc\x1a"},
        {"abc", 5, "abc\r\x1a"},
        {"abc", 6, "abc\n\x1a"},
        {"abc", 7, "abc\r\n\x1a"},
        {"\f", 3, "\f\r\n"},          // a form feed line
        {"", 3, "\r\n"},              // a blank line
        {"\r\n\r", 2, "\n"},          // only CR and LF: empty
        {"ab\x1a\r\n", 3, "ab\r\n"},  // 26 in the run is removed and ends the scan
        {"a\r\x1a\r\n", 1, "a\r\r"},  // what is before the 26 stays
        {"a\x1a\x1a", 1, "a\x1a\r"},  // only one 26 goes
        {"a\x1a"
         "b",
         1,
         "a\x1a"
         "b\r"},                    // a 26 not at the end is text
        {" x \t", 3, " x \t\r\n"},  // blanks are text
        {"abc\r\n", 8, "abc\r\n"},  // above 7: unchanged
        {"\r\n\x1a", 200, "\r\n\x1a"},
        {std::string("ab\0\r\n", 5), 3, "ab\r\n"},  // the text ends at a zero byte
    };
    for (const auto& c : cases) EXPECT_EQ(print::apply_line_end(c.text, c.set), c.want) << c.text << " set " << c.set;
}

// --- printing through the host's printers ------------------------------------------------------

// A printer that takes bytes until one of the listed attempts (counted over every byte it is
// offered, from 0) fails.
class ScriptedPort : public host::PrinterPort {
public:
    // The status given while all is well, both on initialising and after a complete write.
    uint8_t init_status = host::printer_selected | host::printer_not_busy;
    uint8_t fail_status = host::printer_io_error | host::printer_timeout;
    // Numbers refer to attempts, not characters: a retried character uses up a new number. With 2
    // and 3 listed, the third character fails and its first retry fails too.
    std::set<int> failing;
    std::string taken;
    int attempts = 0;
    int inits = 0;
    int ends = 0;
    // Each framing the driver asked for, in order, so a test can look at the first and the last.
    std::vector<host::SerialLine> lines;
    std::string problem_text;

    std::string problem() const override { return problem_text; }
    uint8_t initialise() override {
        ++inits;
        return init_status;
    }
    bool set_line(const host::SerialLine& l) override {
        lines.push_back(l);
        return true;
    }
    // Stops at the first failing attempt and reports through sent how many bytes went before it,
    // which tells the caller which character to offer again. A failed attempt is counted but its
    // byte is not stored.
    uint8_t write(std::string_view bytes, size_t& sent) override {
        sent = 0;
        for (char c : bytes) {
            if (failing.count(attempts++)) return fail_status;
            taken.push_back(c);
            ++sent;
        }
        return init_status;
    }
    uint8_t status() override { return init_status; }
    bool end_printout() override {
        ++ends;
        return true;
    }
};

// Joins the printer to the simulated screen and host of the base fixture. settings is declared
// before printer because the printer is built from it, and the tests change it between printouts.
class PrintTest : public ScreenTest {
protected:
    print::PrinterSettings settings;
    print::Printer printer{s, settings};
    TempDir dir;

    // Points a printer name at a file in the temporary directory. Setting the target does not yet
    // require the file to exist.
    fs::path to_file(std::string_view name) {
        const fs::path p = dir / (std::string(name) + ".prn");
        h.printers.set_target(name, {PrinterKind::file, p.string()});
        return p;
    }
    ScriptedPort* scripted(std::string_view name) {
        auto port = std::make_unique<ScriptedPort>();
        // The host takes ownership, so the plain pointer is for looking only and is good as long
        // as the host keeps this port.
        ScriptedPort* raw = port.get();
        h.printers.set_port(name, std::move(port));
        return raw;
    }
    // Stops at the first refused line but still ends the printout, so the next one starts afresh.
    // A printout that could not begin is not ended. The result tells whether all lines were taken.
    bool print_lines(print::PrinterChoice choice, const std::vector<std::string>& lines) {
        if (!printer.print_begin(choice)) return false;
        bool ok = true;
        for (const auto& l : lines)
            if (!(ok = printer.print_line(l))) break;
        printer.print_end();
        return ok;
    }
    // Row 21 from column x: the text of a question (18) or message box (21).
    std::string box_text(int x, const std::string& text) const {
        return bytes_at(h.display, x, 21, static_cast<int>(text.size()));
    }
};

TEST_F(PrintTest, LineEndsReachTheParallelAndDosPrintersByteForByte) {
    // The lines cover plain text, an existing line end, a form feed, a blank line and high
    // characters followed by byte 26.
    const std::vector<std::string> lines = {"abc", "x\r\n", "\f", "", "\xb0\xdb\x1a"};
    struct Case {
        LineEndSet set;
        std::string end;  // empty with above 7: lines as they are
    };
    const Case cases[] = {{0, ""},       {1, "\r"},     {2, "\n"},       {3, "\r\n"}, {4, "\x1a"},
                          {5, "\r\x1a"}, {6, "\n\x1a"}, {7, "\r\n\x1a"}, {8, ""},     {255, ""}};
    for (const auto& c : cases) {
        settings.line_end = c.set;
        std::string want;
        // Above 7 a line goes out as it is. Otherwise the two lines with an ending lose it first:
        // with set 1, "x\r\n" becomes "x\r", and the 26 gives way to CR.
        for (const auto& l : lines)
            want += c.set > 7 ? l : (l == "x\r\n" ? "x" : l == "\xb0\xdb\x1a" ? "\xb0\xdb" : l) + c.end;
        for (const auto& [name, choice] :
             {std::pair{"lpt1", print::printer_lpt1}, std::pair{"lpt3", print::printer_lpt3},
              std::pair{"prn", print::printer_dos}}) {
            const fs::path out = to_file(name);
            ASSERT_TRUE(print_lines(choice, lines)) << name;
            EXPECT_EQ(file_bytes(out), want) << name << " set " << c.set;
            // File targets collect printouts one after another, so the file is removed before the
            // next set of line ends.
            fs::remove(out);
        }
    }
    // A message box would sound a tone, so an empty list shows that no box appeared.
    EXPECT_TRUE(h.tones.empty()) << "no message box";
}

TEST_F(PrintTest, LineFeedOffLeavesOnlyTheCarriageReturn) {
    // The results match taking 2 out of the set: 3 becomes 1, 2 becomes 0 and 7 becomes 5. For 10
    // the value stays above 7 either way, so the line keeps its own LF.
    const std::pair<LineEndSet, std::string> cases[] = {{3, "a\r"}, {2, "a"}, {7, "a\r\x1a"}, {10, "a\n"}};
    for (const auto& [set, want] : cases) {
        // Set again for each case, because line_feed_off changes the settings themselves.
        settings.line_end = set;
        print::line_feed_off(settings);
        const fs::path out = to_file("lpt1");
        ASSERT_TRUE(print_lines(print::printer_lpt1, {"a\n"}));
        EXPECT_EQ(file_bytes(out), want) << set;
        fs::remove(out);
    }
}

TEST_F(PrintTest, PrintingTwiceGivesTheSameBytesAndLeavesTheTextAlone) {
    const std::string form_feed = "\f";
    const char* const constant = "line\r\n";
    std::string heading = "head\r\n";
    const fs::path a = to_file("lpt2");
    const fs::path b = to_file("prn");
    // lpt2 is used twice with the DOS printer in between, so its file must hold the page twice and
    // the other once. Any change to the caller's strings would show in the second printout.
    for (print::PrinterChoice choice : {print::printer_lpt2, print::printer_dos, print::printer_lpt2}) {
        ASSERT_TRUE(printer.print_begin(choice));
        EXPECT_EQ(printer.choice(), choice);
        ASSERT_TRUE(printer.print_line(heading));
        ASSERT_TRUE(printer.print_line(constant));
        ASSERT_TRUE(printer.print_line(form_feed));
        printer.print_end();
    }
    EXPECT_EQ(heading, "head\r\n");
    EXPECT_EQ(form_feed, "\f");
    EXPECT_STREQ(constant, "line\r\n");
    // The form feed gets a line end like any other line; the two lines that bring their own do not
    // get a second.
    const std::string once = "head\r\nline\r\n\f\r\n";
    EXPECT_EQ(file_bytes(a), once + once);
    EXPECT_EQ(file_bytes(b), once);
}

TEST_F(PrintTest, PrintoutReachesThePrinterAtItsEndAndAtTheNextBegin) {
    ScriptedPort* lpt = scripted("lpt1");
    ScriptedPort* prn = scripted("prn");
    ASSERT_TRUE(printer.print_begin(print::printer_lpt1));
    ASSERT_TRUE(printer.print_line("a"));
    // Taking a line does not end the printout; the port hears of the end only through print_end or
    // the next print_begin.
    EXPECT_EQ(lpt->ends, 0);
    ASSERT_TRUE(printer.print_begin(print::printer_dos));  // the first printout is ended here
    EXPECT_EQ(lpt->ends, 1);
    EXPECT_EQ(prn->inits, 1);
    EXPECT_TRUE(printer.print_end());
    EXPECT_EQ(prn->ends, 1);
    EXPECT_TRUE(printer.print_end());  // nothing open: nothing to end
    EXPECT_EQ(prn->ends, 1);
}

// --- retry questions ---------------------------------------------------------------------------

struct RetryCase {
    // One printout of "abcd" with scripted failures. keys_left proves how many questions were
    // asked, since an answer that was not needed stays in the queue.
    const char* what;
    print::PrinterChoice choice;
    std::set<int> failing;  // attempts that fail
    std::vector<int> keys;  // answers, typed as the questions come
    bool ok;
    std::string taken;
    size_t keys_left;  // answers not asked for
};

TEST_F(PrintTest, RetryQuestionsAskOnceAndRetryTheSameCharacter) {
    // With no line end added, the four letters are the only bytes sent, so attempt numbers map
    // directly to letters and retries.
    settings.line_end = 0;
    // A question is asked once per failing character. With attempts 1 and 4 failing, a passes at
    // 0, b fails at 1 and passes at 2, c passes at 3, d fails at 4 and passes at 5. With 2 and 3
    // failing, c fails again on its retry, so the line is given up without using the second key.
    const RetryCase cases[] = {
        {"yes then taken", print::printer_lpt1, {2}, {'Y'}, true, "abcd", 0},
        {"enter is yes", print::printer_lpt1, {2}, {k::enter}, true, "abcd", 0},
        {"no", print::printer_lpt1, {2}, {'N'}, false, "ab", 0},
        {"esc", print::printer_lpt1, {2}, {k::esc}, false, "ab", 0},
        {"yes, still off", print::printer_lpt1, {2, 3}, {'Y', 'Y'}, false, "ab", 1},
        {"asked again for a later char", print::printer_lpt1, {1, 4}, {'y', 'y'}, true, "abcd", 0},
        {"serial yes", print::printer_com1, {0}, {'Y'}, true, "abcd", 0},
        {"serial no", print::printer_com1, {3}, {'N'}, false, "abc", 0},
        {"serial yes, still not ready", print::printer_com1, {1, 2}, {'Y', 'Y'}, false, "a", 1},
        {"com4 asks too", print::printer_com4, {1}, {'Y'}, true, "abcd", 0},
    };
    for (const auto& c : cases) {
        // The two low bits of the choice give the port number from 0, and the serial bit tells com
        // from lpt.
        const std::string name =
            (c.choice & print::printer_serial_bit) ? "com" + std::to_string((c.choice & 3) + 1) : "lpt1";
        // A fresh port for each case starts the attempt count at 0 again.
        ScriptedPort* port = scripted(name);
        port->failing = c.failing;
        h.push_keys_paced(c.keys);
        ASSERT_TRUE(printer.print_begin(c.choice)) << c.what;
        EXPECT_EQ(printer.print_line("abcd"), c.ok) << c.what;
        EXPECT_EQ(port->taken, c.taken) << c.what;
        size_t left = 0;
        // Reads off the remaining keys and counts them. Paced keys may not be waiting yet, so
        // reading goes on until as many as were typed have been tried or the script reports its
        // end. Leftover keys would otherwise answer the next case's question.
        while (h.key_waiting() || left < c.keys.size()) {
            try {
                h.key_read();
            } catch (const host::ScriptEnd&) {
                break;
            }
            ++left;
        }
        EXPECT_EQ(left, c.keys_left) << c.what;
        printer.print_end();
        if (c.choice & print::printer_serial_bit) {
            // The serial path also keeps a status, which must be ok exactly when the line was
            // taken, retried or not.
            EXPECT_EQ(printer.serial_status() == print::serial_ok, c.ok) << c.what;
        }
    }
}

TEST_F(PrintTest, TheQuestionsShowTheirTexts) {
    const std::pair<print::PrinterChoice, const char*> cases[] = {
        {print::printer_lpt2, "Print error. Try again?"},
        {print::printer_com2, "Can't print to serial. Try again?"},
    };
    for (const auto& [choice, text] : cases) {
        ScriptedPort* port = scripted(choice == print::printer_lpt2 ? "lpt2" : "com2");
        // The first character fails, and as no key is supplied the question stays on the screen to
        // be read.
        port->failing = {0};
        ASSERT_TRUE(printer.print_begin(choice));
        EXPECT_EQ(run_keys([&] { printer.print_line("x"); }), Ran::keys_ran_out) << text;
        EXPECT_EQ(box_text(18, text), text) << screen_text(h.display);
        // The line was cut short while waiting for an answer, so the printout is still open and is
        // ended here.
        printer.print_end();
    }
}

TEST_F(PrintTest, PrintersThatCannotBePreparedShowTheirMessage) {
    // Each failure has another cause: a file in a directory that does not exist, a printer out of
    // paper, a missing serial device and two port numbers out of range. The user sees one message
    // for parallel and one for serial printers.
    h.printers.set_target("lpt1", {PrinterKind::file, (dir / "no" / "dir.prn").string()});
    ScriptedPort* lpt2 = scripted("lpt2");
    lpt2->init_status = host::printer_selected | host::printer_out_of_paper;
    h.printers.set_target("com1", {PrinterKind::serial, (dir / "none").string()});
    const std::pair<print::PrinterChoice, const char*> cases[] = {
        {print::printer_lpt1, "Can't initialize parallel printer."},
        {print::printer_lpt2, "Can't initialize parallel printer."},
        {3, "Can't initialize parallel printer."},  // no fourth parallel printer
        {print::printer_com1, "Can't initialize serial printer."},
        {0x24, "Can't initialize serial printer."},  // port number 4
    };
    for (const auto& [choice, text] : cases) {
        // The first call runs out of keys with the box still shown. choice is captured by a copy
        // of its own because C++17 does not let a lambda capture a structured binding directly.
        EXPECT_EQ(run_keys([&, choice = choice] { printer.print_begin(choice); }), Ran::keys_ran_out) << text;
        EXPECT_EQ(box_text(21, text), text) << screen_text(h.display);
        // The space closes the box, after which print_begin reports the failure to its caller.
        h.push_keys({' '});
        EXPECT_FALSE(printer.print_begin(choice)) << text;
    }
    // Holds the result of the last case, port number 4.
    EXPECT_EQ(printer.serial_status(), print::serial_bad_port);
    // Busy, acknowledge and selected do not count.
    lpt2->init_status = host::printer_acknowledge;
    EXPECT_TRUE(printer.print_begin(print::printer_lpt2));
}

TEST_F(PrintTest, APortThatCanNotWorkSaysWhyOnThePromptRow) {
    ScriptedPort* lpt2 = scripted("lpt2");
    // The status bits say that initialising failed; the problem text is a separate channel for the
    // reason, shown in row 25 behind the printer's name.
    lpt2->init_status = host::printer_timeout | host::printer_io_error;
    lpt2->problem_text = "libcups.so.2: cannot open shared object file";
    EXPECT_EQ(run_keys([&] { printer.print_begin(print::printer_lpt2); }), Ran::keys_ran_out);
    EXPECT_EQ(box_text(21, "Can't initialize parallel printer."), "Can't initialize parallel printer.");
    const std::string line = "Printer lpt2: libcups.so.2: cannot open shared object file";
    EXPECT_EQ(bytes_at(h.display, 1, 25, static_cast<int>(line.size())), line) << screen_text(h.display);

    // A port that only failed says nothing more.
    lpt2->problem_text.clear();
    // Clears the prompt row first, since the earlier reason would otherwise still stand there and
    // hide whether a new one was written.
    screen::prompt_show_text(s, "");
    EXPECT_EQ(run_keys([&] { printer.print_begin(print::printer_lpt2); }), Ran::keys_ran_out);
    EXPECT_EQ(bytes_at(h.display, 1, 25, 8), std::string(8, ' '));
}

TEST_F(PrintTest, DosPrinterFailureEndsTheLineWithoutAQuestion) {
    // /dev/full can be opened, but writing to it fails with no space left. So the printout begins
    // and the failure comes with the first line.
    h.printers.set_target("prn", {PrinterKind::file, "/dev/full"});
    // This key would answer a retry question; it must still be waiting at the end, which proves
    // that none was asked.
    h.push_keys({'Y'});
    ASSERT_TRUE(printer.print_begin(print::printer_dos));
    // The screen must be the same before and after, while the text of the failure is kept in
    // question_text without being shown.
    const Cells before = cells();
    EXPECT_FALSE(printer.print_line("abc"));
    EXPECT_EQ(cells(), before);
    EXPECT_TRUE(h.key_waiting()) << "nothing was asked";
    EXPECT_STREQ(s.question_text, "Printer not ready...");

    // A print queue that is not there: the DOS printer still starts, its lines fail.
    h.printers.set_target("prn", {PrinterKind::file, (dir / "no" / "x").string()});
    EXPECT_TRUE(printer.print_begin(print::printer_dos));
    EXPECT_FALSE(printer.print_line("abc"));
    EXPECT_TRUE(h.key_waiting());
}

// --- the serial path ---------------------------------------------------------------------------

TEST_F(PrintTest, SerialStatusBeforeAnyPortWasOpened) {
    // Sending or setting the baud rate without an open port leaves a status of its own for each,
    // so the two can be told apart. Ports outside 0 to 3 are refused and leave the port closed.
    printer.serial_send_text("abc");
    EXPECT_EQ(printer.serial_status(), print::serial_not_opened);
    printer.serial_set_baud(9600);
    EXPECT_EQ(printer.serial_status(), print::serial_baud_not_opened);
    printer.serial_open(4, 3, 9600);
    EXPECT_EQ(printer.serial_status(), print::serial_bad_port);
    EXPECT_FALSE(printer.serial_opened());
    printer.serial_open(-1, 3, 9600);
    EXPECT_FALSE(printer.serial_opened());
}

TEST_F(PrintTest, SerialOpenProgramsRegistersDivisorAndLine) {
    struct Case {
        int port;
        uint16_t baud;
        uint16_t base;
        uint16_t divisor;
        unsigned host_baud;
    };
    // The divisor is 115200 over the baud rate, rounded down: 9600 gives 12 and 110 gives 1047. A
    // rate of 1 would need 115200, too large for 16 bits, so 0 and 1 both end at 57600, which the
    // host sees as 115200 / 57600 = 2 baud.
    const Case cases[] = {
        {0, 9600, 0x3F8, 12, 9600}, {1, 110, 0x2F8, 1047, 110}, {2, 2400, 0x3E8, 48, 2400},
        {3, 0, 0x2E8, 57600, 2},    {0, 1, 0x3F8, 57600, 2},    {1, 300, 0x2F8, 384, 300},
    };
    for (const auto& c : cases) {
        ScriptedPort* port = scripted("com" + std::to_string(c.port + 1));
        // The line settings are passed as one sum and must reach the port unchanged, as checked
        // below.
        printer.serial_open(c.port, 24 | 4 | 2, c.baud);
        EXPECT_EQ(printer.serial_status(), print::serial_ok);
        EXPECT_TRUE(printer.serial_opened());
        const auto& r = printer.serial_registers();
        // The registers lie at fixed distances from the port's base address, so one base value per
        // port is enough to check them.
        EXPECT_EQ(r.data, c.base);
        EXPECT_EQ(r.interrupt_enable, c.base + 1);
        EXPECT_EQ(r.line_control, c.base + 3);
        EXPECT_EQ(r.modem_control, c.base + 4);
        EXPECT_EQ(r.line_status, c.base + 5);
        EXPECT_EQ(printer.serial_divisor(), c.divisor);
        EXPECT_EQ(port->inits, 1);
        // Stops here when no framing was sent, because front and back need a non-empty vector.
        ASSERT_FALSE(port->lines.empty());
        EXPECT_EQ(port->lines.back().baud, c.host_baud);
        EXPECT_EQ(port->lines.back().line_control, 24 | 4 | 2);
        // The port was told its framing before it was opened.
        EXPECT_EQ(port->lines.front().baud, c.host_baud);
    }
}

TEST_F(PrintTest, SerialPrintoutSetsTheTerminalAndSendsTheBytes) {
    // A pseudo-terminal stands in for the serial device: the driver opens the terminal side by
    // name, and the test reads what arrives on the master side.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    // The test keeps the terminal side open itself, so the settings can be read back after the
    // driver is done and the master is not hung up before it has been read.
    const int slave = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    h.printers.set_target("com1", {PrinterKind::serial, terminal});

    // Values other than the usual ones show that the settings, not defaults, reach the terminal.
    settings.printer_choice = print::printer_com1;
    settings.baud_rate = 2400;
    settings.parity = print::parity_stick;
    settings.stop_bits = print::stop_bits_two;
    settings.data_bits = print::data_bits_8;
    // The page has a blank line, trailing blanks and a form feed, which must come through
    // untouched.
    const std::vector<std::string> page = {"Zemra Printer Configuration:", "", "Serial COM1   ", "2400\f"};
    ASSERT_TRUE(print_lines(settings.printer_choice, page)) << int(printer.serial_status());

    termios t{};
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    // Speed, two stop bits and stick parity must be in force on the device. PARODD and CMSPAR are
    // checked together, since each alone means another kind of parity.
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), static_cast<tcflag_t>(PARODD | CMSPAR));
    // Output processing must be off, or the terminal could alter the line ends on their way.
    EXPECT_FALSE(t.c_oflag & OPOST);

    std::string got;
    char buf[512];
    // Reads until nothing has come for 200 ms, as the master side gives no mark for the end of a
    // printout. The page is short enough to wait in the terminal's buffer until it is read here.
    for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 200) > 0;) {
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    // Each line gets CR and LF, also the blank one and the one ending in a form feed.
    EXPECT_EQ(got, "Zemra Printer Configuration:\r\n\r\nSerial COM1   \r\n2400\f\r\n");
    close(slave);
    close(master);
}

}  // namespace
}  // namespace zmtest
