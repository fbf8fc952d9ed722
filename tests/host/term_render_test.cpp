// The terminal view driven on a file (mostly as an xterm-256color terminal): what it sends for
// cells, colours, scrolls, the cursor, a window that is too small, and the terminal's background.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/key_parser.h"
#include "host/term_render.h"
#include "support/render_rig.h"
#include "support/temp_dir.h"

namespace {

using host::ColourChoice;
using host::term::ColourSend;

// Terminal types this system need not have, made with tic in a directory of their own that
// $TERMINFO names while the object lives: sixteen colours, direct colour by ncurses' RGB flag
// (with its colon-separated setaf), and tmux's Tc flag.
class MadeTypes {
public:
    MadeTypes() {
        if (dir_.path.empty()) return;
        std::ofstream(dir_ / "types") << "zm-16color|sixteen colours,\n"
                                         "\tcolors#16, pairs#256,\n"
                                         "\tsetaf=\\E[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m,\n"
                                         "\tsetab=\\E[%?%p1%{8}%<%t4%p1%d%e10%p1%{8}%-%d%;m,\n"
                                         "\tuse=xterm-256color,\n"
                                         "zm-direct|direct colour,\n"
                                         "\tRGB, colors#0x1000000, pairs#0x10000,\n"
                                         "\tsetaf=\\E[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:"
                                         "%p1%{255}%&%d%;m,\n"
                                         "\tsetab=\\E[%?%p1%{8}%<%t4%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:"
                                         "%p1%{255}%&%d%;m,\n"
                                         "\tuse=xterm-256color,\n"
                                         "zm-tc|the Tc flag,\n"
                                         "\tTc, use=xterm-256color,\n";
        const std::string cmd = "tic -x -o '" + (dir_ / "db").string() + "' '" + (dir_ / "types").string() + "' 2>&1";
        if (std::system(cmd.c_str()) != 0) return;
        const char* old = std::getenv("TERMINFO");
        had_ = old != nullptr;
        if (had_) old_ = old;
        ::setenv("TERMINFO", (dir_ / "db").c_str(), 1);
        made_ = true;
    }
    ~MadeTypes() {
        if (!made_) return;
        if (had_)
            ::setenv("TERMINFO", old_.c_str(), 1);
        else
            ::unsetenv("TERMINFO");
    }
    bool made() const { return made_; }

private:
    zmtest::TempDir dir_;
    bool made_ = false, had_ = false;
    std::string old_;
};

class TermView : public ::testing::Test {
protected:
    // False when the test can not go on (skipped).
    bool open(bool utf8 = true, int rows = 25, int cols = 80, const char* term = "xterm-256color",
              ColourChoice colours = ColourChoice::pc, const char* colorterm = nullptr) {
        start(utf8, rows, cols, term, colours, colorterm);
        return !IsSkipped();
    }
    void start(bool utf8, int rows, int cols, const char* term, ColourChoice colours, const char* colorterm) {
        const std::string why = rig_.open(term, utf8, rows, cols, colours, colorterm);
        if (!why.empty()) GTEST_SKIP() << why;
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    // Presents the display and gives what was sent for it, which must be one write().
    std::string present(bool blink_on = true) {
        const zmtest::Sent s = rig_.present(d_, blink_on);
        EXPECT_LE(s.writes, 1) << "one write per frame: " << visible(s.bytes);
        return s.bytes;
    }

    void text(int col, int row, const std::string& s, uint8_t attr = 0x0B) {
        for (std::size_t i = 0; i < s.size(); ++i)
            d_.put(row * 80 + col + static_cast<int>(i),
                   static_cast<uint16_t>(attr << 8 | static_cast<unsigned char>(s[i])));
    }

    static bool has(const std::string& out, const std::string& part) {
        return zmtest::sgr_apart(out).find(part) != std::string::npos;
    }
    static std::string visible(const std::string& out) { return zmtest::visible(out); }

    zmtest::RenderRig rig_;
    host::TermRenderer& view_ = rig_.view();
    host::Display d_;
};

TEST_F(TermView, OnlyChangedCellsAreSent) {
    if (!open()) return;
    d_.set_cursor(0, 25);
    text(0, 3, "first text");
    EXPECT_TRUE(has(present(), "first text"));
    EXPECT_EQ(present(), "") << "nothing changed, nothing sent";
    text(0, 3, "first text");
    EXPECT_EQ(present(), "") << "the same text written again changes nothing";
    text(6, 3, "TEXT");
    const std::string out = present();
    EXPECT_TRUE(has(out, "TEXT"));
    EXPECT_FALSE(has(out, "first"));
    EXPECT_LT(out.size(), 60u) << visible(out);
}

// Back from a stop: the sequences that take the terminal back lead the next frame, which
// draws everything again, in its one write; the frame after it sends neither.
TEST_F(TermView, AResyncLeadsTheNextFrameInItsOneWrite) {
    for (const char* term : {"xterm-256color", "vt100"}) {
        SCOPED_TRACE(term);
        if (!open(true, 25, 80, term)) return;
        d_ = host::Display();
        d_.set_cursor(0, 25);
        text(0, 3, "kept text");
        present();
        const std::string again = "\x1b[?1049h\x1b[?1036h";
        view_.resync(again);
        const std::string out = present();
        EXPECT_EQ(out.compare(0, again.size(), again), 0) << visible(out);
        EXPECT_TRUE(has(out, "kept text")) << "the whole screen is drawn again";
        text(0, 4, "next");
        const std::string next = present();
        EXPECT_TRUE(has(next, "next"));
        EXPECT_FALSE(has(next, again));
        EXPECT_FALSE(has(next, "kept text"));
    }
}

TEST_F(TermView, ListScrollIsATerminalScrollNotARepaint) {
    if (!open()) return;
    d_.set_cursor(0, 25);
    text(0, 0, "  File   Editor   Search   Utilities", 0x1F);
    for (int row = 1; row <= 22; ++row) text(0, row, "scene row " + std::to_string(row) + " with its description");
    text(0, 23, "status line", 0x0C);
    text(0, 24, "prompt line", 0x70);
    present();
    d_.scroll(0, 1, 79, 22, 2, 0x0B);
    text(0, 21, "the new scene");
    text(0, 22, "and its description");
    const std::string out = present();
    EXPECT_TRUE(has(out, "\x1b[2;23r") || has(out, "\x1b[2M")) << "scroll of rows 2-23: " << visible(out);
    EXPECT_FALSE(has(out, "status line"));
    EXPECT_FALSE(has(out, "prompt line"));
    EXPECT_TRUE(has(out, "the new scene"));
    for (int row = 3; row <= 22; ++row)
        EXPECT_FALSE(has(out, "scene row " + std::to_string(row) + " ")) << "row " << row << " was sent again";
}

// With colours = terminal: the terminal's own sixteen, by ANSI number.
TEST_F(TermView, ColoursAndBlinkReachTheTerminal) {
    if (!open(true, 25, 80, "xterm-256color", ColourChoice::terminal)) return;
    text(0, 0, "menu", 0x1E);   // yellow on blue
    text(0, 1, "alarm", 0x8C);  // blinking light red on black
    const std::string out = present();
    EXPECT_TRUE(has(out, "\x1b[93m")) << "yellow is bright ANSI yellow (PC 14 = ANSI 11)";
    EXPECT_TRUE(has(out, "\x1b[44m")) << "PC blue (1) is ANSI blue (4)";
    EXPECT_TRUE(has(out, "\x1b[91m")) << "PC light red (12) is bright ANSI red (9)";
    EXPECT_TRUE(has(out, "\x1b[5m") || has(out, ";5m")) << "blink: " << visible(out);
}

TEST_F(TermView, CodePage437GlyphsAsUtf8) {
    if (!open()) return;
    d_.put(0, 0x07C9);  // top-left double corner
    d_.put(1, 0x0782);  // e acute
    d_.put(2, 0x0701);  // smiling face
    const std::string out = present();
    EXPECT_TRUE(has(out, "\xe2\x95\x94"));
    EXPECT_TRUE(has(out, "\xc3\xa9"));
    EXPECT_TRUE(has(out, "\xe2\x98\xba"));
}

TEST_F(TermView, WithoutUtf8LinesUseTheLineDrawingSet) {
    if (!open(false)) return;
    d_.put(0, 0x07C9);
    d_.put(1, 0x07CD);
    d_.put(2, 0x0782);
    const std::string out = present();
    const std::size_t on = out.find("\x1b(0");
    ASSERT_NE(on, std::string::npos) << "line drawing on: " << visible(out);
    EXPECT_NE(out.find("lq", on), std::string::npos) << "corner and line: " << visible(out);
    EXPECT_TRUE(has(out, "e"));
    for (unsigned char c : out) EXPECT_LT(c, 0x80) << "only ASCII is sent";
}

TEST_F(TermView, CursorStandsWhereTheProgramPutItOrIsHidden) {
    if (!open()) return;
    d_.set_cursor(9, 4);
    std::string out = present();
    EXPECT_TRUE(has(out, "\x1b[?25h"));
    EXPECT_TRUE(has(out, "\x1b[5;10H"));
    d_.set_cursor(0, 25);
    out = present();
    EXPECT_TRUE(has(out, "\x1b[?25l"));
}

TEST_F(TermView, SmallWindowShowsANoticeAndIsRedrawnWholeOnceItFits) {
    if (!open(true, 24, 80)) return;
    text(0, 0, "top row");
    text(0, 24, "prompt row");
    std::string out = present();
    EXPECT_TRUE(has(out, "please make it at least 80x25"));
    EXPECT_TRUE(has(out, "top row"));
    EXPECT_FALSE(has(out, "prompt row"));
    text(0, 2, "changed while small");
    EXPECT_TRUE(has(present(), "changed while small"));
    view_.resize(25, 80);
    out = present();
    EXPECT_TRUE(has(out, "prompt row"));
    EXPECT_TRUE(has(out, "top row")) << "everything is drawn again";
    EXPECT_FALSE(has(out, "please make it"));
}

TEST_F(TermView, BlinkWithoutTheTerminalsBlinkIsDoneBySoftware) {
    if (!open(true, 25, 80, "xterm-color")) return;  // eight colours, no blink attribute
    text(0, 0, "BLINK", 0x8C);
    std::string out = present();
    EXPECT_TRUE(has(out, "BLINK"));
    EXPECT_FALSE(has(out, "\x1b[5m") || has(out, ";5m")) << visible(out);
    EXPECT_TRUE(view_.soft_blinking());
    out = present(false);  // the off phase
    EXPECT_FALSE(has(out, "BLINK"));
    EXPECT_FALSE(out.empty());
}

// The terminal types of the render benchmark: each frame is one write(), and a scroll is sent
// as a scroll of the terminal; also in direct colour.
TEST_F(TermView, EveryFrameIsOneWriteOnEveryCommonTerminal) {
    struct Type {
        const char* term;
        const char* colorterm;
    } const types[] = {{"xterm-256color", nullptr}, {"xterm-256color", "truecolor"},
                       {"tmux-256color", nullptr},  {"screen", nullptr},
                       {"linux", nullptr},          {"vt100", nullptr}};
    for (const Type& t : types) {
        const char* term = t.term;
        SCOPED_TRACE(std::string(term) + (t.colorterm ? " COLORTERM=" + std::string(t.colorterm) : ""));
        if (!open(true, 25, 80, term, ColourChoice::pc, t.colorterm)) return;
        d_ = host::Display();
        d_.set_cursor(0, 25);
        text(0, 0, "  File   Editor   Search   Utilities", 0x1F);
        for (int row = 1; row <= 22; ++row) text(0, row, "scene row " + std::to_string(row), row % 2 ? 0x0B : 0x0E);
        text(0, 23, "status line", 0x0C);
        text(0, 24, std::string(80, ' '), 0x70);
        const std::string full = present();
        EXPECT_TRUE(has(full, "scene row 22"));
        d_.scroll(0, 1, 79, 22, 2, 0x0B);
        text(0, 21, "the new scene");
        d_.set_cursor(0, 21);
        const std::string scroll = present();
        EXPECT_TRUE(has(scroll, "the new scene"));
        EXPECT_FALSE(has(scroll, "status line"));
        EXPECT_FALSE(has(scroll, "scene row 5")) << "rows that moved are not sent again";
        view_.invalidate();
        EXPECT_TRUE(has(present(), "status line")) << "a repaint sends everything";
    }
}

TEST_F(TermView, TheKeypadIsInApplicationModeWhileTheViewIsOpen) {
    // The key strings of a terminfo entry are those of the keypad's application mode (st sends
    // ESC [ P for Delete without it), so the view sets that mode where the entry says how, and
    // every way of giving the terminal back ends it.
    struct Type {
        const char* term;
        std::string on, off;
    } const types[] = {
        {"st-256color", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
        {"rxvt-unicode-256color", "\x1b=", "\x1b>"},
        {"xterm-256color", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
        {"screen", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
        {"linux", "", ""},
        {"vt220", "", ""},
    };
    for (const Type& t : types) {
        SCOPED_TRACE(t.term);
        if (!open(true, 25, 80, t.term)) return;
        const std::string opened = rig_.opened().bytes;
        EXPECT_EQ(view_.keypad_on(), t.on);
        if (t.on.empty()) {
            EXPECT_FALSE(has(opened, "\x1b=")) << visible(opened);
            EXPECT_FALSE(has(view_.restore_sequence(), "\x1b>")) << visible(view_.restore_sequence());
            continue;
        }
        EXPECT_TRUE(has(opened, t.on)) << visible(opened);
        EXPECT_TRUE(has(view_.restore_sequence(), t.off)) << visible(view_.restore_sequence());
        view_.close();
        const std::string closed = rig_.take().bytes;
        EXPECT_TRUE(has(closed, t.off)) << visible(closed);
    }
}

// Black backgrounds stay black: the terminal's own background stands for black only once the
// terminal has said it is black, in the PC's colours as in the terminal's own. tmux-256color
// clears lines in its own background only.
TEST_F(TermView, BlackIsTheTerminalsBackgroundOnlyWhereItSaysSo) {
    struct Mode {
        ColourChoice colours;
        const char *black, *blue;
    } const modes[] = {{ColourChoice::terminal, "\x1b[40m", "\x1b[44m"},
                       {ColourChoice::pc, "\x1b[48;5;16m", "\x1b[48;5;19m"}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.colours == ColourChoice::pc ? "PC colours" : "the terminal's colours");
        if (!open(true, 25, 80, "tmux-256color", m.colours)) return;
        d_ = host::Display();
        d_.set_cursor(0, 25);
        text(0, 2, "grey on black", 0x07);
        text(0, 3, "white on blue", 0x1F);
        const std::string light = present();
        EXPECT_TRUE(has(light, m.black)) << "black is sent as black: " << visible(light);
        EXPECT_FALSE(has(light, "\x1b[K")) << "no clearing in a colour the terminal may not show";

        view_.background_reported(false);  // a light background: nothing changes
        EXPECT_EQ(present(), "");

        view_.background_reported(true);
        const std::string dark = present();
        EXPECT_TRUE(has(dark, "grey on black")) << "drawn again in the terminal's black";
        EXPECT_FALSE(has(dark, m.black)) << visible(dark);
        EXPECT_TRUE(has(dark, m.blue)) << "other backgrounds stay: " << visible(dark);
        EXPECT_LT(dark.size(), light.size() / 4) << "the black screen is not sent as spaces";
        text(0, 2, "grey         ", 0x07);
        const std::string shorter = present();
        EXPECT_TRUE(has(shorter, "\x1b[K")) << "blanks to the end of a row are cleared: " << visible(shorter);
        EXPECT_FALSE(has(shorter, "grey")) << visible(shorter);

        view_.background_reported(false);
        const std::string again = present();
        EXPECT_TRUE(has(again, m.black)) << "black again once the terminal is not black: " << visible(again);
    }
}

// The cells of the colours worth telling apart: brown under white and light grey (the menus'
// bar and the lists' bar), bright colours, dark grey, blue.
void colour_cells(host::Display& d) {
    auto put = [&d](int row, const std::string& s, uint8_t attr) {
        for (std::size_t i = 0; i < s.size(); ++i)
            d.put(row * 80 + static_cast<int>(i), static_cast<uint16_t>(attr << 8 | static_cast<unsigned char>(s[i])));
    };
    put(0, "File", 0x6F);       // white on brown
    put(1, "SCENE.LOG", 0x67);  // light grey on brown
    put(2, "Search", 0x1E);     // yellow on blue
    put(3, "dark", 0x08);       // dark grey on black
    put(4, "marked", 0x0C);     // light red on black
    d.set_cursor(0, 25);
}

// Where the terminal has 256 colours or direct colour the PC's own values are sent: the nearest
// entries of the 256-colour palette, or the values themselves. colours = terminal keeps the
// terminal's own sixteen.
TEST_F(TermView, TheSixteenColoursAsThePcShowedThem) {
    MadeTypes made;
    const std::vector<std::string> indexed = {"\x1b[48;5;130m", "\x1b[38;5;231m", "\x1b[38;5;248m", "\x1b[38;5;227m",
                                              "\x1b[48;5;19m",  "\x1b[38;5;240m", "\x1b[38;5;203m", "\x1b[48;5;16m"};
    const std::vector<std::string> direct = {
        "\x1b[48;2;170;85;0m", "\x1b[38;2;255;255;255m", "\x1b[38;2;170;170;170m", "\x1b[38;2;255;255;85m",
        "\x1b[48;2;0;0;170m",  "\x1b[38;2;85;85;85m",    "\x1b[38;2;255;85;85m",   "\x1b[48;2;0;0;0m"};
    const std::vector<std::string> own = {"\x1b[43m", "\x1b[97m", "\x1b[37m", "\x1b[93m",
                                          "\x1b[44m", "\x1b[90m", "\x1b[91m", "\x1b[40m"};
    struct Case {
        const char* term;
        ColourChoice colours;
        const char* colorterm;
        ColourSend send;
        const std::vector<std::string>& parts;
    } const cases[] = {
        {"xterm-256color", ColourChoice::pc, nullptr, ColourSend::xterm256, indexed},
        {"tmux-256color", ColourChoice::pc, nullptr, ColourSend::xterm256, indexed},
        {"xterm-256color", ColourChoice::pc, "truecolor", ColourSend::direct, direct},
        {"tmux-256color", ColourChoice::pc, "24bit", ColourSend::direct, direct},
        {"xterm-256color", ColourChoice::pc, "yes", ColourSend::xterm256, indexed},
        // GNU screen: $COLORTERM is the outer terminal's word, not screen's.
        {"screen-256color", ColourChoice::pc, "truecolor", ColourSend::xterm256, indexed},
        {"zm-direct", ColourChoice::pc, nullptr, ColourSend::direct, direct},
        {"zm-tc", ColourChoice::pc, nullptr, ColourSend::direct, direct},
        {"xterm-256color", ColourChoice::terminal, nullptr, ColourSend::ansi, own},
        {"xterm-256color", ColourChoice::terminal, "truecolor", ColourSend::ansi, own},
        // A description in direct colour numbers colours as RGB values: its own bright eight
        // are SGR 90-97, not setaf's 24-bit values 8-15 (all but black).
        {"zm-direct", ColourChoice::terminal, nullptr, ColourSend::ansi, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + (c.colours == ColourChoice::pc ? " pc" : " terminal") +
                     (c.colorterm ? " COLORTERM=" + std::string(c.colorterm) : ""));
        if (std::string(c.term).rfind("zm-", 0) == 0 && !made.made()) {
            ADD_FAILURE() << "tic could not make the test's terminal types";
            continue;
        }
        if (!open(true, 25, 80, c.term, c.colours, c.colorterm)) return;
        EXPECT_EQ(view_.colour_send(), c.send);
        d_ = host::Display();
        colour_cells(d_);
        const std::string out = present();
        for (const std::string& part : c.parts) EXPECT_TRUE(has(out, part)) << visible(part) << " in " << visible(out);
        if (c.send != ColourSend::ansi) {
            EXPECT_FALSE(has(out, "\x1b[43m")) << "brown is not the terminal's yellow";
        } else {
            EXPECT_FALSE(has(out, "38;") || has(out, "48;")) << visible(out);
        }
        // Only what changes is sent, in the colours already set.
        d_.put(2 * 80 + 2, 0x1E00 | 'X');
        const std::string one = present();
        EXPECT_TRUE(has(one, "X")) << visible(one);
        EXPECT_FALSE(has(one, "Search") || has(one, "File")) << visible(one);
        EXPECT_LT(one.size(), 48u) << visible(one);
    }
}

// Eight and sixteen colours and monochrome: the bytes of the terminal's own colours, whatever
// $COLORTERM says.
TEST_F(TermView, EightAndSixteenColourAndMonochromeTerminalsAreUnchanged) {
    MadeTypes made;
    ASSERT_TRUE(made.made()) << "tic could not make the test's terminal types";
    for (const char* term : {"xterm", "screen", "linux", "zm-16color", "vt100"}) {
        SCOPED_TRACE(term);
        std::string bytes[3];
        int i = 0;
        for (const auto& [colours, colorterm] : {std::pair{ColourChoice::terminal, static_cast<const char*>(nullptr)},
                                                 std::pair{ColourChoice::pc, static_cast<const char*>(nullptr)},
                                                 std::pair{ColourChoice::pc, "truecolor"}}) {
            if (!open(true, 25, 80, term, colours, colorterm)) return;
            EXPECT_EQ(view_.colour_send(), ColourSend::ansi);
            d_ = host::Display();
            colour_cells(d_);
            bytes[i++] = present();
        }
        EXPECT_EQ(visible(bytes[1]), visible(bytes[0]));
        EXPECT_EQ(visible(bytes[2]), visible(bytes[0]));
        if (std::string(term) == "zm-16color") {
            EXPECT_TRUE(has(bytes[0], "\x1b[43m") && has(bytes[0], "\x1b[97m")) << visible(bytes[0]);
        } else if (std::string(term) == "xterm") {
            EXPECT_TRUE(has(bytes[0], "\x1b[43m")) << visible(bytes[0]);
        }
    }
}

TEST(BackgroundReply, ReadsTheColourOfAnOsc11Reply) {
    struct Case {
        const char* reply;
        bool is_reply, black;
    } const cases[] = {
        {"\x1b]11;rgb:0000/0000/0000\x1b\\", true, true},
        {"\x1b]11;rgb:0000/0000/0000\x07", true, true},
        {"\x1b]11;rgb:00/00/00\x07", true, true},
        {"\x1b]11;rgba:0000/0000/0000/ffff\x1b\\", true, true},
        {"\x1b]11;rgb:ffff/ffff/ffff\x1b\\", true, false},
        {"\x1b]11;rgb:1e1e/1e1e/1e1e\x07", true, false},
        {"\x1b]11;rgb:0/0/f\x07", true, false},
        {"\x1b]10;rgb:0000/0000/0000\x07", false, false},  // the foreground
        {"\x1b]11;rgb:0000/0000\x07", false, false},
        {"\x1b]11;rgb:00000/0/0\x07", false, false},
        {"\x1b]11;rgb:0000/0000/0000", false, false},  // unfinished
        {"\x1b]11;?\x07", false, false},
    };
    for (const Case& c : cases) {
        const auto r = host::background_reply(c.reply);
        EXPECT_EQ(r.has_value(), c.is_reply) << zmtest::visible(c.reply);
        if (r) {
            EXPECT_EQ(r->black(), c.black) << zmtest::visible(c.reply);
        }
    }
}

TEST(BackgroundReply, TheParserHandsTheReplyOverAndGivesNoKeys) {
    host::KeyParser p;
    p.add("a\x1b]11;rgb:0000/0000/0000\x1b\\b");
    p.elapse(1000);
    EXPECT_EQ(p.next_key(), 'a');
    EXPECT_EQ(p.next_key(), 'b');
    EXPECT_EQ(p.next_key(), -1);
    const auto c = p.take_background();
    ASSERT_TRUE(c.has_value());
    EXPECT_TRUE(c->black());
    EXPECT_FALSE(p.take_background().has_value()) << "taken once";
    p.add("\x1b]11;rgb:ffff/ffff/ffff\x07");
    const auto w = p.take_background();
    ASSERT_TRUE(w.has_value());
    EXPECT_FALSE(w->black());
}

}  // namespace
