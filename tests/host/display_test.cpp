// The video scroll service and the scroll records the terminal view takes.
#include <gtest/gtest.h>

#include <string>

#include "host/host.h"

namespace {

using host::Display;

// Row y (0-based) as text, columns [left, left + n).
std::string row(const Display& d, int y, int left = 0, int n = 80) {
    // Cells are numbered row by row, 80 to a row. The low byte is the character and the high byte
    // the attribute, which the mask drops.
    std::string s;
    for (int x = left; x < left + n; ++x) s += static_cast<char>(d.cell(y * 80 + x) & 0xFF);
    return s;
}

// Row 0 becomes all 'A' and row 24 all 'Y', so after a scroll the letter tells which row a cell
// came from.
void fill_rows(Display& d) {
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) d.put(y * 80 + x, static_cast<uint16_t>(0x0700 | ('A' + y)));
}

TEST(DisplayScroll, UpMovesRowsAndOpensBlankRowsInTheAttribute) {
    Display d;
    fill_rows(d);
    // Empties the list, so that the single hint counted below can come only from the scroll under
    // test.
    d.take_scroll_hints();
    // The arguments are left, top, right, bottom, lines and attribute. Rows 1-22 move up by 2: row
    // 1 gets row 3's 'D', row 20 gets row 22's 'W', and rows 21 and 22 open blank.
    d.scroll(0, 1, 79, 22, 2, 0x1B);
    EXPECT_EQ(row(d, 0), std::string(80, 'A'));
    EXPECT_EQ(row(d, 1), std::string(80, 'D'));
    EXPECT_EQ(row(d, 20), std::string(80, 'W'));
    EXPECT_EQ(row(d, 21), std::string(80, ' '));
    EXPECT_EQ(row(d, 22), std::string(80, ' '));
    EXPECT_EQ(d.cell(22 * 80 + 5) >> 8, 0x1B);
    EXPECT_EQ(row(d, 23), std::string(80, 'X'));
    const auto hints = d.take_scroll_hints();
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].top, 1);
    EXPECT_EQ(hints[0].bottom, 22);
    EXPECT_EQ(hints[0].lines, 2);
    EXPECT_TRUE(d.take_scroll_hints().empty());
}

TEST(DisplayScroll, DownInsideARectangleLeavesTheRestAlone) {
    Display d;
    fill_rows(d);
    // Negative lines move down: within columns 10-19, row 6 gets row 5's 'F', row 9 gets row 8's
    // 'I', and row 9's own 'J' is lost.
    d.scroll(10, 5, 19, 9, -1, 0x07);
    EXPECT_EQ(row(d, 5, 10, 10), std::string(10, ' '));
    EXPECT_EQ(row(d, 6, 10, 10), std::string(10, 'F'));
    EXPECT_EQ(row(d, 9, 10, 10), std::string(10, 'I'));
    EXPECT_EQ(row(d, 5, 0, 10), std::string(10, 'F'));
    EXPECT_EQ(row(d, 10), std::string(80, 'K'));
    const auto hints = d.take_scroll_hints();
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].lines, -1);
    EXPECT_EQ(hints[0].left, 10);
}

TEST(DisplayScroll, ClearingRecordsNoScroll) {
    Display d;
    fill_rows(d);
    d.scroll(0, 0, 79, 24, 0, 0x07);  // lines 0 blanks
    EXPECT_EQ(row(d, 12), std::string(80, ' '));
    d.scroll(0, 2, 79, 3, 5, 0x07);  // more lines than rows also blanks
    // Answers for both scrolls above, as no hints were taken between them.
    EXPECT_TRUE(d.take_scroll_hints().empty());
}

TEST(DisplayScroll, CoordinatesAreClipped) {
    Display d;
    fill_rows(d);
    // Clipping leaves columns 0-79 and rows 23-24, so row 23 gets row 24's 'Y'. The hint must
    // carry the clipped edges, not those passed in.
    d.scroll(-5, 23, 200, 40, 1, 0x07);
    EXPECT_EQ(row(d, 23), std::string(80, 'Y'));
    EXPECT_EQ(row(d, 24), std::string(80, ' '));
    const auto hints = d.take_scroll_hints();
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].left, 0);
    EXPECT_EQ(hints[0].right, 79);
    EXPECT_EQ(hints[0].bottom, 24);
}

TEST(DisplayCursor, BelowTheLastRowIsInvisible) {
    Display d;
    // Column first, then row; rows run from 0 to 24, so 25 is just past the screen.
    d.set_cursor(0, 25);
    EXPECT_FALSE(d.cursor_visible());
    d.set_cursor(79, 24);
    EXPECT_TRUE(d.cursor_visible());
}

}  // namespace

// What a view needs to know: which rows changed, and whether anything did at all.
TEST(DisplayChanges, OnlyRealChangesCountAndMarkTheirRows) {
    host::Display d;
    // One bit stands for each row, bit 0 for the top one. Taking the mask clears it, which the
    // next line relies on.
    EXPECT_EQ(d.take_dirty_rows(), (1u << host::screen_rows) - 1) << "a new display is all to be drawn";
    EXPECT_EQ(d.take_dirty_rows(), 0u);
    const uint64_t g0 = d.generation();
    d.put(3 * 80 + 5, d.cell(3 * 80 + 5));  // the value it holds
    d.set_cursor(d.cursor_col(), d.cursor_row());
    EXPECT_EQ(d.generation(), g0) << "writing what is there changes nothing";
    EXPECT_EQ(d.take_dirty_rows(), 0u);
    d.put(3 * 80 + 5, 0x1F41);
    d.put(24 * 80 + 79, 0x7042);
    EXPECT_NE(d.generation(), g0);
    EXPECT_EQ(d.take_dirty_rows(), (1u << 3) | (1u << 24));
    const uint64_t g1 = d.generation();
    d.set_cursor(4, 4);
    EXPECT_NE(d.generation(), g1) << "a cursor move is a change";
    EXPECT_EQ(d.take_dirty_rows(), 0u) << "but of no row";
    d.scroll(0, 2, 79, 5, 1, 0x07);
    EXPECT_EQ(d.take_dirty_rows(), 0x3Cu) << "rows 2-5";
}
