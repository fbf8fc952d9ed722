// The terminal view's shorter bytes draw the same cells as its straightforward ones: frame after
// frame of windows, runs of one character, blank runs, scrolls and blinking text, on terminals
// with and without repeats, erases and column addresses, the bytes of each replayed through a
// terminal emulation and the cells compared.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"
#include "support/render_rig.h"
#include "support/vt_screen.h"

namespace {

struct Type {
    const char* term;
    bool bce;  // the description's bce: erasing fills in the current background
    const char* colorterm;
    int rows, cols;
};

// A small random generator of its own, so the frames are the same everywhere.
struct Dice {
    uint32_t s = 12345;
    int roll(int n) {
        s = s * 1103515245u + 12345u;
        return static_cast<int>((s >> 16) % static_cast<uint32_t>(n));
    }
};

// One step of the program's drawing: the same change to both displays.
using Step = std::function<void(host::Display&)>;

std::vector<Step> frames() {
    std::vector<Step> f;
    Dice dice;
    const auto fill = [](host::Display& d, int left, int top, int right, int bottom, uint16_t cell) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) d.put(y * host::screen_cols + x, cell);
    };
    const auto text = [](host::Display& d, int x, int y, const std::string& t, uint8_t attr) {
        for (std::size_t i = 0; i < t.size(); ++i)
            d.put(y * host::screen_cols + x + static_cast<int>(i),
                  static_cast<uint16_t>(attr << 8 | static_cast<uint8_t>(t[i])));
    };
    // The screen's ground: light grey on black, a bar, a list.
    f.push_back([=](host::Display& d) {
        fill(d, 0, 0, 79, 24, 0x0720);
        fill(d, 0, 0, 79, 0, 0x1F20);
        text(d, 2, 0, "File   Editor   Search", 0x1F);
        for (int y = 1; y < 24; ++y) text(d, 1, y, std::to_string(y) + " 01:00:00:00   a scene of the list", 0x0B);
        fill(d, 0, 24, 79, 24, 0x7020);
        text(d, 1, 24, "F1-help  F3-edit", 0x70);
        d.set_cursor(3, 4);
    });
    // A window with a frame of runs, blank rows and keys in another colour.
    f.push_back([=](host::Display& d) {
        fill(d, 4, 2, 75, 21, 0x7120);
        fill(d, 4, 2, 75, 2, 0x76C4);
        fill(d, 4, 21, 75, 21, 0x76C4);
        for (int y = 3; y < 21; ++y) {
            d.put(y * 80 + 4, 0x76B3);
            d.put(y * 80 + 75, 0x76B3);
            if (y % 3 == 0) text(d, 6, y, "KEY", 0x70);
            if (y % 2 == 0) text(d, 22, y, "what the key does, with a few words", 0x71);
        }
        d.set_cursor(0, 25);
    });
    // The window closes, a blinking warning, the whole last row in one character.
    f.push_back([=](host::Display& d) {
        for (int y = 1; y < 24; ++y) fill(d, 0, y, 79, y, 0x0720);
        text(d, 30, 12, "Warning!", 0xCE);
        fill(d, 0, 24, 79, 24, 0x4EB0);
        d.set_cursor(10, 12);
    });
    // Scrolls up and down, with opened rows in colour.
    f.push_back([=](host::Display& d) {
        d.scroll(0, 1, 79, 23, 3, 0x17);
        text(d, 0, 23, std::string(80, '='), 0x1E);
    });
    f.push_back([=](host::Display& d) { d.scroll(0, 1, 79, 23, -2, 0x20); });
    // Random cells, rows of runs of random lengths, random rectangles.
    for (int n = 0; n < 12; ++n) {
        std::vector<std::pair<int, uint16_t>> puts;
        for (int i = 0; i < 40; ++i) {
            const int y = dice.roll(25), x = dice.roll(80), len = 1 + dice.roll(60);
            const uint8_t attr = static_cast<uint8_t>(dice.roll(256));
            const uint8_t ch = static_cast<uint8_t>(dice.roll(4) == 0   ? ' '
                                                    : dice.roll(3) == 0 ? 0xC4
                                                                        : 'a' + dice.roll(3));
            for (int j = 0; j < len && x + j < 80; ++j)
                puts.emplace_back(y * 80 + x + j, static_cast<uint16_t>(attr << 8 | ch));
        }
        const int cy = dice.roll(26), cx = dice.roll(80);
        f.push_back([=](host::Display& d) {
            for (const auto& [i, c] : puts) d.put(i, c);
            d.set_cursor(cx, cy);
        });
    }
    return f;
}

