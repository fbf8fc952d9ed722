// The line editor, the two-digit editor, cell shifting, path helpers and the free-space test.
#include <cstring>
#include <optional>

#include "screen/editors.h"
#include "screen/paths.h"
#include "support/screen_fixture.h"

namespace zmtest {
namespace {

using host::Tone;

constexpr uint8_t N = 0x71;  // normal attribute of the field
constexpr uint8_t P = 0x67;  // pre-selection attribute

// --- line editor -------------------------------------------------------------------------------

class LineEdit : public ScreenTest {
protected:
    // One-based column and row, as the drawing calls take them.
    static constexpr int x0 = 10, y0 = 5;
    char buf[100] = {};

    // Shows the value at (10, 5) with the blank the editor pulls in on its right, as callers do.
    void field(const char* text) {
        // The buffer must hold the text before it is drawn, since the screen copy is made from it.
        // Its 100 bytes leave room for the 85 characters the editor accepts at most, plus the
        // terminator.
        std::strcpy(buf, text);
        // Sixty blanks wipe what an earlier edit left on the row, so a test can call this again
        // for a second run.
        screen::cells_fill(s, ' ', N, x0, y0, 60);
        screen::text_put(s, buf, x0, y0, N);
        // The editor gets no coordinates; it takes the start of the field from the cursor, so this
        // has to come before each edit.
        screen::cursor_put(s, x0, y0);
    }
    // Queues the keys behind those already waiting and edits to the end. The result is the length
    // of the text after ENTER, or nothing after ESC. A pre of 0 means no selection.
    std::optional<int> run(int m, const std::vector<int>& keys, uint8_t pre = 0) {
        h.push_keys(keys);
        return screen::line_edit(s, m, buf, N, pre);
    }
    std::string shown(int n) const { return bytes(x0, y0, n); }
    // Edit position counted from 0 at the start of the field. The display's column is zero-based
    // and x0 is one-based, hence the + 1.
    int cursor_e() const { return h.display.cursor_col() + 1 - x0; }
};

// The first half gives no keys, so the run stops while the editor waits and the selection can be
// seen. The second half types over it: 'A' replaces all five characters, and the cells they leave
// become blanks in the normal attribute.
TEST_F(LineEdit, PreselectedTextIsShownSelectedAndReplacedByTheFirstCharacter) {
    field("*.LOG");
    ASSERT_EQ(run_keys([&] { screen::line_edit(s, 45, buf, N, P); }), Ran::keys_ran_out);
    for (int x = x0; x < x0 + 5; ++x) EXPECT_EQ(attr(x, y0), P);
    EXPECT_EQ(attr(x0 + 5, y0), N);

    field("*.LOG");
    EXPECT_EQ(run(45, {'A', k::enter}, P), 1);
    EXPECT_STREQ(buf, "A");
    EXPECT_EQ(shown(6), "A     ");
    for (int x = x0; x < x0 + 6; ++x) EXPECT_EQ(attr(x, y0), N) << dump();
}

// Right takes the edit position from 0 to 1 before 'X' goes in, so "*.LOG" becomes "*X.LOG", 6
// characters long. Had the selection survived the move, 'X' would have replaced everything.
TEST_F(LineEdit, AMoveDropsTheSelectionAndKeepsTheText) {
    field("*.LOG");
    EXPECT_EQ(run(45, {k::right, 'X', k::enter}, P), 6);
    EXPECT_STREQ(buf, "*X.LOG");
    EXPECT_EQ(shown(7), "*X.LOG ");
    for (int x = x0; x < x0 + 6; ++x) EXPECT_EQ(attr(x, y0), N);
}

// The key is used up by ending the selection; the text stays at 3 characters and goes back to the
// normal attribute.
TEST_F(LineEdit, BackspaceOnASelectionOnlyDropsIt) {
    field("ABC");
    EXPECT_EQ(run(45, {k::backspace, k::enter}, P), 3);
    EXPECT_STREQ(buf, "ABC");
    EXPECT_EQ(attr(x0, y0), N);
}

TEST_F(LineEdit, AFullFieldBeepsWhateverTheSoundSetting) {
    // Sound is reported as off, yet the tone is still expected below: the beep for a full field
    // does not ask this hook.
    s.sound_off = [] { return true; };
    field("ABC");
    EXPECT_EQ(run(3, {'D', k::enter}), 3);
    EXPECT_STREQ(buf, "ABC");
    EXPECT_EQ(shown(4), "ABC ");
    EXPECT_EQ(h.tones, (std::vector<Tone>{{500, 80}}));
}

// The caller asks for 200, but of 90 typed characters 85 are kept and the other 5 give one beep
// each.
TEST_F(LineEdit, TheMaximumIsCappedAt85) {
    field("");
    // Queued before run() adds ENTER, so the text is typed first.
    h.push_text(std::string(90, 'a'));
    EXPECT_EQ(run(200, {k::enter}), 85);
    EXPECT_EQ(std::string(buf), std::string(85, 'a'));
    EXPECT_EQ(h.tones.size(), 5u);
}

// One editing example, run with a maximum of 20 and no selection.
struct EditCase {
    const char* name;
    const char* start;
    std::vector<int> keys;  // ENTER is added
    const char* result;
    int cursor;  // edit position before ENTER
};

class LineEditKeys : public LineEdit, public ::testing::WithParamInterface<EditCase> {};

// Edits the same keys twice. The first pass ends without ENTER, the only time the cursor can be
// compared with the edit position; the second adds ENTER and checks the returned length and the
// buffer.
TEST_P(LineEditKeys, TextScreenAndCursorAgree) {
    const EditCase& c = GetParam();
    field(c.start);
    h.push_keys(c.keys);
    ASSERT_EQ(run_keys([&] { screen::line_edit(s, 20, buf, N, 0); }), Ran::keys_ran_out);
    EXPECT_EQ(cursor_e(), c.cursor);
    const std::string r = c.result;
    // One cell more than the text is read, so a character left behind by a deletion is noticed.
    EXPECT_EQ(shown(static_cast<int>(r.size()) + 1), r + " ") << "the cells follow the text\n" << dump();

    // The first pass changed both the buffer and the row, so the start text is put back in both.
    field(c.start);
    std::vector<int> keys = c.keys;
    keys.push_back(k::enter);
    EXPECT_EQ(run(20, keys), static_cast<int>(r.size()));
    EXPECT_EQ(std::string(buf), r);
}

// Word moves count from 0. In "AB CD  EF" the words start at 0, 3 and 7: Shift-F11 from the end
// (9) goes to 7, where a typed 'X' leaves the position at 8, and from 7 it skips the blank back to
// 3. Shift-F12 goes from 0 to 3 to 7, and from the last word to the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditKeys,
    ::testing::Values(EditCase{"Untouched", "SCENE", {}, "SCENE", 0}, EditCase{"InsertAtStart", "BC", {'A'}, "ABC", 1},
                      EditCase{"InsertInMiddle", "AC", {k::right, 'B'}, "ABC", 2},
                      EditCase{"ControlCharactersAreTyped", "", {9}, "\t", 1},
                      EditCase{"BackspaceAtStartDoesNothing", "ABC", {k::backspace}, "ABC", 0},
                      EditCase{"DelAtEndDoesNothing", "ABC", {k::end, k::del}, "ABC", 3},
                      EditCase{"DelInMiddle", "ABCD", {k::right, k::del}, "ACD", 1},
                      EditCase{"BackspaceInMiddle", "ABCD", {k::right, k::right, k::backspace}, "ACD", 1},
                      EditCase{"BackspaceAtEnd", "ABCD", {k::end, k::backspace, k::backspace}, "AB", 2},
                      EditCase{"LeftStopsAtStart", "AB", {k::left, 'X'}, "XAB", 1},
                      EditCase{"RightStopsAtEnd", "AB", {k::right, k::right, k::right, 'X'}, "ABX", 3},
                      EditCase{"HomeMovesToStart", "AB", {k::end, k::home, 'X'}, "XAB", 1},
                      EditCase{"CtrlLeftMovesToStart", "AB", {k::end, k::ctrl_left, 'X'}, "XAB", 1},
                      EditCase{"EndMovesToEnd", "AB", {k::end, 'X'}, "ABX", 3},
                      EditCase{"CtrlRightMovesToEnd", "AB", {k::ctrl_right, 'X'}, "ABX", 3},
                      EditCase{"ShiftF11ToWordStart", "AB CD  EF", {k::end, k::shift_f11, 'X'}, "AB CD  XEF", 8},
                      EditCase{
                          "ShiftF11OverBlanks", "AB CD  EF", {k::end, k::left, k::left, k::shift_f11}, "AB CD  EF", 3},
                      EditCase{"ShiftF12ToNextWord", "AB CD  EF", {k::shift_f12, k::shift_f12}, "AB CD  EF", 7},
                      EditCase{"ShiftF12AtLastWord", "AB CD", {k::shift_f12, k::shift_f12}, "AB CD", 5},
                      EditCase{"OtherExtendedKeysDoNothing", "AB", {k::f1, k::up, k::pgdn}, "AB", 0}),
    [](const ::testing::TestParamInfo<EditCase>& i) { return std::string(i.param.name); });

// The text fills four cells, its blank the fifth and the frame the sixth. A deletion may pull in
// the blank but not the frame.
TEST_F(LineEdit, DeletingMovesNothingBeyondTheBlankAfterTheText) {
    for (int key : {k::del, k::backspace}) {
        field("ABCD");
        screen::text_put(s, "|", x0 + 5, y0, 0x70);  // a frame just after the blank
        screen::cursor_put(s, x0, y0);
        // Both sequences remove 'B': Del with the position on it, at 1, and Backspace from just
        // after it, at 2.
        h.push_keys(key == k::del ? std::vector<int>{k::right, k::del, k::enter}
                                  : std::vector<int>{k::right, k::right, k::backspace, k::enter});
        EXPECT_EQ(screen::line_edit(s, 45, buf, N, 0), 3);
        // Both cells after "ACD" are blank: the one that was freed and the old blank, which has
        // stayed in place.
        EXPECT_EQ(shown(6), "ACD  |") << dump();
        EXPECT_EQ(attr(x0 + 3, y0), N);
        EXPECT_EQ(attr(x0 + 4, y0), N);
    }
}

// The edit works on the buffer and the screen, so ESC has to restore the text saved on entry: '1'
// is deleted and "2X" typed, yet the buffer reads "REEL 1" again.
TEST_F(LineEdit, EscGivesBackTheEntryTextButLeavesTheScreen) {
    field("REEL 1");
    EXPECT_EQ(run(20, {k::end, k::backspace, '2', 'X', k::esc}), std::nullopt);
    EXPECT_STREQ(buf, "REEL 1");
    EXPECT_EQ(shown(7), "REEL 2X") << "the caller redraws the field";
}

// The limit only stops insertions. Six characters with a limit of 4 are kept, Del brings them to
// 5, and 'X' is refused with a beep because 5 is still over the limit.
TEST_F(LineEdit, ALongerTextThanTheLimitIsEditedButNotLengthened) {
    field("ABCDEF");
    EXPECT_EQ(run(4, {k::del, 'X', k::enter}), 5);
    EXPECT_STREQ(buf, "BCDEF");
    EXPECT_EQ(h.tones.size(), 1u);
}

// --- two-digit editor --------------------------------------------------------------------------

struct DigitCase {
    const char* name;
    int v;
    std::vector<int> keys;
    std::optional<int> result;  // nothing after two digits
    // The value is changed as keys arrive, so it counts after ESC as well.
    int v_after;
    const char* shown;
};

class TwoDigitEdit : public ScreenTest, public ::testing::WithParamInterface<DigitCase> {};

TEST_P(TwoDigitEdit, ResultValueAndScreen) {
    const DigitCase& c = GetParam();
    char t[3];
    // Two digits with a leading zero, which with the terminator fill t exactly; start values must
    // stay within 0 to 99.
    std::snprintf(t, sizeof t, "%02d", c.v);
    screen::text_put(s, t, 40, 10, 0x0E);
    screen::cursor_put(s, 40, 10);
    int8_t v = static_cast<int8_t>(c.v);
    h.push_keys(c.keys);
    EXPECT_EQ(screen::two_digit_edit(s, v), c.result);
    EXPECT_EQ(v, c.v_after);
    EXPECT_EQ(bytes(40, 10, 2), c.shown) << dump();
    // The editor is given no attribute, so the digits it rewrites must keep the one already in
    // their cells.
    EXPECT_EQ(attr(40, 10), 0x0E);
    EXPECT_EQ(attr(41, 10), 0x0E);
    // Each key of the case must have been read; a key still waiting would mean the editor ended
    // too early.
    EXPECT_FALSE(h.key_waiting());
}

// A first digit replaces the tens and keeps the units: 5 with '3' gives 35, and 42 with '1' gives
// 12, which ESC does not undo. Plus and minus then work on that new value, 35 to 36, and stop at
// 99 and 0. An extended key with code 27 is returned as itself and not taken for ESC.
INSTANTIATE_TEST_SUITE_P(
    Keys, TwoDigitEdit,
    ::testing::Values(DigitCase{"TwoDigits", 5, {'3', '7'}, std::nullopt, 37, "37"},
                      DigitCase{"PlusStopsAt99", 99, {'+', '=', k::enter}, k::enter, 99, "99"},
                      DigitCase{"MinusStopsAt0", 0, {'-', '_', k::esc}, k::esc, 0, "00"},
                      DigitCase{"PlusAndEquals", 8, {'+', '=', k::enter}, k::enter, 10, "10"},
                      DigitCase{"MinusAndUnderscore", 10, {'-', '_', k::enter}, k::enter, 8, "08"},
                      DigitCase{"LeftEndsAtOnce", 12, {k::left}, k::left, 12, "12"},
                      DigitCase{"LettersIgnored", 12, {'a', 'Z', ' ', k::right}, k::right, 12, "12"},
                      DigitCase{"AltRightBracketIsNotEsc", 12, {k::ext(27)}, k::ext(27), 12, "12"},
                      DigitCase{"F2AfterTheTensDigit", 5, {'3', k::f2}, k::f2, 35, "35"},
                      DigitCase{"PlusAfterTheTensDigit", 5, {'3', '+', k::enter}, k::enter, 36, "36"},
                      DigitCase{"EscAfterTheTensDigitKeepsIt", 42, {'1', k::esc}, k::esc, 12, "12"}),
    [](const ::testing::TestParamInfo<DigitCase>& i) { return std::string(i.param.name); });

// Stops between the two digits: the value is already 35 and the cursor has gone from column 40 to
// 41, ready for the units.
TEST_F(ScreenTest, TwoDigitEditEchoesTheTensDigitAndMovesOn) {
    screen::text_put(s, "05", 40, 10, 0x0E);
    screen::cursor_put(s, 40, 10);
    int8_t v = 5;
    h.push_keys({'3'});
    ASSERT_EQ(run_keys([&] { screen::two_digit_edit(s, v); }), Ran::keys_ran_out);
    EXPECT_EQ(v, 35);
    EXPECT_EQ(bytes(40, 10, 2), "35");
    EXPECT_EQ(h.display.cursor_col() + 1, 41);
}

// --- cell shifting -----------------------------------------------------------------------------

TEST_F(ScreenTest, CellsInsertAndDeleteShiftWholeCells) {
    const Cells before = cells();
    const int c = screen::cell_index(5, 3);
    screen::cells_insert(s, 'Q', 0x4F, c, 3);
    EXPECT_EQ(ch(5, 3), 'Q');
    EXPECT_EQ(attr(5, 3), 0x4F);
    // Inserting with a count of 3 moves three cells one to the right. The old cell c + 3 is
    // overwritten and c + 4 is not touched.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(h.display.cell(c + 1 + i), before[c + i]);
    EXPECT_EQ(h.display.cell(c + 4), before[c + 4]);

    // The index names the first cell to move left, not the cell that goes: c + 1 to c + 4 are
    // copied to c to c + 3, which drops the 'Q' at c. That is one cell more than the count.
    screen::cells_delete(s, c + 1, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(h.display.cell(c + i), before[c + i]);
    EXPECT_EQ(h.display.cell(c + 3), before[c + 4]) << "the cell after the run is pulled in";
    // The last cell is copied, not cleared, so it now appears twice.
    EXPECT_EQ(h.display.cell(c + 4), before[c + 4]);

    s.snow_check = 1;
    screen::cells_insert(s, ' ', 0x07, c, 2);
    // Three polls match the cells written: two shifted and the new one.
    EXPECT_EQ(s.retrace_polls, 3u);
}

// --- paths -------------------------------------------------------------------------------------

struct PathCase {
    const char* path;
    const char* directory;
    const char* file_name;
};

class Paths : public ::testing::TestWithParam<PathCase> {};

// Checks both forms of the directory helper, the one that changes a buffer and the one that
// returns a string, against the same answer.
TEST_P(Paths, DirectoryAndFileNameParts) {
    const PathCase& c = GetParam();
    char buf[100];
    // The in-place form can lengthen its text, as "B:" becomes "B:\", so the buffer needs room
    // beyond the path.
    std::strcpy(buf, c.path);
    screen::path_directory(buf);
    EXPECT_STREQ(buf, c.directory);
    EXPECT_EQ(screen::path_directory(std::string(c.path)), c.directory);
    // The helper returns an offset. Without a file name it is the length of the path, so the sum
    // points at the terminator and compares equal to "".
    EXPECT_STREQ(c.path + screen::path_file_name(c.path), c.file_name);
}

// A drive without a backslash gets one, a bare name has an empty directory, and a path ending in a
// backslash is all directory.
INSTANTIATE_TEST_SUITE_P(Examples, Paths,
                         ::testing::Values(PathCase{"C:\\LOGS\\A.LOG", "C:\\LOGS\\", "A.LOG"},
                                           PathCase{"B:A.LOG", "B:\\", "A.LOG"}, PathCase{"A.LOG", "", "A.LOG"},
                                           PathCase{"C:\\LOGS\\", "C:\\LOGS\\", ""}, PathCase{"C:\\", "C:\\", ""},
                                           PathCase{"B:", "B:\\", ""}, PathCase{"", "", ""},
                                           PathCase{"\\A.LOG", "\\", "A.LOG"},
                                           PathCase{"\\LOGS\\A.LOG", "\\LOGS\\", "A.LOG"},
                                           PathCase{"C:\\A\\B\\C.PIK", "C:\\A\\B\\", "C.PIK"}));

// --- keyboard and disk -------------------------------------------------------------------------

TEST_F(ScreenTest, KeyboardFlushDropsEveryWaitingKey) {
    h.push_keys({'a', k::f3, k::esc});
    screen::keyboard_flush(s);
    EXPECT_FALSE(h.key_waiting());
    // With nothing waiting it returns at once: a key typed only later is read by the program.
    h.push_keys_paced({'x'});
    screen::keyboard_flush(s);
    EXPECT_EQ(screen::key_read(s), 'x');
}

// Records which drive was asked for.
class DriveHost : public host::HeadlessHost {
public:
    std::optional<uint64_t> disk_free(int drive) override {
        // Recorded before the drive is judged, so rejected requests appear in the list too.
        asked.push_back(drive);
        if (drive == 2) return std::nullopt;  // no drive B:
        return free;
    }
    std::vector<int> asked;
    std::optional<uint64_t> free = 1000;
};

// The largest 32-bit value passes unchanged; one more, 0x100000000, is cut to 4294967295 instead
// of wrapping to 0. A host without an answer counts as 0 bytes free.
TEST(DiskFree, ClampsTo32BitsAndWritesDigits) {
    struct Case {
        std::optional<uint64_t> host_free;
        uint32_t result;
        const char* digits;
    } cases[] = {{0, 0, "0"},
                 {123456, 123456, "123456"},
                 {0xFFFFFFFFull, 4294967295u, "4294967295"},
                 {0x100000000ull, 4294967295u, "4294967295"},
                 {5000000000000ull, 4294967295u, "4294967295"},
                 {std::nullopt, 0, "0"}};
    for (const Case& c : cases) {
        host::HeadlessHost h;
        h.free_bytes = c.host_free;
        if (!c.host_free) {  // no drive at all: C: maps to a directory that is not there
            h.dos.map_drive(3, "/nonexistent/zemra");
            h.dos.start(h.host_root);
        }
        screen::Screen s(h);
        // Old content shows whether the digits and their terminator are really written, even for
        // 0.
        char text[16] = "junk";
        EXPECT_EQ(screen::disk_free_bytes(s, text, 0), c.result);
        EXPECT_STREQ(text, c.digits);
        // The text is optional: a null pointer gives the same number and writes nothing.
        EXPECT_EQ(screen::disk_free_bytes(s, nullptr, 0), c.result);
    }
}

// The host reports 1000 bytes free, so 999 fits and 1000 does not.
TEST(DiskFree, HasRoomComparesWithTheDriveOfThePath) {
    DriveHost h;
    screen::Screen s(h);
    EXPECT_TRUE(screen::disk_has_room(s, "C:\\LOGS\\A.LOG", 999));
    EXPECT_FALSE(screen::disk_has_room(s, "c:\\A.LOG", 1000)) << "more than required, not equal";
    EXPECT_TRUE(screen::disk_has_room(s, "A:X.LOG", 0));
    EXPECT_TRUE(screen::disk_has_room(s, "X.LOG", 10));
    EXPECT_TRUE(screen::disk_has_room(s, "\\LOGS\\X.LOG", 10));
    EXPECT_FALSE(screen::disk_has_room(s, "B:X.LOG", 0)) << "a drive the host rejects has no room";
    // Letters count from A as 1 in either case, and a path without a letter asks for drive 0.
    EXPECT_EQ(h.asked, (std::vector<int>{3, 3, 1, 0, 0, 2}));

    h.free = 1ull << 40;  // a large disk is never nearly full
    // One below the 32-bit ceiling: free space cut to 4294967295 is still greater.
    EXPECT_TRUE(screen::disk_has_room(s, "C:\\Z", 4294967294u));
}

}  // namespace
}  // namespace zmtest
