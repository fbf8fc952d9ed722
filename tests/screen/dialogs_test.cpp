// The prompt line, message box, yes/no question, input box, letter choice and menus.
#include <cstring>
#include <optional>
#include <set>

#include "screen/dialogs.h"
#include "support/menu_values.h"
#include "support/screen_fixture.h"

namespace zmtest {
namespace {

using host::Tone;

// --- prompt line -------------------------------------------------------------------------------

TEST_F(ScreenTest, PromptTextsAreTheEighteenLinesWithSingleByteArrows) {
    // The texts are numbered from 0, and prompt_show takes the same number: prompt 14 below is
    // t[14], the ESC line. A line longer than 80 bytes would not fit row 25.
    const auto& t = screen::main_prompt_texts();
    ASSERT_EQ(t.size(), 18u);
    for (const auto& line : t) EXPECT_LE(line.size(), 80u) << line;
    // The arrows are single bytes in the PC character set (0x18 up, 0x19 down, 0x1b left, 0x1a
    // right), so one byte stays one column and the column checks below can count bytes.
    EXPECT_EQ(t[0].substr(0, 15), "  LOAD FILE: \x18\x19");
    EXPECT_EQ(t[6].substr(0, 17), " TIME CODE:   \x1b \x1a");
    EXPECT_EQ(t[13].substr(0, 4), " \x18\x19 ");
    EXPECT_EQ(t[11], " F3-edit    F5-set    F6-entry    F7-trim mode    F8-print    ALT X-quit");
    EXPECT_EQ(t[14], " ESC to cancel....");
    EXPECT_EQ(t[17], " ERROR ");
}

// The text is 16 characters long and the other 64 columns must come out as spaces in the same
// attribute. Otherwise the tail of a longer prompt would remain behind a shorter one.
TEST_F(ScreenTest, PromptTextBlanksTheWholeRow) {
    screen::prompt_text(s, " Saving file ...", 0xF0);
    EXPECT_EQ(bytes(1, 25, 80), std::string(" Saving file ...") + std::string(64, ' '));
    for (int x = 1; x <= 80; ++x) ASSERT_EQ(attr(x, 25), 0xF0);
}

// The columns of row 25 that carry prompt_hot after prompt_show.
std::set<int> hot_columns(const host::Display& d, uint8_t hot) {
    // Goes by attribute and not by character, so it works only while the hot colour differs from
    // the prompt colour; if they were equal, every column would be returned. Columns count from 1.
    std::set<int> cols;
    for (int x = 1; x <= 80; ++x)
        if (attr_at(d, x, 25) == hot) cols.insert(x);
    return cols;
}

// Prompt 14 starts with a space, so its capitals E, S and C stand in columns 2 to 4, while the
// small letters and the dots keep the plain prompt colour.
TEST_F(ScreenTest, PromptShowPicksOutHotCharacters) {
    screen::prompt_show(s, 14);
    EXPECT_EQ(row_text(h.display, 25).substr(0, 18), " ESC to cancel....");
    EXPECT_EQ(hot_columns(h.display, s.colours.prompt_hot), (std::set<int>{2, 3, 4}));
    EXPECT_EQ(attr(5, 25), s.colours.prompt);
    EXPECT_EQ(attr(80, 25), s.colours.prompt);

    // In t[6] the left arrow is in column 15, a space in 16 and the right arrow in 17, so both
    // arrows must be hot and the gap between them must not.
    screen::prompt_show(s, 6);  // the arrows count as hot
    const std::set<int> hot = hot_columns(h.display, s.colours.prompt_hot);
    EXPECT_TRUE(hot.count(15) && hot.count(17)) << dump();
    EXPECT_FALSE(hot.count(16));
    EXPECT_FALSE(hot.count(21)) << "+ is not hot";
}

// The set shows the rule character by character: E is column 2, F10 is columns 7 to 9 and S is
// column 11. Capitals and digits are hot; the small letters, the dash and the spaces are not.
TEST_F(ScreenTest, PromptShowTextTakesTheTextItself) {
    s.config_program = true;
    screen::prompt_show_text(s, " Esc  F10-Save");
    EXPECT_EQ(bytes(1, 25, 14), " Esc  F10-Save");
    EXPECT_EQ(hot_columns(h.display, s.colours.prompt_hot), (std::set<int>{2, 7, 8, 9, 11}));
}

// --- message box -------------------------------------------------------------------------------

TEST_F(ScreenTest, MessageBoxShowsTheTextBeepsAndRestores) {
    const Cells before = cells();
    // With no key pushed, the box stops at its wait for a key, before it puts the screen back, so
    // the checks below see it still drawn. Other tests here look at an open dialog in the same
    // way.
    ASSERT_EQ(run_keys([&] { screen::message_box(s, "File not found"); }), Ran::keys_ran_out);
    EXPECT_EQ(bytes(21, 21, 14), "File not found");
    EXPECT_EQ(attr(21, 21), s.colours.message_text);
    EXPECT_EQ(bytes(33, 22, 13), "Press any key");
    EXPECT_EQ(attr(33, 22), s.colours.message_frame);
    EXPECT_EQ(ch(20, 20), 218);
    EXPECT_EQ(attr(20, 20), s.colours.message_frame);
    EXPECT_FALSE(h.display.cursor_visible());
    EXPECT_EQ(h.tones, (std::vector<Tone>{{1000, 300}}));
    EXPECT_EQ(changes_outside(before, cells(), 20, 20, 60, 22), 0);

    h.tones.clear();
    // The first run left its box on the screen. Filling the pattern again brings back the cells
    // held in before, so the comparison below measures only what the second box leaves behind.
    fill_pattern();
    h.push_keys({'x'});
    screen::message_box(s, "File not found");
    EXPECT_EQ(cells(), before) << dump();
    EXPECT_EQ(h.tones.size(), 1u);
}

// Sound is asked for through a callback. Running out of keys proves that the silent box still
// stopped to wait and did not return at once.
TEST_F(ScreenTest, MessageBoxWithSoundOffIsSilentButWaits) {
    s.sound_off = [] { return true; };
    ASSERT_EQ(run_keys([&] { screen::message_box(s, "Disk full"); }), Ran::keys_ran_out) << "it still waits";
    EXPECT_TRUE(h.tones.empty());
}

// If the box took only part of the extended key, the next key_read would return the rest of it
// instead of the z.
TEST_F(ScreenTest, AnExtendedKeyClosesTheMessageBoxAndIsConsumedWhole) {
    h.push_keys({k::right, 'z'});
    screen::message_box(s, "Done");
    EXPECT_EQ(screen::key_read(s), 'z');
}

// The interior runs from column 21 to 59, which is 39 characters of an 80-character path. The
// configuration program shows one less, 38, and keeps column 59 blank before the frame.
TEST_F(ScreenTest, MessageBoxCutsALongTextToItsInterior) {
    const std::string path = "C:\\" + std::string(77, 'P');  // an 80-character path
    for (bool config : {false, true}) {
        fill_pattern();
        const Cells before = cells();
        s.config_program = config;
        ASSERT_EQ(run_keys([&] { screen::message_box(s, path.c_str()); }), Ran::keys_ran_out);
        const int shown = config ? 38 : 39;
        EXPECT_EQ(bytes(21, 21, shown), path.substr(0, static_cast<size_t>(shown)));
        if (config) {
            EXPECT_EQ(ch(59, 21), ' ');
        }
        EXPECT_EQ(ch(60, 21), 179) << "the frame stays";
        EXPECT_EQ(changes_outside(before, cells(), 20, 20, 60, 22), 0) << dump();
    }
}

// The text ends at the first newline. The ninth cell is already blank, and row 22 still holds the
// horizontal line of the frame (196) where a second line would have begun.
TEST_F(ScreenTest, MessageBoxShowsOneRowOnly) {
    const Cells before = cells();
    ASSERT_EQ(run_keys([&] { screen::message_box(s, "Line one\nLine two\nLine three"); }), Ran::keys_ran_out);
    EXPECT_EQ(bytes(21, 21, 9), "Line one ");
    EXPECT_EQ(ch(21, 22), 196);
    EXPECT_EQ(changes_outside(before, cells(), 20, 20, 60, 22), 0) << dump();
}

// --- yes/no question ---------------------------------------------------------------------------

struct YesNoCase {
    // The answer has to be the last key, because the test also checks that nothing is left
    // waiting. Keys before it are ones the question must skip.
    std::vector<int> keys;
    screen::Answer result;
};

class AskYesNo : public ScreenTest, public ::testing::WithParamInterface<YesNoCase> {};

// The question travels through s.question_text, not through an argument. After the answer the text
// is empty again, so a question cannot show up in a later box that did not set its own.
TEST_P(AskYesNo, AnswersAndRestores) {
    const Cells before = cells();
    screen::question_set(s, "Save C:\\LOGS\\A.LOG?");
    h.push_keys(GetParam().keys);
    EXPECT_EQ(screen::ask_yes_no(s, 0), GetParam().result);
    EXPECT_EQ(cells(), before) << dump();
    EXPECT_EQ(s.question_text[0], 0);
    EXPECT_FALSE(h.key_waiting()) << "the answer is the last key";
}

// Enter counts as yes. In the last case x, F1, Alt Y and 1 are all passed over, so Alt Y is not
// taken for Y, and the N decides.
INSTANTIATE_TEST_SUITE_P(Keys, AskYesNo,
                         ::testing::Values(YesNoCase{{'Y'}, screen::Answer::yes}, YesNoCase{{'y'}, screen::Answer::yes},
                                           YesNoCase{{k::enter}, screen::Answer::yes},
                                           YesNoCase{{'n'}, screen::Answer::no},
                                           YesNoCase{{k::esc}, screen::Answer::escape},
                                           YesNoCase{{'x', k::f1, k::alt_y, '1', 'N'}, screen::Answer::no}));

TEST_F(ScreenTest, AskYesNoDrawsOnItsRow) {
    // Row 0 stands for the usual place, with the top of the frame on row 20. Another number is
    // itself the top row, so 5 gives a box on rows 5 to 7.
    for (int row : {0, 5}) {
        fill_pattern();
        const Cells before = cells();
        const int r = row ? row : 20;
        screen::question_set(s, "Replace existing file?");
        ASSERT_EQ(run_keys([&] { screen::ask_yes_no(s, row); }), Ran::keys_ran_out);
        EXPECT_EQ(ch(16, r), 218);
        EXPECT_EQ(ch(64, r + 2), 217);
        EXPECT_EQ(attr(16, r), s.colours.dialog_frame);
        EXPECT_EQ(bytes(27, r + 2, 27), "Press Y or N, ESC to cancel");
        EXPECT_EQ(attr(27, r + 2), s.colours.dialog_frame);
        EXPECT_EQ(bytes(18, r + 1, 22), "Replace existing file?");
        EXPECT_EQ(attr(18, r + 1), s.colours.box_text);
        EXPECT_EQ(changes_outside(before, cells(), 16, r, 64, r + 2), 0) << dump();
    }
}

// The text starts in column 18 and the frame is in column 64, which leaves 46 columns for the 80
// characters. One more would overwrite the frame.
TEST_F(ScreenTest, AskYesNoCutsALongQuestionToTheInterior) {
    const Cells before = cells();
    const std::string q = "Save C:\\" + std::string(71, 'Q') + "?";  // 80 characters
    screen::question_set(s, q);
    ASSERT_EQ(run_keys([&] { screen::ask_yes_no(s, 0); }), Ran::keys_ran_out);
    EXPECT_EQ(bytes(18, 21, 46), q.substr(0, 46));
    EXPECT_EQ(ch(64, 21), 179);
    EXPECT_EQ(changes_outside(before, cells(), 16, 20, 64, 22), 0) << dump();
}

// Here row 0 means top row 7, and the box lies ten columns further right, from 26 to 74. The
// question has 73 characters, so it would run through the frame at column 74 if it were not cut.
TEST_F(ScreenTest, AskYesNoOfTheConfigurationProgramUsesItsOwnBox) {
    s.config_program = true;
    const Cells before = cells();
    screen::question_set(s, "Save changes?" + std::string(60, '!'));
    ASSERT_EQ(run_keys([&] { screen::ask_yes_no(s, 0); }), Ran::keys_ran_out);
    EXPECT_EQ(ch(26, 7), 218);
    EXPECT_EQ(ch(74, 9), 217);
    EXPECT_EQ(bytes(37, 9, 27), "Press Y or N, ESC to cancel");
    EXPECT_EQ(bytes(28, 8, 13), "Save changes?");
    EXPECT_EQ(ch(74, 8), 179);
    EXPECT_EQ(changes_outside(before, cells(), 26, 7, 74, 9), 0) << dump();

    fill_pattern();
    h.push_keys({'y'});
    EXPECT_EQ(screen::ask_yes_no(s, 0), screen::Answer::yes);
    EXPECT_EQ(cells(), before);
}

// --- input box ---------------------------------------------------------------------------------

class AskLine : public ScreenTest {
protected:
    // Everything but the prompt line, which ask_line leaves showing prompt 14.
    int changes_above_prompt(const Cells& before) const {
        // The first 24 * 80 cells are rows 1 to 24. Row 25 is left out because ask_line changes it
        // and does not put it back.
        int n = 0;
        for (int i = 0; i < 24 * 80; ++i)
            if (before[i] != cells()[i]) ++n;
        return n;
    }
};

// The old value has 5 characters, so the selection bar covers columns 17 to 21 and column 22 is
// back in the box colour. The cursor starts on the first character.
TEST_F(AskLine, ShowsTheLabelAndTheOldValueSelected) {
    const Cells before = cells();
    ASSERT_EQ(run_keys([&] { screen::ask_line(s, "File Mask:", "*.LOG", 45); }), Ran::keys_ran_out);
    EXPECT_EQ(bytes(17, 12, 10), "File Mask:");
    EXPECT_EQ(bytes(17, 13, 6), "*.LOG ");
    EXPECT_EQ(attr(17, 13), s.colours.field_bar);
    EXPECT_EQ(attr(21, 13), s.colours.field_bar);
    EXPECT_EQ(attr(22, 13), s.colours.box_text);
    EXPECT_EQ(ch(15, 11), 218);
    EXPECT_EQ(ch(63, 14), 217);
    EXPECT_EQ(attr(15, 11), s.colours.dialog_frame);
    // The display counts cursor positions from 0, while columns and rows in these tests count from
    // 1.
    EXPECT_EQ(h.display.cursor_col() + 1, 17);
    EXPECT_EQ(h.display.cursor_row() + 1, 13);
    EXPECT_EQ(bytes(1, 25, 18), " ESC to cancel....");
    // The last argument ends the comparison at row 24, since row 25 now shows the ESC prompt.
    EXPECT_EQ(changes_outside(before, cells(), 15, 11, 63, 14, 24), 0);
}

// The old value starts out selected, so the first typed character replaces it: the result is NEW
// and not OLDNEW. Esc drops the edit altogether, and the caller gets nullopt rather than the XY
// typed so far.
TEST_F(AskLine, EnterAcceptsAndEscCancels) {
    const Cells before = cells();
    h.push_text("NEW");
    h.push_keys({k::enter});
    EXPECT_EQ(screen::ask_line(s, "Name:", "OLD", 20), "NEW");
    EXPECT_EQ(changes_above_prompt(before), 0) << dump();
    EXPECT_FALSE(h.display.cursor_visible());

    h.push_text("XYZ");
    h.push_keys({k::backspace, k::esc});
    EXPECT_EQ(screen::ask_line(s, "Name:", "NEW", 20), std::nullopt);
    EXPECT_EQ(changes_above_prompt(before), 0) << dump();
}

// The caller asks for 80, but the box holds 45. Of the 50 characters typed the first 45 are kept,
// and each of the 5 refused ones gives one tone.
TEST_F(AskLine, TheMaximumIsCappedAt45) {
    h.push_text(std::string(50, 'a'));
    h.push_keys({k::enter});
    EXPECT_EQ(screen::ask_line(s, "Path:", "", 80), std::string(45, 'a'));
    EXPECT_EQ(h.tones, std::vector<Tone>(5, Tone{500, 80}));
}

// The value has 60 characters and the field 45, in columns 17 to 61, so the rest must not reach
// the frame in column 63. Esc returns nullopt even after a key in the shortened field, so the
// caller still has its own full value.
TEST_F(AskLine, ALongOldValueStaysInsideTheBoxAndComesBackOnEsc) {
    const Cells before = cells();
    const std::string old = "C:\\" + std::string(57, 'D');  // 60 characters
    ASSERT_EQ(run_keys([&] { screen::ask_line(s, "Drive/Path:", old, 80); }), Ran::keys_ran_out);
    EXPECT_EQ(bytes(17, 13, 45), old.substr(0, 45));
    EXPECT_EQ(ch(63, 13), 179);
    EXPECT_EQ(changes_outside(before, cells(), 15, 11, 63, 14, 24), 0) << dump();

    fill_pattern();
    h.push_keys({k::end, 'x', k::esc});
    EXPECT_EQ(screen::ask_line(s, "Drive/Path:", old, 80), std::nullopt);
}

// A value longer than the field is shown cut, yet Enter without an edit must not shorten it: all
// 60 characters come back. Once edited, the result is what the field holds. Backspace at the end
// takes the 45th character, leaving 44, and the hidden 15 are gone.
TEST_F(AskLine, EnterOnALongValueAsShownGivesTheWholeValueBack) {
    const std::string old = "C:\\" + std::string(57, 'D');  // 60 characters, 45 shown
    h.push_keys({k::enter});
    EXPECT_EQ(screen::ask_line(s, "Drive/Path:", old, 80), old);

    // An edit gives what was edited.
    h.push_keys({k::end, k::backspace, k::enter});
    EXPECT_EQ(screen::ask_line(s, "Drive/Path:", old, 80), old.substr(0, 44));
}

// The whole screen is compared, row 25 included, because in this mode ask_line does not put up the
// ESC prompt.
TEST_F(AskLine, TheConfigurationProgramKeepsThePromptLine) {
    s.config_program = true;
    const Cells before = cells();
    h.push_keys({k::esc});
    EXPECT_EQ(screen::ask_line(s, "Lines per page:", "", 3), std::nullopt);
    EXPECT_EQ(cells(), before);
}

// --- letter choice -----------------------------------------------------------------------------

struct ChoiceCase {
    std::vector<int> keys;
    // The position of the chosen letter in the key string, counted from 1; nullopt stands for Esc.
    std::optional<int> result;
};

class AskChoice : public ScreenTest, public ::testing::WithParamInterface<ChoiceCase> {};

// The choice is drawn over row 24, so when it ends the caller's status line must be drawn again
// through the callback, exactly once, whether a letter or Esc ended it.
TEST_P(AskChoice, AnswersThePositionOrNothingForEsc) {
    int redraws = 0;
    s.status_redraw = [&] { ++redraws; };
    h.push_keys(GetParam().keys);
    EXPECT_EQ(screen::ask_choice(s, "  All scenes or Marked scenes ... or ESC", "AM"), GetParam().result);
    EXPECT_EQ(redraws, 1) << "the status line is drawn again";
    EXPECT_FALSE(h.key_waiting());
}

// Small letters match capitals, so m gives 2 with the keys AM. Enter chooses nothing here, as
// there is no current item, and Alt A is not taken for A.
INSTANTIATE_TEST_SUITE_P(Keys, AskChoice,
                         ::testing::Values(ChoiceCase{{'a'}, 1}, ChoiceCase{{'A'}, 1}, ChoiceCase{{'M'}, 2},
                                           ChoiceCase{{k::esc}, std::nullopt}, ChoiceCase{{k::f7, 'x', 'm'}, 2},
                                           ChoiceCase{{k::alt_a, k::enter, k::esc}, std::nullopt}));

TEST_F(ScreenTest, AskChoiceDrawsRow24WithBlinkingHotLetters) {
    const Cells before = cells();
    ASSERT_EQ(run_keys([&] { screen::ask_choice(s, "  In point or Out point ... or ESC", "IO"); }), Ran::keys_ran_out);
    EXPECT_EQ(row_text(h.display, 24), "  In point or Out point ... or ESC" + std::string(46, ' '));
    // Bit 7 of a text attribute is the blink bit, so a hot letter carries the choice_hot colour
    // with 0x80 added.
    const uint8_t hot = s.colours.choice_hot | 0x80;
    std::string picked;
    for (int x = 1; x <= 80; ++x) {
        if (attr(x, 24) == hot)
            picked += static_cast<char>(ch(x, 24));
        else
            EXPECT_EQ(attr(x, 24), s.colours.choice) << x;
    }
    // Collected from left to right, the blinking cells are the capitals of the line: I, O and then
    // ESC.
    EXPECT_EQ(picked, "IOESC");
    EXPECT_EQ(h.display.cursor_col(), 0);
    EXPECT_EQ(h.display.cursor_row(), 23);
    EXPECT_EQ(changes_outside(before, cells(), 1, 24, 80, 24), 0);
}

// Positions count from 1 and the first match wins, so S in SEDRS is 1 and not 5. Key 0 must not
// match the end of the string, and 0x141 must not match A (0x41), so the key is compared whole and
// not by its low byte.
TEST(KeyIndex, FindsTheFirstEqualByte) {
    struct Case {
        int key;
        const char* keys;
        std::optional<int> pos;
    } cases[] = {{'A', "AM", 1},    {'M', "AM", 2},          {'X', "AM", std::nullopt}, {27, "MUHRSCE\x1b", 8},
                 {'S', "SEDRS", 1}, {0, "AM", std::nullopt}, {'A', "", std::nullopt},   {0x141, "A", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(screen::key_index(c.key, c.keys), c.pos) << c.key << " in " << c.keys;
}

// --- menus -------------------------------------------------------------------------------------

class Menu : public ScreenTest {
protected:
    // Seven items with the trailing ESC hot key.
    screen::PopupMenu m{
        30, 5, 50, 13, 7, 1, 0, 0, "Mark\nUnmark\nHome\nReverse\nSelect\nClear\nEnd", std::string("MUHRSCE") + '\x1b'};
    // Holds the cells under the menu from popup_open until popup_close. Each menu that is open at
    // the same time needs a buffer of its own.
    screen::SaveBuffer buf;

    // The menu is drawn with s.menu_colours, and bar_item reads the bar colour there too, so the
    // set has to be chosen before a menu is opened.
    void SetUp() override {
        ScreenTest::SetUp();
        screen::menu_colours_use(s, s.popup_colours);
    }
    // The item whose interior row carries the bar attribute; 0 when none or more than one does.
    int bar_item() const {
        int found = 0;
        for (int i = 1; i <= m.count; ++i) {
            bool on = true;
            // The bar must fill the whole interior, from column 31 to 49 for this menu. A row that
            // lacks it in even one column does not count. Item i is on row top + i, so item 3 is
            // on row 8.
            for (int x = m.left + 1; x <= m.right - 1; ++x) on = on && attr(x, m.top + i) == s.menu_colours.bar;
            if (on) {
                if (found) return 0;
                found = i;
            }
        }
        return found;
    }
};

TEST_F(Menu, OpenDrawsTheBoxItemsAndBar) {
    const Cells before = cells();
    m.current = 3;
    screen::popup_open(s, m, buf);
    // One entry for each cell of the box, frame included: columns 30 to 50 are 21, rows 5 to 13
    // are 9.
    EXPECT_EQ(buf.size(), 21u * 9u);
    EXPECT_EQ(ch(30, 5), 201) << "popup colours: double frame";
    EXPECT_EQ(attr(30, 5), s.colours.popup_frame);
    EXPECT_EQ(bytes(32, 6, 4), "Mark");
    EXPECT_EQ(bytes(32, 12, 3), "End");
    EXPECT_EQ(ch(31, 6), ' ');
    EXPECT_EQ(attr(32, 6), s.colours.info_text);
    EXPECT_EQ(bar_item(), 3) << dump();
    EXPECT_EQ(attr(50, 8), s.colours.popup_frame) << "the bar stays inside the frame";
    EXPECT_EQ(changes_outside(before, cells(), 30, 5, 50, 13), 0);

    screen::popup_close(s, m, buf);
    EXPECT_EQ(cells(), before);
}

TEST_F(Menu, StyleNoneDrawsNoFrameAndClearsNothing) {
    const Cells before = cells();
    screen::MenuColours c = s.popup_colours;
    c.style = screen::frame_none;
    screen::menu_colours_use(s, c);
    screen::popup_open(s, m, buf);
    EXPECT_EQ(h.display.cell(4 * 80 + 29), before[4 * 80 + 29]) << "no frame";
    // Only the character is compared, because row 6 is also the row of the current item and its
    // attribute may change. Cell 5 * 80 + 30 is column 31 of row 6, just left of the item's text.
    EXPECT_EQ(h.display.cell(5 * 80 + 30) & 0xFF, before[5 * 80 + 30] & 0xFF) << "interior not cleared";
    EXPECT_EQ(bytes(32, 6, 4), "Mark");
}

using Result = screen::MenuResult;
namespace scan = host::scan;

struct RunCase {
    const char* name;
    int current;
    std::vector<int> keys;
    Result result;
    // The item left current when the menu ends. A hot key moves it to the chosen item; Esc and the
    // exit keys leave it where the arrows had brought it.
    int current_after;
};

class MenuRun : public Menu, public ::testing::WithParamInterface<RunCase> {};

TEST_P(MenuRun, ResultAndCurrentItem) {
    const RunCase& c = GetParam();
    m.current = static_cast<uint8_t>(c.current);
    // The bar is drawn on m.current, so the starting item has to be set before the menu is opened,
    // and the menu opened before it is run.
    screen::popup_open(s, m, buf);
    h.push_keys(c.keys);
    EXPECT_EQ(screen::popup_run(s, m), c.result);
    EXPECT_EQ(m.current, c.current_after);
    EXPECT_EQ(bar_item(), c.current_after) << dump();
    EXPECT_FALSE(h.key_waiting());
}

// A result is the item's number, Esc, or the scan code of an exit key. Esc is the eighth hot key
// of a menu with seven items, so it gives escaped and not item 8. MovedThenLeft goes up from 4 to
// 3 and then ends with Left, so 3 stays current though nothing was chosen.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuRun,
    ::testing::Values(RunCase{"EscHotKey", 2, {k::esc}, Result::escaped(), 2},
                      RunCase{"HotKey", 2, {'E'}, Result::chosen(7), 7},
                      RunCase{"LowerCaseHotKey", 1, {'r'}, Result::chosen(4), 4},
                      RunCase{"Enter", 5, {k::enter}, Result::chosen(5), 5},
                      RunCase{"UpWrapsToLast", 1, {k::up, k::enter}, Result::chosen(7), 7},
                      RunCase{"DownWrapsToFirst", 7, {k::down, k::enter}, Result::chosen(1), 1},
                      RunCase{"DownDown", 1, {k::down, k::down, k::enter}, Result::chosen(3), 3},
                      RunCase{"RightIsAnExitKey", 4, {k::right}, Result::ended_by(scan::right), 4},
                      RunCase{"MovedThenLeft", 4, {k::up, k::left}, Result::ended_by(scan::left), 3},
                      RunCase{"AltX", 1, {k::alt_x}, Result::ended_by(scan::alt_x), 1},
                      RunCase{"F8", 6, {k::f8}, Result::ended_by(scan::f8), 6},
                      RunCase{
                          "OtherKeysIgnored", 2, {'Z', '9', k::f1, k::pgup, k::home, k::enter}, Result::chosen(2), 2}),
    [](const ::testing::TestParamInfo<RunCase>& i) { return std::string(i.param.name); });

// The current item is kept in the PopupMenu itself and not in the saved screen. Two steps down
// from item 1 lead to 3, and the second opening starts there, so Enter alone chooses it.
TEST_F(Menu, CurrentSurvivesBetweenOpenings) {
    h.push_keys({k::down, k::down, k::right});
    screen::popup_open(s, m, buf);
    EXPECT_EQ(screen::popup_run(s, m), Result::ended_by(scan::right));
    screen::popup_close(s, m, buf);

    const Cells before = cells();
    screen::popup_open(s, m, buf);
    EXPECT_EQ(bar_item(), 3);
    h.push_keys({k::enter});
    EXPECT_EQ(screen::popup_run(s, m), Result::chosen(3));
    screen::popup_close(s, m, buf);
    EXPECT_EQ(cells(), before);
}

// Exit keys come from a list in s. With the list empty, Right and Alt X are passed over and Enter
// chooses the first item, which is still current.
TEST_F(Menu, WithoutExitKeysEveryOtherExtendedKeyIsIgnored) {
    s.exit_keys.clear();
    h.push_keys({k::right, k::alt_x, k::enter});
    screen::popup_open(s, m, buf);
    EXPECT_EQ(screen::popup_run(s, m), Result::chosen(1));
}

// Each box saves what it covers, including parts of the boxes below, so they must close in reverse
// order. Closing the first menu before the sub-menu would later bring back cells of a menu already
// gone.
TEST_F(Menu, NestedBoxesRestoreExactly) {
    const Cells start = cells();
    screen::popup_open(s, m, buf);
    const Cells with_menu = cells();

    // A sub-menu overlapping the first one.
    screen::PopupMenu sub{40, 9, 70, 12, 2, 1, 0, 0, "First\nSecond", "FS\x1b"};
    screen::SaveBuffer sub_buf;
    screen::popup_open(s, sub, sub_buf);
    const Cells with_sub = cells();

    h.push_keys({'x'});
    screen::message_box(s, "A message over both menus, rather long too");
    EXPECT_EQ(cells(), with_sub) << dump();

    screen::question_set(s, "Over both?");
    h.push_keys({'n'});
    EXPECT_EQ(screen::ask_yes_no(s, 10), screen::Answer::no);
    EXPECT_EQ(cells(), with_sub) << dump();

    h.push_keys({k::esc});
    screen::ask_line(s, "Label:", "abc", 19);
    // Row 25 is left out because ask_line leaves its ESC prompt there. The loop after this one
    // puts the row back by hand, so the full comparisons that follow can hold.
    for (int i = 0; i < 24 * 80; ++i) ASSERT_EQ(cells()[i], with_sub[i]) << i << dump();
    for (int i = 24 * 80; i < 25 * 80; ++i) h.display.put(i, with_sub[i]);  // the prompt line is the caller's

    screen::popup_close(s, sub, sub_buf);
    EXPECT_EQ(cells(), with_menu) << dump();
    screen::popup_close(s, m, buf);
    EXPECT_EQ(cells(), start) << dump();
}

TEST_F(ScreenTest, MenuTitleMarkAndMenuBarShow) {
    for (auto& c : s.menu_bar_row) c = ' ';
    screen::row_buffer_put_text(s.menu_bar_row, "  File   Editor   Search   Utilities");
    screen::colour_set_select(s, screen::palette_ega);
    screen::menu_bar_show(s);
    for (int x = 1; x <= 80; ++x) ASSERT_EQ(h.display.cell(x - 1), s.menu_bar_row[x - 1]) << x;

    screen::PopupMenu file{
        3,         2, 18,
        11,        8, 1,
        3,         4, "New log\nLoad\nSave\nReel info\nPrint queue\nText output\nMerge output\nQuit   ALT X",
        "NLSRPTMQ"};
    screen::menu_title_mark(s, file);
    // The title's place comes from the last two numbers of the menu, column 3 and width 4, so
    // columns 3 to 6 are marked and the neighbours 2 and 7 are not.
    for (int x = 3; x <= 6; ++x) EXPECT_EQ(attr(x, 1), s.pulldown_colours.title);
    EXPECT_EQ(attr(2, 1), s.colours.menu_text);
    EXPECT_EQ(attr(7, 1), s.colours.menu_text);
    EXPECT_EQ(bytes(3, 1, 4), "File");

    // The mark is made on the screen and not in menu_bar_row, so showing the bar again removes it
    // and gives F its hot colour back.
    screen::menu_bar_show(s);
    EXPECT_EQ(attr(3, 1), s.colours.menu_hot);
    EXPECT_EQ(attr(4, 1), s.colours.menu_text);
}

}  // namespace
// A box that cannot save what it would cover is not drawn. A message box comes up in its place,
// takes one key and restores the screen. The answer not_shown keeps this apart from no and Esc,
// while ask_line returns the same nullopt as for Esc.
TEST_F(ScreenTest, NoRoomForASaveAreaShowsTheMessageAndGivesNoAnswer) {
    s.save_area_room = 0;
    screen::question_set(s, "Save A.LOG?");
    h.push_keys({'y', 'y'});  // the first closes the message box; yes/no never asks
    const Cells before = cells();
    EXPECT_EQ(screen::ask_yes_no(s, 0), screen::Answer::not_shown);
    EXPECT_EQ(cells(), before);
    EXPECT_EQ(screen::ask_line(s, "Label:", "ABC", 5), std::nullopt);
    EXPECT_FALSE(h.key_waiting());
}

}  // namespace zmtest
