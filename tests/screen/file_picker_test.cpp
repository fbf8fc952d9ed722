// The file picker on a headless host whose drive C: is a directory of the test's own.
#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "screen/dialogs.h"
#include "screen/file_picker.h"
#include "support/screen_fixture.h"

namespace zmtest {
namespace {

// Runs the picker on real files below host_root and reads the result off the screen. Most tests
// start their keys with ENTER, which accepts the mask offered by the first question.
class Picker : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Set after the base class has finished, so its set-up cannot replace the texts.
        s.prompt_texts = &screen::main_prompt_texts();
    }
    // The path is relative to the root of C: and uses forward slashes. The directory must exist
    // already, since a failed open is not reported here.
    void file(const std::string& rel) { std::ofstream(h.host_root + "/" + rel) << "x"; }
    // Makes one level only, so parents have to be created first.
    void dir(const std::string& rel) { ::mkdir((h.host_root + "/" + rel).c_str(), 0755); }

    // The names shown on the window's ten lines (blank lines give "").
    std::vector<std::string> shown() {
        std::vector<std::string> v;
        for (int y = 7; y <= 16; ++y) {
            std::string t = bytes(34, y, 13);
            // On a blank line nothing is found, and npos + 1 wraps to 0, so the whole string is
            // erased.
            t.erase(t.find_last_not_of(' ') + 1);
            v.push_back(t);
        }
        return v;
    }
    // The screen row the bar is on, or 0.
    int bar_row() {
        for (int y = 7; y <= 16; ++y)
            if (attr(33, y) == s.colours.field_bar && attr(46, y) == s.colours.field_bar) return y;
        return 0;
    }
    // Runs the picker on keys that end while it waits: the window is then on the screen.
    void open(const std::string& start, const std::vector<int>& keys) {
        path = start;
        h.push_keys(keys);
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_EQ(run_keys([&] { screen::file_picker(s, path, 0); }), Ran::keys_ran_out);
    }
    // Runs the picker to its end.
    bool pick(const std::string& start, const std::vector<int>& keys) {
        path = start;
        h.push_keys(keys);
        bool r = false;
        EXPECT_EQ(run_keys([&] { r = screen::file_picker(s, path, 0); }), Ran::returned) << dump();
        return r;
    }
    std::string path;
};

// The files are created out of order, so A, B, C on the screen comes from sorting; NOTES.TXT does
// not match the mask.
TEST_F(Picker, ListsFilesThenTheParentThenSubdirectoriesInByteOrder) {
    dir("LOGS");
    dir("LOGS/ARCHIVE");
    for (const char* n : {"LOGS/B.LOG", "LOGS/A.LOG", "LOGS/C.LOG", "LOGS/NOTES.TXT"}) file(n);
    open("C:\\LOGS\\", {k::enter});
    EXPECT_EQ(shown(), (std::vector<std::string>{"A.LOG", "B.LOG", "C.LOG", "\\..", "\\ARCHIVE", "", "", "", "", ""}))
        << dump();
    EXPECT_EQ(bar_row(), 7);
    EXPECT_EQ(bytes(36, 6, 8), "Files C:");
    EXPECT_EQ(attr(34, 7), s.colours.field_bar);
    EXPECT_EQ(attr(34, 10), s.colours.dialog_frame) << "directories";
    // Row 8 is used because row 7 lies under the bar, which hides the normal file colour.
    EXPECT_EQ(attr(34, 8), s.colours.box_text) << "files";
    EXPECT_EQ(bytes(1, 24, 15), "C:\\LOGS\\*.LOG  ");
    EXPECT_EQ(bytes(1, 25, 12), "  LOAD FILE:");
}

