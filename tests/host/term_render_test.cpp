// The terminal view driven on a file as an xterm-256color terminal: what it sends for cells,
// colours, scrolls, the cursor and a window that is too small.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "host/host.h"
#include "host/term_render.h"

namespace {

class TermView : public ::testing::Test {
protected:
    // False when the test can not go on (skipped or failed).
    bool open(bool utf8 = true, int rows = 25, int cols = 80, const char* term = "xterm-256color") {
        start(utf8, rows, cols, term);
        return !IsSkipped() && !HasFatalFailure();
    }
    void start(bool utf8, int rows, int cols, const char* term) {
        if (std::setlocale(LC_ALL, utf8 ? "C.UTF-8" : "C") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale here";
        out_ = std::tmpfile();
        in_ = std::fopen("/dev/null", "r");
        ASSERT_TRUE(out_ && in_);
        host::TermRenderer::Options o;
        o.term = term;
        o.out = out_;
        o.in = in_;
        o.utf8 = utf8;
        o.rows = rows;
        o.cols = cols;
        if (!view_.open(o)) GTEST_SKIP() << term << " is not known to terminfo here";
    }
    void TearDown() override {
        view_.close();
        if (out_) std::fclose(out_);
        if (in_) std::fclose(in_);
        std::setlocale(LC_ALL, "C");
    }

    // Presents the display and gives what was sent for it.
    std::string present() {
        const off_t before = lseek(fileno(out_), 0, SEEK_END);
        view_.present(d_, true);
        const off_t after = lseek(fileno(out_), 0, SEEK_END);
        std::string s(static_cast<std::size_t>(after - before), '\0');
        if (!s.empty()) {
            EXPECT_EQ(pread(fileno(out_), s.data(), s.size(), before), static_cast<ssize_t>(s.size()));
        }
        return s;
    }

    void text(int col, int row, const std::string& s, uint8_t attr = 0x0B) {
        for (std::size_t i = 0; i < s.size(); ++i)
            d_.put(row * 80 + col + static_cast<int>(i), static_cast<uint16_t>(attr << 8 | static_cast<unsigned char>(s[i])));
    }

    static bool has(const std::string& out, const std::string& part) { return out.find(part) != std::string::npos; }
    // The bytes with ESC shown as "\e", for messages.
    static std::string visible(const std::string& out) {
        std::string v;
        for (char c : out) {
            if (c == 0x1b) v += "\\e";
            else if (static_cast<unsigned char>(c) < 32) v += "^" + std::string(1, static_cast<char>(c + 64));
            else v += c;
        }
        return v;
    }

    FILE* out_ = nullptr;
    FILE* in_ = nullptr;
    host::TermRenderer view_;
    host::Display d_;
};

TEST_F(TermView, OnlyChangedCellsAreSent) {
    if (!open()) return;
    d_.set_cursor(0, 25);
    text(0, 3, "first text");
    EXPECT_TRUE(has(present(), "first text"));
    EXPECT_EQ(present(), "") << "nothing changed, nothing sent";
    text(6, 3, "TEXT");
    const std::string out = present();
    EXPECT_TRUE(has(out, "TEXT"));
    EXPECT_FALSE(has(out, "first"));
    EXPECT_LT(out.size(), 60u) << visible(out);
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
    const off_t before = lseek(fileno(out_), 0, SEEK_END);
    view_.present(d_, false);  // the off phase
    const off_t after = lseek(fileno(out_), 0, SEEK_END);
    out.assign(static_cast<std::size_t>(after - before), '\0');
    ASSERT_EQ(pread(fileno(out_), out.data(), out.size(), before), static_cast<ssize_t>(out.size()));
    EXPECT_FALSE(has(out, "BLINK"));
    EXPECT_FALSE(out.empty());
}

}  // namespace