TEST(TermRenderBytes, TheShorterBytesDrawTheSameCells) {
    const Type types[] = {
        {"xterm-256color", true, nullptr, 25, 80},  {"xterm-256color", true, "truecolor", 25, 80},
        {"xterm-256color", true, nullptr, 30, 100}, {"linux", true, nullptr, 25, 80},
        {"tmux-256color", false, nullptr, 25, 80},  {"screen", false, nullptr, 25, 80},
        {"vt100", false, nullptr, 25, 80},
    };
    for (const Type& t : types) {
        SCOPED_TRACE(std::string(t.term) + (t.colorterm ? " truecolor " : " ") + std::to_string(t.cols) + "x" +
                     std::to_string(t.rows));
        zmtest::RenderRig plain, thrifty;
        host::Display dp, dt;
        const std::string why = plain.open(t.term, true, t.rows, t.cols, host::ColourChoice::pc, t.colorterm, true);
        if (!why.empty()) GTEST_SKIP() << why;
        ASSERT_EQ(thrifty.open(t.term, true, t.rows, t.cols, host::ColourChoice::pc, t.colorterm, false), "");
        zmtest::VtScreen vp(t.rows, t.cols, t.bce), vt(t.rows, t.cols, t.bce);
        vp.feed(plain.opened().bytes);
        vt.feed(thrifty.opened().bytes);
        std::size_t plain_bytes = 0, thrifty_bytes = 0;
        int frame = 0;
        for (const Step& step : frames()) {
            step(dp);
            step(dt);
            for (const bool blink_on : {true, false}) {
                const zmtest::Sent a = plain.present(dp, blink_on), b = thrifty.present(dt, blink_on);
                vp.feed(a.bytes);
                vt.feed(b.bytes);
                plain_bytes += a.bytes.size();
                thrifty_bytes += b.bytes.size();
                for (int y = 0; y < t.rows; ++y)
                    for (int x = 0; x < t.cols; ++x)
                        ASSERT_TRUE(vt.at(y, x).looks_like(vp.at(y, x)))
                            << "frame " << frame << " row " << y << " column " << x << ": '" << vt.at(y, x).ch
                            << "' fg " << vt.at(y, x).fg << " bg " << vt.at(y, x).bg << " against '" << vp.at(y, x).ch
                            << "' fg " << vp.at(y, x).fg << " bg " << vp.at(y, x).bg << "\n"
                            << zmtest::visible(b.bytes) << "\nplain:\n"
                            << zmtest::visible(a.bytes);
                if (dt.cursor_visible()) {
                    EXPECT_EQ(vt.cursor_row(), vp.cursor_row()) << "frame " << frame;
                    EXPECT_EQ(vt.cursor_col(), vp.cursor_col()) << "frame " << frame;
                }
                ++frame;
            }
        }
        // A full repaint as well.
        plain.view().invalidate();
        thrifty.view().invalidate();
        const zmtest::Sent a = plain.present(dp), b = thrifty.present(dt);
        vp.feed(a.bytes);
        vt.feed(b.bytes);
        for (int y = 0; y < t.rows; ++y)
            for (int x = 0; x < t.cols; ++x)
                ASSERT_TRUE(vt.at(y, x).looks_like(vp.at(y, x))) << "repaint " << y << "," << x;
        EXPECT_LE(thrifty_bytes + b.bytes.size(), plain_bytes + a.bytes.size());
        std::printf("%s: %zu bytes plain, %zu shorter\n", t.term, plain_bytes + a.bytes.size(),
                    thrifty_bytes + b.bytes.size());
    }
}

}  // namespace
