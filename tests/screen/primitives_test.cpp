// Video set-up, colour sets and the drawing primitives.
#include <array>
#include <cstring>

#include "screen/dialogs.h"
#include "support/screen_fixture.h"

namespace zmtest {
namespace {

using screen::ColourSet;

// --- colour sets ---------------------------------------------------------------------------------

// The colour of every role in each palette, in the order of the ColourSet's fields.
struct PaletteCase {
    uint8_t palette;
    // Compared by position, so the order must follow the fields of ColourSet exactly, one byte
    // each.
    std::array<uint8_t, 22> fields;
};

class ColourSetSelect : public ScreenTest, public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(ColourSetSelect, FillsEveryFieldOfThePalette) {
    // Used only to name the field when a comparison fails. The list has to keep the same order as
    // the tables below, or a failure points at the wrong role.
    static const char* const names[22] = {"prompt",     "marked",      "info_frame",   "message_frame", "normal",
                                          "info_text",  "box_frame",   "message_text", "choice_hot",    "dialog_frame",
                                          "prompt_hot", "selection",   "choice",       "popup_bar",     "box_text",
                                          "menu_hot",   "popup_frame", "pulldown_bar", "menu_text",     "alt_bar",
                                          "value_text", "field_bar"};
    const PaletteCase& c = GetParam();
    // No expected table holds 0xEE, so a field that the selection leaves unwritten can't pass by
    // chance.
    std::memset(&s.colours, 0xEE, sizeof s.colours);
    screen::colour_set_select(s, c.palette);
    std::array<uint8_t, 22> got;
    // Reads the struct as 22 plain bytes. Adding, removing or reordering a field of ColourSet
    // means changing the names and all three tables with it.
    std::memcpy(got.data(), &s.colours, sizeof got);
    for (int i = 0; i < 22; ++i) EXPECT_EQ(got[i], c.fields[i]) << names[i] << " in palette " << int(c.palette);
}

// Monochrome uses just three attributes: 0x07 for plain text, 0x0F for bright and 0x70 for
// reverse.
constexpr std::array<uint8_t, 22> mono = {0x07, 0x0F, 0x0F, 0x0F, 0x07, 0x07, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F,
                                          0x70, 0x07, 0x70, 0x07, 0x0F, 0x0F, 0x70, 0x07, 0x70, 0x07, 0x70};
// An attribute has the background in its high digit and the foreground in its low one. The menu
// test further down repeats some of these values as literals (0x71, 0x1F, 0x1B, 0x31), so a change
// here has to be made there too.
constexpr std::array<uint8_t, 22> cga = {0x70, 0x04, 0x1E, 0x70, 0x0B, 0x1B, 0x70, 0x71, 0x1E, 0x74, 0x74,
                                         0x31, 0x1B, 0x31, 0x71, 0x71, 0x71, 0x71, 0x1F, 0x71, 0x1F, 0x47};
constexpr std::array<uint8_t, 22> ega = {0x70, 0x0C, 0x1E, 0x40, 0x0B, 0x1B, 0x76, 0x4F, 0x1E, 0x70, 0x74,
                                         0x0E, 0x1B, 0x31, 0x71, 0x13, 0x7B, 0x6F, 0x1F, 0x3F, 0x1F, 0x67};
// Palettes 1 and 7 must both give the monochrome table.
INSTANTIATE_TEST_SUITE_P(Palettes, ColourSetSelect,
                         ::testing::Values(PaletteCase{1, mono}, PaletteCase{7, mono}, PaletteCase{2, cga},
                                           PaletteCase{3, ega}));

TEST_F(ScreenTest, AnInvalidPaletteKeepsTheFieldsButRecomputesMenuBarAndScenes) {
    int hook_calls = 0;  // outlives the loop: the hook stays set for the next round
    for (uint8_t p : {4, 5, 6, 8, 200}) {
        s.recolour_hook = [] {};
        // A valid palette first, so that the fields have known values the rejected number could
        // disturb.
        screen::colour_set_select(s, screen::palette_cga);
        const ColourSet before = s.colours;
        screen::row_buffer_put_text(s.menu_bar_row, "  File   Editor");
        // 0x99 is no colour of the CGA table, so the checks below pass only if the row was really
        // recoloured.
        screen::row_buffer_set_attrs(s.menu_bar_row, 0x99, 80);
        hook_calls = 0;
        s.recolour_hook = [&] { ++hook_calls; };

        screen::colour_set_select(s, p);

        EXPECT_EQ(std::memcmp(&before, &s.colours, sizeof before), 0) << "palette " << int(p);
        EXPECT_EQ(hook_calls, 1);
        // The text starts with two blanks, which puts F at index 2 and i at index 3. The attribute
        // is the high byte of a cell, the character the low one.
        EXPECT_EQ(s.menu_bar_row[2] >> 8, before.menu_hot) << "F is hot";
        EXPECT_EQ(s.menu_bar_row[3] >> 8, before.menu_text);
        // Index 79 lies beyond the text: the whole row is recoloured, not just the words.
        EXPECT_EQ(s.menu_bar_row[79] >> 8, before.menu_text);
        s.recolour_hook = [] {};  // the counter ends with this pass
    }
}

TEST_F(ScreenTest, MenuBarRowMarksOnlyTheFourMenuLetters) {
    for (auto& c : s.menu_bar_row) c = ' ';
    screen::row_buffer_put_text(s.menu_bar_row, "  File   Editor   Search   Utilities");
    screen::colour_set_select(s, screen::palette_ega);
    std::string hot;
    // Collects the character of each cell that has the hot colour, in row order. This works
    // because menu_hot (0x13) and menu_text (0x1F) differ in the EGA palette; with equal colours
    // the whole row would be collected.
    for (int i = 0; i < 80; ++i)
        if ((s.menu_bar_row[i] >> 8) == s.colours.menu_hot) hot += static_cast<char>(s.menu_bar_row[i] & 0xFF);
    EXPECT_EQ(hot, "FESU");
}

// The CGA palette makes every menu role visible as a colour of its own.
TEST_F(ScreenTest, PullDownAndPopUpMenusDrawInTheirRolesColours) {
    screen::colour_set_select(s, screen::palette_cga);
    // Has to follow the choice of palette, as the pull-down and pop-up colours used below are
    // expected in CGA values.
    screen::menu_colours_build(s);
    // Two items with the second one current: row 6 shows an item in its plain colour and row 7
    // shows the bar.
    screen::PopupMenu m{30, 5, 45, 8, 2, 2, 0, 0, "One\nTwo", "OT"};
    screen::SaveBuffer buf;

    // The set in use decides the frame's line style as well as the colours. Both frames are 0x71
    // in this palette, so the corner character, 218 or 201, is what tells them apart.
    screen::menu_colours_use(s, s.pulldown_colours);
    screen::popup_open(s, m, buf);
    EXPECT_EQ(ch(30, 5), 218) << "single frame";
    EXPECT_EQ(attr(30, 5), 0x71) << "frame in menu_hot";
    EXPECT_EQ(attr(32, 6), 0x1F) << "items in menu_text";
    EXPECT_EQ(attr(32, 7), 0x71) << "bar in pulldown_bar\n" << dump();
    screen::popup_close(s, m, buf);

    screen::menu_colours_use(s, s.popup_colours);
    screen::popup_open(s, m, buf);
    EXPECT_EQ(ch(30, 5), 201) << "double frame";
    EXPECT_EQ(attr(30, 5), 0x71) << "frame in popup_frame";
    EXPECT_EQ(attr(32, 6), 0x1B) << "items in info_text";
    EXPECT_EQ(attr(32, 7), 0x31) << "bar in popup_bar\n" << dump();
    screen::popup_close(s, m, buf);
}

// --- video set-up ----------------------------------------------------------------------------

struct VideoCase {
    int mode;
    bool ega;
    uint8_t palette;  // as configured; 0 unset
    // When true, the mode is tested even if a palette is already configured.
    bool check_mode;
    bool ok;
    // Looked at only when ok is true; the failing cases put 0 here.
    uint8_t palette_after;
    bool mono_memory;
};

class VideoSetup : public ::testing::TestWithParam<VideoCase> {};

TEST_P(VideoSetup, ChoosesPaletteAndMemory) {
    const VideoCase& c = GetParam();
    host::HeadlessHost h;
    h.mode = c.mode;
    h.ega = c.ega;
    screen::Screen s(h);
    s.palette = c.palette;
    const bool ok = screen::video_setup(s, c.check_mode);
    ASSERT_EQ(ok, c.ok);
    if (!ok) {
        EXPECT_EQ(h.out, "80 column MDA/CGA/EGA/VGA required.\n\n");
        // After a refusal just the message is checked, not the palette or the colours.
        return;
    }
    EXPECT_TRUE(h.out.empty());
    EXPECT_EQ(s.palette, c.palette_after);
    EXPECT_EQ(s.mono_memory, c.mono_memory);
    ColourSet expect = c.palette_after == 2   ? screen::colour_set_cga()
                       : c.palette_after == 3 ? screen::colour_set_ega()
                                              : screen::colour_set_mono();
    EXPECT_EQ(std::memcmp(&expect, &s.colours, sizeof expect), 0);
}

// The palette and the memory are separate results: mode 7 gives palette 1 with monochrome memory,
// while palette 1 configured in mode 3 keeps colour memory. Mode 0 passes with a configured
// palette as long as check_mode is false, and fails with palette 3 once it is true.
INSTANTIATE_TEST_SUITE_P(
    Modes, VideoSetup,
    ::testing::Values(VideoCase{7, false, 0, false, true, 1, true},   // monochrome adapter
                      VideoCase{3, false, 0, false, true, 2, false},  // CGA: EGA call unanswered
                      VideoCase{3, true, 0, false, true, 3, false},   // EGA or VGA
                      VideoCase{2, true, 0, false, true, 3, false},   // black and white mode on a VGA
                      VideoCase{3, true, 1, false, true, 1, false},   // MONO option on a colour adapter
                      VideoCase{0, true, 1, false, true, 1, false},   // a set palette skips the check
                      VideoCase{0, true, 0, false, false, 0, false},  // unusable mode
                      VideoCase{0, true, 3, true, false, 0, false},   // the configuration program always checks
                      VideoCase{1, true, 0, false, false, 0, false}));

TEST(ScreenBegin, ATerminalThatCanNotHoldTheScreenGetsTheProgramsMessage) {
    // A set palette skips the mode test; the screen's start is where such a terminal shows.
    host::HeadlessHost h;
    h.mode = 0;
    h.screen_usable = false;
    screen::Screen s(h);
    s.palette = screen::palette_mono;
    ASSERT_TRUE(screen::video_setup(s, false));
    EXPECT_FALSE(screen::screen_begin(s));
    EXPECT_EQ(h.out, "80 column MDA/CGA/EGA/VGA required.\n\n");
    // Emptied so that the last check sees only what the second start writes. The same Screen can
    // be started again after a failed start.
    h.out.clear();
    h.screen_usable = true;
    EXPECT_TRUE(screen::screen_begin(s));
    EXPECT_TRUE(h.out.empty());
}

TEST_F(ScreenTest, CursorHideParksTheCursorBelowTheLastRow) {
    screen::cursor_put(s, 10, 5);
    EXPECT_TRUE(h.display.cursor_visible());
    screen::cursor_hide(s);
    // The display counts rows and columns from 0 while cursor_put counts from 1, so the last
    // visible row is 24 here and 25 is the first one below it.
    EXPECT_EQ(h.display.cursor_row(), 25);  // row 26 counted from 1
    EXPECT_EQ(h.display.cursor_col(), 0);
    EXPECT_FALSE(h.display.cursor_visible());
}

// --- cell writes ----------------------------------------------------------------------------

TEST_F(ScreenTest, CellsFillRunsOnIntoTheNextRowAndCountZeroWritesNothing) {
    const Cells before = cells();
    screen::cells_fill(s, 'X', 0x1E, 10, 3, 0);
    EXPECT_EQ(cells(), before);

    // Four cells from column 79: two fill columns 79 and 80 of row 3, the other two land in
    // columns 1 and 2 of row 4. The rectangle given to changes_outside covers the first pair,
    // which leaves 2 changes outside.
    screen::cells_fill(s, 'X', 0x1E, 79, 3, 4);
    EXPECT_EQ(bytes(79, 3, 2), "XX");
    EXPECT_EQ(bytes(1, 4, 2), "XX");
    EXPECT_EQ(attr(2, 4), 0x1E);
    EXPECT_EQ(changes_outside(before, cells(), 79, 3, 80, 3), 2);
}

// The first column is the one the text started in, here 10, not column 1 of the screen.
TEST_F(ScreenTest, TextPutNewlineStartsAgainAtTheFirstColumn) {
    const Cells before = cells();
    screen::text_put(s, "A\nB", 10, 5, 0x4F);
    EXPECT_EQ(ch(10, 5), 'A');
    EXPECT_EQ(ch(10, 6), 'B');
    EXPECT_EQ(attr(10, 6), 0x4F);
    EXPECT_EQ(ch(11, 5), before[(5 - 1) * 80 + 10] & 0xFF) << "the newline writes nothing";
    EXPECT_EQ(changes_outside(before, cells(), 10, 5, 10, 6), 0);
}

TEST_F(ScreenTest, TextPutDoesNotClipAtTheRowEnd) {
    screen::text_put(s, "ABCD", 79, 2, 0x07);
    EXPECT_EQ(bytes(79, 2, 2), "AB");
    EXPECT_EQ(bytes(1, 3, 2), "CD");
}

TEST_F(ScreenTest, TextPutPaddedStopsAtColumn80) {
    const Cells before = cells();
    screen::text_put_padded(s, "0123456789", 75, 7, 0x1F);
    // Columns 75 to 80 hold six cells, so the last four digits are dropped instead of running on
    // into row 8.
    EXPECT_EQ(bytes(75, 7, 6), "012345");
    EXPECT_EQ(changes_outside(before, cells(), 75, 7, 80, 7), 0) << dump();

    screen::text_put_padded(s, "ab\ncd", 70, 8, 0x1F);
    // Five characters, the newline among them, and six blanks fill the 11 cells from column 70 to
    // 80.
    EXPECT_EQ(bytes(70, 8, 11), "ab\ncd      ") << "newlines are ordinary characters";
    EXPECT_EQ(attr(80, 8), 0x1F);
    // Index 8 * 80 is the first cell of row 9, where a write past column 80 would show.
    EXPECT_EQ(cells()[8 * 80], before[8 * 80]);
}

TEST_F(ScreenTest, AttrsFillAndCellAttrSetKeepCharacters) {
    const Cells before = cells();
    screen::attrs_fill(s, 5, 5, 3, 0x70);
    screen::cell_attr_set(s, 1, 1, 0x0E);
    for (int x = 5; x <= 7; ++x) {
        EXPECT_EQ(attr(x, 5), 0x70);
        EXPECT_EQ(ch(x, 5), before[4 * 80 + x - 1] & 0xFF);
    }
    EXPECT_EQ(screen::cell_attr_get(s, 1, 1), 0x0E);
    EXPECT_EQ(ch(1, 1), before[0] & 0xFF);
    EXPECT_EQ(attr(8, 5), before[4 * 80 + 7] >> 8);
}

// --- boxes ------------------------------------------------------------------------------------

struct BoxCase {
    bool dbl;
    // The corners go clockwise from the top left, then come the horizontal and vertical line
    // characters.
    uint8_t tl, tr, br, bl, hz, vt;
};

class BoxDraw : public ScreenTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxDraw, FramesTheEdgeAndClearsOnlyTheInterior) {
    const BoxCase& c = GetParam();
    const Cells before = cells();
    if (c.dbl)
        screen::box_double(s, 20, 20, 60, 22, 0x40, 0x4F);
    else
        screen::box_single(s, 20, 20, 60, 22, 0x40, 0x4F);

