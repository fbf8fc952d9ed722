/*
 * Turns display cells into strings that assertions can compare or print. A cell is 16 bits, with
 * the character in the low byte and the attribute in the high byte. Columns and rows count from 1
 * and become an index into rows of 80 cells. The full dumps are built from the row and single-cell
 * readers.
 */
#include "support/screen_dump.h"

#include <cstdio>

#include "host/cp437.h"

namespace zmtest {

namespace {
const char* hex = "0123456789ABCDEF";
}

std::string row_text(const host::Display& d, int y) { return text_at(d, 1, y, 80); }

std::string text_at(const host::Display& d, int x, int y, int count) {
    std::string s;
    // Column 1 of row 2 gives index 80; a count running past column 80 continues on the next row.
    const int start = (y - 1) * 80 + (x - 1);
    for (int i = 0; i < count; ++i) s += host::cp437::to_utf8(static_cast<uint8_t>(d.cell(start + i) & 0xFF));
    return s;
}

std::string bytes_at(const host::Display& d, int x, int y, int count) {
    std::string s;
    const int start = (y - 1) * 80 + (x - 1);
    for (int i = 0; i < count; ++i) s += static_cast<char>(d.cell(start + i) & 0xFF);
    return s;
}

uint8_t attr_at(const host::Display& d, int x, int y) { return d.cell((y - 1) * 80 + (x - 1)) >> 8; }
uint8_t char_at(const host::Display& d, int x, int y) { return d.cell((y - 1) * 80 + (x - 1)) & 0xFF; }

std::string screen_text(const host::Display& d) {
    std::string s = "\n";
    char num[8];
    for (int y = 1; y <= 25; ++y) {
        std::snprintf(num, sizeof num, "%2d|", y);
        s += num;
        s += row_text(d, y);
        s += "|\n";
    }
    return s;
}

std::string screen_layers(const host::Display& d) {
    std::string s = screen_text(d);
    char num[8];
    for (int y = 1; y <= 25; ++y) {
        std::snprintf(num, sizeof num, "%2d|", y);
        s += num;
        // Attribute 0x1E puts E in this layer and 1 in the next.
        for (int x = 1; x <= 80; ++x) s += hex[attr_at(d, x, y) & 0x0F];
        s += "|\n";
    }
    for (int y = 1; y <= 25; ++y) {
        std::snprintf(num, sizeof num, "%2d|", y);
        s += num;
        for (int x = 1; x <= 80; ++x) s += hex[attr_at(d, x, y) >> 4];
        s += "|\n";
    }
    char cur[64];
    // The display counts the cursor from 0, so 1 is added to match the row labels.
    std::snprintf(cur, sizeof cur, "cursor at column %d, row %d%s\n", d.cursor_col() + 1, d.cursor_row() + 1,
                  d.cursor_visible() ? "" : " (hidden)");
    s += cur;
    return s;
}

}  // namespace zmtest
