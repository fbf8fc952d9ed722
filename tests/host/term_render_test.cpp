// The terminal view driven on a file (mostly as an xterm-256color terminal): what it sends for
// cells, colours, scrolls, the cursor, a window that is too small, and the terminal's background.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "host/host.h"
#include "host/key_parser.h"
#include "host/term_render.h"
#include "support/render_rig.h"

namespace {

class TermView : public ::testing::Test {
protected:
    // False when the test can not go on (skipped).
    bool open(bool utf8 = true, int rows = 25, int cols = 80, const char* term = "xterm-256color") {
        start(utf8, rows, cols, term);
        return !IsSkipped();
    }
    void start(bool utf8, int rows, int cols, const char* term) {
        const std::string why = rig_.open(term, utf8, rows, cols);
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

    static bool has(const std::string& out, const std::string& part) { return out.find(part) != std::string::npos; }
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

TEST_F(TermView, ColoursAndBlinkReachTheTerminal) {
    if (!open()) return;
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
// as a scroll of the terminal.
TEST_F(TermView, EveryFrameIsOneWriteOnEveryCommonTerminal) {
    for (const char* term : {"xterm-256color", "tmux-256color", "screen", "linux", "vt100"}) {
        SCOPED_TRACE(term);
        if (!open(true, 25, 80, term)) return;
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

// Black backgrounds stay black: the terminal's own background stands for black only once the
// terminal has said it is black. tmux-256color clears lines in its own background only.
TEST_F(TermView, BlackIsTheTerminalsBackgroundOnlyWhereItSaysSo) {
    if (!open(true, 25, 80, "tmux-256color")) return;
    d_.set_cursor(0, 25);
    text(0, 2, "grey on black", 0x07);
    text(0, 3, "white on blue", 0x1F);
    const std::string light = present();
    EXPECT_TRUE(has(light, "\x1b[40m")) << "black is sent as black: " << visible(light);
    EXPECT_FALSE(has(light, "\x1b[K")) << "no clearing in a colour the terminal may not show";

    view_.background_reported(false);  // a light background: nothing changes
    EXPECT_EQ(present(), "");

    view_.background_reported(true);
    const std::string dark = present();
    EXPECT_TRUE(has(dark, "grey on black")) << "drawn again in the terminal's black";
    EXPECT_FALSE(has(dark, "\x1b[40m")) << visible(dark);
    EXPECT_TRUE(has(dark, "\x1b[44m")) << "other backgrounds stay: " << visible(dark);
    EXPECT_LT(dark.size(), light.size() / 4) << "the black screen is not sent as spaces";
    text(0, 2, "grey         ", 0x07);
    const std::string shorter = present();
    EXPECT_TRUE(has(shorter, "\x1b[K")) << "blanks to the end of a row are cleared: " << visible(shorter);
    EXPECT_FALSE(has(shorter, "grey")) << visible(shorter);

    view_.background_reported(false);
    const std::string again = present();
    EXPECT_TRUE(has(again, "\x1b[40m")) << "black again once the terminal is not black: " << visible(again);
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