    EXPECT_EQ(ch(20, 20), c.tl);
    EXPECT_EQ(ch(60, 20), c.tr);
    EXPECT_EQ(ch(60, 22), c.br);
    EXPECT_EQ(ch(20, 22), c.bl);
    for (int x = 21; x <= 59; ++x) {
        EXPECT_EQ(ch(x, 20), c.hz);
        EXPECT_EQ(ch(x, 22), c.hz);
        EXPECT_EQ(attr(x, 22), 0x40);
    }
    EXPECT_EQ(ch(20, 21), c.vt);
    EXPECT_EQ(ch(60, 21), c.vt);
    EXPECT_EQ(attr(60, 21), 0x40);
    // A one-row interior of 39 cells.
    EXPECT_EQ(bytes(21, 21, 39), std::string(39, ' '));
    for (int x = 21; x <= 59; ++x) EXPECT_EQ(attr(x, 21), 0x4F);
    EXPECT_EQ(changes_outside(before, cells(), 20, 20, 60, 22), 0) << dump();
}

// Line-drawing characters of code page 437.
INSTANTIATE_TEST_SUITE_P(Frames, BoxDraw,
                         ::testing::Values(BoxCase{false, 218, 191, 217, 192, 196, 179},
                                           BoxCase{true, 201, 187, 188, 200, 205, 186}));

TEST_F(ScreenTest, WindowSaveAndRestoreBringBackTheRectangle) {
    const Cells before = cells();
    const screen::ScreenWindow w{15, 11, 63, 14};
    screen::SaveBuffer buf;
    screen::window_save(s, w, buf);
    // Both edges count: 63 - 15 + 1 = 49 columns by 14 - 11 + 1 = 4 rows.
    EXPECT_EQ(buf.size(), 49u * 4u);
    EXPECT_EQ(buf[0], before[10 * 80 + 14]);
    // One saved row is 49 cells, so entry 49 is the left cell of row 12.
    EXPECT_EQ(buf[49], before[11 * 80 + 14]) << "row by row";

    screen::box_single(s, 15, 11, 63, 14, 0x70, 0x71);
    screen::text_put(s, "over the box", 17, 12, 0x71);
    screen::window_restore(s, w, buf);
    EXPECT_EQ(cells(), before) << dump();
}

TEST_F(ScreenTest, WindowClearAndScrollWorkOnTheRectangleOnly) {
    const Cells before = cells();
    // Rows 3 to 5 move up by one and row 5, now vacated, is filled with blanks in 0x17.
    screen::window_scroll(s, 2, 2, 10, 5, screen::ScrollDir::up, 1, 0x17);
    EXPECT_EQ(h.display.cell(1 * 80 + 1), before[2 * 80 + 1]) << "row 3 moved to row 2";
    EXPECT_EQ(ch(2, 5), ' ');
    EXPECT_EQ(attr(2, 5), 0x17);
    EXPECT_EQ(changes_outside(before, cells(), 2, 2, 10, 5), 0);

    // Scrolling down by two vacates the top two rows, 2 and 3.
    screen::window_scroll(s, 2, 2, 10, 5, screen::ScrollDir::down, 2, 0x17);
    EXPECT_EQ(bytes(2, 2, 9), std::string(9, ' '));
    EXPECT_EQ(bytes(2, 3, 9), std::string(9, ' '));

    screen::screen_clear(s, 0x0B);
    // Attribute 0x0B in the high byte, a blank (0x20) in the low one.
    for (int i = 0; i < host::screen_cells; ++i) ASSERT_EQ(h.display.cell(i), 0x0B20);
}

// --- snow checking ----------------------------------------------------------------------------

TEST_F(ScreenTest, SnowCheckPollsTheRetraceOncePerCell) {
    s.snow_check = 0;
    screen::cells_fill(s, 'x', 0x07, 1, 1, 10);
    screen::text_put(s, "abc", 1, 2, 0x07);
    EXPECT_EQ(s.retrace_polls, 0u);

    // The counter is not reset from here on, so each expected number includes the polls before it.
    s.snow_check = 1;
    screen::cells_fill(s, 'x', 0x07, 1, 1, 10);
    EXPECT_EQ(s.retrace_polls, 10u);
    screen::text_put_padded(s, "AB", 75, 3, 0x07);
    // Columns 75 to 80 are six cells, two letters and four blanks: 10 + 6 = 16.
    EXPECT_EQ(s.retrace_polls, 16u) << "the padding blanks wait too";
    screen::box_single(s, 1, 1, 5, 3, 0x07, 0x07);
    // A box of 5 by 3 has 15 cells, and 3 of them are interior, which leaves 12 for the frame.
    EXPECT_EQ(s.retrace_polls, 16u + 12u) << "the frame cells, not the cleared interior";
    screen::cell_attr_set(s, 1, 1, 0x70);
    screen::attrs_fill(s, 1, 1, 3, 0x07);
    // Changing attributes alone waits too: one cell and then three bring 28 to 32.
    EXPECT_EQ(s.retrace_polls, 32u);
}

// --- row buffers -------------------------------------------------------------------------------

TEST_F(ScreenTest, HotCharactersAreCapitalsDigitsAndArrows) {
    std::string hot;
    for (int c = 0; c < 256; ++c)
        if (screen::is_hot_char(static_cast<uint8_t>(c))) hot += static_cast<char>(c);
    // In code order, hence the arrows first. 0x1B is both the left arrow and the code of ESC. The
    // two literals stay apart because a hex escape takes every hex digit after it, so "\x1b"
    // joined to "0123" would be read as one number.
    EXPECT_EQ(hot, std::string("\x18\x19\x1a\x1b") + "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

}  // namespace
}  // namespace zmtest