TEST_F(Picker, ChoosingAFileGivesItsPathAndRestoresTheScreen) {
    dir("LOGS");
    file("LOGS/REEL1.LOG");
    file("LOGS/REEL2.LOG");
    const Cells before = cells();
    // ENTER accepts the mask, Down moves from REEL1 to REEL2 and the second ENTER takes it.
    EXPECT_TRUE(pick("C:\\LOGS\\", {k::enter, k::down, k::enter}));
    EXPECT_EQ(path, "C:\\LOGS\\REEL2.LOG");
    EXPECT_EQ(changes_outside(before, cells(), 1, 24, 80, 25), 0) << "only the status and prompt lines change";

    // ESC in the list returns false and leaves the path as it was given.
    EXPECT_FALSE(pick("C:\\LOGS\\", {k::enter, k::esc}));
    EXPECT_EQ(path, "C:\\LOGS\\");
}

// The root has no parent entry, so five files fill rows 7 to 11 exactly and PgDn stops on the last
// one.
TEST_F(Picker, MovingAndPaging) {
    for (int i = 1; i <= 5; ++i) file("F" + std::to_string(i) + ".LOG");
    open("C:\\", {k::enter, k::pgdn});
    EXPECT_EQ(bar_row(), 11) << "PgDn on the first of five goes to the fifth";
    open("C:\\", {k::enter, k::pgdn, k::down});
    EXPECT_EQ(bar_row(), 11) << "Down on the last does nothing";
    EXPECT_EQ(shown()[0], "F1.LOG");

    for (int i = 6; i <= 25; ++i) file("F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".LOG");
    // Names now: F06..F25 sort before F1..F5 ('0' < '1' < ... and '.' < digits).
    open("C:\\", {k::enter, k::pgdn, k::pgdn});
    EXPECT_EQ(bar_row(), 16);
    // The page is kept and compared by position, so the check of scrolling does not depend on how
    // these mixed names sort.
    const std::vector<std::string> page = shown();
    open("C:\\", {k::enter, k::pgdn, k::pgdn, k::down});
    EXPECT_EQ(bar_row(), 16);
    EXPECT_EQ(shown()[0], page[1]) << "Down at the last line scrolls by one";
    EXPECT_EQ(shown()[9].empty(), false);
}

// PgDn moves nine entries: from 1 to 10, the last of the ten lines, then to 19, which makes 10 to
// 19 visible. Down goes to 20 and scrolls the window to 11 to 20.
TEST_F(Picker, TwentyFiveEntriesPageByNine) {
    for (int i = 1; i <= 25; ++i) {
        char n[16];
        // The padding makes byte order the same as number order.
        std::snprintf(n, sizeof n, "N%02d.LOG", i);
        file(n);
    }
    open("C:\\", {k::enter, k::pgdn, k::pgdn});
    EXPECT_EQ(shown().front(), "N10.LOG");
    EXPECT_EQ(shown().back(), "N19.LOG");
    EXPECT_EQ(bar_row(), 16);
    open("C:\\", {k::enter, k::pgdn, k::pgdn, k::down});
    EXPECT_EQ(shown().front(), "N11.LOG");
    EXPECT_EQ(shown().back(), "N20.LOG");
    EXPECT_TRUE(pick("C:\\", {k::enter, k::pgdn, k::pgdn, k::down, k::enter}));
    EXPECT_EQ(path, "C:\\N20.LOG");
}

TEST_F(Picker, ParentDirectoryAndAMissingPathFallBackToTheRoot) {
    dir("LOGS");
    file("ROOT.LOG");
    open("C:\\LOGS\\", {k::enter, k::enter});  // the only entry of C:\LOGS\ is \..
    EXPECT_EQ(shown()[0], "ROOT.LOG") << dump();
    EXPECT_EQ(bar_row(), 7);
    EXPECT_EQ(bytes(1, 24, 9), "C:\\*.LOG ");

    // A directory that does not exist is no error here: the root is listed instead.
    open("C:\\GONE\\", {k::enter});
    EXPECT_EQ(shown()[0], "ROOT.LOG");
}

TEST_F(Picker, AWholePathAtTheMaskQuestionChangesDriveDirectoryAndMask) {
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char tmpl[] = "/tmp/zm_picker_b_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string b = tmpl;
    ::mkdir((b + "/ARCHIVE").c_str(), 0755);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the picker looks for it.
    std::ofstream(b + "/ARCHIVE/OLD.LOG") << "x";
    std::ofstream(b + "/TOP.TXT") << "x";
    h.dos.map_drive(2, b);
    h.dos.start(h.host_root);

    // Typed ahead of the ENTER that open() adds, and so read by the mask question.
    h.push_text("B:\\ARCHIVE\\*.LOG");
    open("C:\\", {k::enter});
    EXPECT_EQ(shown()[0], "OLD.LOG") << dump();
    EXPECT_EQ(bytes(36, 6, 8), "Files B:");
    // Only the mask is remembered; drive and directory go into the working path.
    EXPECT_EQ(s.picker_mask, "*.LOG");

    // A drive alone, in lower case, selects its root and the mask *.*, which is why a .TXT file is
    // now listed.
    h.push_text("b:");
    open("C:\\", {k::enter});
    EXPECT_EQ(s.picker_mask, "*.*");
    EXPECT_EQ(shown()[0], "TOP.TXT");
    EXPECT_EQ(bytes(1, 24, 7), "B:\\*.* ");
    // This directory lies outside host_root, so the test removes it itself.
    std::system(("rm -rf " + b).c_str());
}

TEST_F(Picker, DriveQuestion) {
    dir("LOGS");
    file("LOGS/IN.LOG");
    file("TOP.LOG");
    // Naming the current drive still leaves the subdirectory and lists the root; ENTER or ESC at
    // the question, as below, keeps C:\LOGS\.
    open("C:\\LOGS\\", {k::enter, 'd', 'c'});
    EXPECT_EQ(shown()[0], "TOP.LOG") << dump();
    open("C:\\LOGS\\", {k::enter, 'd', k::enter});
    EXPECT_EQ(shown()[0], "IN.LOG");
    open("C:\\LOGS\\", {k::enter, 'd', k::esc});
    EXPECT_EQ(shown()[0], "IN.LOG");
    // An empty drive lists nothing and the picker stays open; ENTER gives the directory.
    open("C:\\LOGS\\", {k::enter, 'd', 'a'});
    EXPECT_EQ(bytes(34, 7, 12), "0 Files.    ") << dump();
    EXPECT_TRUE(pick("C:\\LOGS\\", {k::enter, 'd', 'a', k::enter}));
    EXPECT_EQ(path, "A:\\");
}

// An empty first listing ends the picker with a message, unlike an empty drive chosen later with
// 'd', which keeps the window open.
TEST_F(Picker, NothingAtTheFirstListingIsAnErrorAndEscAtTheMaskOpensNothing) {
    h.dos.map_drive(1, "");
    // This key waits in the queue, so open() can be given none.
    h.push_keys({k::enter});
    open("A:\\", {});
    EXPECT_EQ(bytes(21, 21, 19), "File or disk error.") << dump();
    // The blank answers the error message, after which the picker returns false.
    EXPECT_FALSE(pick("A:\\", {k::enter, ' '}));

    // A patterned screen makes a stray write visible that would not show on blank cells.
    fill_pattern();
    const Cells before = cells();
    EXPECT_FALSE(pick("C:\\", {k::esc}));
    EXPECT_EQ(changes_outside(before, cells(), 1, 25, 80, 25), 0) << dump();
    EXPECT_EQ(bytes(1, 25, 18), " ESC to cancel....");
}

TEST_F(Picker, APathOfEightyCharactersIsRefused) {
    std::string rel, dos = "C:\\";
    // Eight rounds of 9 characters take the path from 3 to 75; with the 12 of the file name it
    // comes to 87, over the limit. Each round also creates its level, as dir() needs the parent.
    while (dos.size() < 70) {
        rel += "DDDDDDDD/";
        dos += "DDDDDDDD\\";
        dir(rel);
    }
    file(rel + "LONGNAME.LOG");
    open(dos, {k::enter, k::enter});
    EXPECT_EQ(bytes(21, 21, 19), "Path name too long.") << dump();
}

// Each directory holds an F.LOG, so the name on the screen cannot tell which one was listed; only
// the path returned by pick() does. Steps such as ".." and "." are resolved there, and a forward
// slash or lower case is accepted.
TEST_F(Picker, AMaskWithADirectoryGivesTheFileItListed) {
    dir("SUB");
    dir("LOGS");
    file("F.LOG");
    file("SUB/F.LOG");
    file("LOGS/F.LOG");
    struct Case {
        const char* start;
        const char* mask;
        const char* chosen;
    } cases[] = {
        {"C:\\", "SUB\\*.LOG", "C:\\SUB\\F.LOG"},
        {"C:\\", "sub/*.log", "C:\\SUB\\F.LOG"},
        {"C:\\LOGS\\", "..\\SUB\\.\\*.LOG", "C:\\SUB\\F.LOG"},
        {"C:\\LOGS\\", "..\\*.LOG", "C:\\F.LOG"},
        {"C:\\LOGS\\", "\\*.LOG", "C:\\LOGS\\F.LOG"},  // an empty step: the working path's own
        {"C:\\LOGS\\", "*.LOG", "C:\\LOGS\\F.LOG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        h.push_text(c.mask);
        open(c.start, {k::enter});
        // The listing and row 24 as they always were: the working path followed by the mask.
        EXPECT_EQ(shown()[0], "F.LOG") << dump();
        // Row 24 shows the path and mask joined in upper case, with ".." left unresolved.
        std::string line = std::string(c.start) + c.mask;
        for (char& ch : line) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(bytes(1, 24, static_cast<int>(line.size()) + 1), line + " ");
        // The first run ended while the list was waiting, so the mask is typed again for a run
        // that chooses.
        h.push_text(c.mask);
        EXPECT_TRUE(pick(c.start, {k::enter, k::enter}));
        EXPECT_EQ(path, c.chosen);
    }
}

TEST_F(Picker, APathTooLongIsJudgedWithTheMasksDirectory) {
    // A working path of 41 characters and a mask whose directory adds 27: a name of 12 makes
    // the file's path 80 characters (refused), a name of 11 makes it 79 (taken).
    const std::string start = "C:\\AAAAAAAA.EEE\\BBBBBBBB.EEE\\CCCCCCC.EEE\\";
    std::string rel;
    // rel grows with each step, so every level is created in turn and rel ends as the deepest
    // directory.
    for (const char* d : {"AAAAAAAA.EEE/", "BBBBBBBB.EEE/", "CCCCCCC.EEE/", "DDDDDDDD/", "DDDDDDDD/", "DDDDDDDD/"})
        dir(rel += d);
    file(rel + "LONGNAM.LOG");
    file(rel + "LONGNAME.LOG");
    const std::string mask = "DDDDDDDD\\DDDDDDDD\\DDDDDDDD\\*.LOG";
    // The 5 characters of "*.LOG" are taken off, leaving 41 + 27 = 68 for the directories alone.
    ASSERT_EQ(start.size() + mask.size() - 5, 68u);
    h.push_text(mask);
    // '.' sorts before 'E', so LONGNAM.LOG comes first and Down reaches the name that is one
    // character too long.
    open(start, {k::enter, k::down, k::enter});
    EXPECT_EQ(bytes(21, 21, 19), "Path name too long.") << dump();
    h.push_text(mask);
    EXPECT_TRUE(pick(start, {k::enter, k::enter}));
    EXPECT_EQ(path, start + "DDDDDDDD\\DDDDDDDD\\DDDDDDDD\\LONGNAM.LOG");
    EXPECT_EQ(path.size(), 79u);
}

TEST_F(Picker, F8PrintsTheListing) {
    file("A.LOG");
    std::string printed_path;
    std::vector<std::string> printed;
    // The callback refers to locals of this test, so it may be called only while the test runs.
    s.picker_print = [&](const std::string& p, const std::vector<std::string>& n) {
        printed_path = p;
        printed = n;
    };
    // F8 leaves the list open, so ESC is still needed to end the picker, and the answer is false
    // although something was printed.
    EXPECT_FALSE(pick("C:\\", {k::enter, k::f8, k::esc}));
    EXPECT_EQ(printed_path, "C:\\");
    EXPECT_EQ(printed, std::vector<std::string>{"A.LOG"});
}

}  // namespace
}  // namespace zmtest
