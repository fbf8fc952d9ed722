// A fresh screen library on a headless host, with the EGA colours and the main program's menu
// records, and the whole screen filled with a pattern so that any stray or missing write shows.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "host/keys.h"
#include "screen/screen.h"
#include "support/headless.h"
#include "support/run.h"
#include "support/screen_dump.h"

namespace zmtest {

namespace k = host::key;

using Cells = std::array<uint16_t, host::screen_cells>;

class ScreenTest : public ::testing::Test {
protected:
    host::HeadlessHost h;
    screen::Screen s{h};

    void SetUp() override {
        screen::colour_set_select(s, screen::palette_ega);
        screen::menu_colours_build(s);
        screen::menu_colours_use(s, s.pulldown_colours);
        // Keys that end any menu, as a program sets them.
        s.exit_keys = {host::scan::right, host::scan::left, host::scan::f3, host::scan::f10, host::scan::alt_x};
        fill_pattern();
    }

    // Every cell different from its neighbours: a lower-case letter and a varying attribute.
    void fill_pattern() {
        for (int i = 0; i < host::screen_cells; ++i)
            h.display.put(i, static_cast<uint16_t>(((i * 7) % 251 + 1) << 8 | ('a' + i % 26)));
    }

    Cells cells() const { return h.display.cells(); }
    std::string dump() const { return screen_layers(h.display); }
    uint8_t attr(int x, int y) const { return attr_at(h.display, x, y); }
    uint8_t ch(int x, int y) const { return char_at(h.display, x, y); }
    std::string bytes(int x, int y, int n) const { return bytes_at(h.display, x, y, n); }

    // Cells outside the rectangle that differ between two screens, counted on rows 1 to last_row.
    static int changes_outside(const Cells& a, const Cells& b, int left, int top, int right, int bottom,
                               int last_row = 25) {
        int n = 0;
        for (int y = 1; y <= last_row; ++y)
            for (int x = 1; x <= 80; ++x) {
                if (x >= left && x <= right && y >= top && y <= bottom) continue;
                const int i = (y - 1) * 80 + (x - 1);
                if (a[i] != b[i]) ++n;
            }
        return n;
    }
};

}  // namespace zmtest
