/*
 * Exports scene lists as text and merge files by typing keys at the prompts, and compares the
 * bytes that reach the host directory behind drive C. Most tests go through run_export, which
 * answers the file-name prompt and passes on the keys for later questions; two drive the File menu
 * instead or stop at the prompt, and the last calls the output layer directly. A run that ends for
 * want of keys leaves its question or message on the screen to be read, while one given the needed
 * key returns a result. The directory listing then shows whether a temporary file stayed behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "logfile/export.h"
#include "screen/dialogs.h"
#include "shell/shell.h"
#include "support/zemra_fixture.h"

namespace zmtest {
namespace {

namespace fs = std::filesystem;
using host::DosFaultOp;

enum class Kind { text, merge };

// Read in binary so that CR LF pairs arrive as written. A missing file gives the same empty string
// as an empty one, so where that matters the test looks at host_names too.
std::string file_bytes(const std::string& host_path) {
    std::ifstream f(host_path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The stream is a temporary: it is closed at the end of the statement, so the bytes are in the
// file before the next step opens it. Existing contents are replaced.
void file_put(const std::string& host_path, const std::string& bytes) {
    std::ofstream(host_path, std::ios::binary) << bytes;
}

// The names in drive C:'s host directory, temporary files included.
std::vector<std::string> host_names(const ZemraEnv& e) {
    // The directory iterator promises no order; the sort lets the result be compared with a fixed
    // list.
    std::vector<std::string> n;
    for (const auto& d : fs::directory_iterator(e.host.host_root)) n.push_back(d.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

// result keeps -1 when the export didn't return, which sets it apart from the 0 of a cancelled
// export and the 1 of one that went ahead.
struct Export {
    Ran ran = Ran::returned;
    int result = -1;
};

// Runs an export after typing keys: the prompt's directory is kept and the name typed.
Export run_export(ZemraEnv& e, Kind kind, const std::string& name, std::vector<int> after = {},
                  model::Preferences options = {}) {
    // For OUT.TXT this makes ENTER, seven characters, ENTER, then the keys in after, which answer
    // whatever comes next: the replace question or a message box.
    std::vector<int> k{key::enter};
    for (char c : name) k.push_back(static_cast<unsigned char>(c));
    k.push_back(key::enter);
    k.insert(k.end(), after.begin(), after.end());
    e.keys(k);
    Export x;
    x.ran = e.run([&] {
        x.result = kind == Kind::text ? zemra::text_output(*e.z, e.z->doc.list.count(), options)
                                      : zemra::merge_output(*e.z, e.z->doc.list.count(), options);
    });
    return x;
}

// The example scene: 01:02:03:04 to 01:02:13:04, Intro, video and audio 1.
void add_intro(ZemraEnv& e) {
    // The flags are assigned, not added, so the audio 2 that a scene gets from add goes away: the
    // column reads "V A1   " where other scenes here have "V A1 A2".
    model::SceneRecord& r = e.add({1, 2, 3, 4}, {1, 2, 13, 4}, "Intro");
    r.scene_flags = model::flag_video | model::flag_audio1;
}

// What a text export writes ahead of the scenes when no reel field is filled: each label still has
// its line, and a date of zeros is written as 00/00/00.
const char* const empty_reel =
    "ID #: \r\nCode: \r\nProject: \r\nProducer: \r\nLocation: \r\nClient: \r\nDate: 00/00/00\r\n";

TEST(TextOutput, OneSceneExampleWithItsReelBlock) {
    ZemraEnv e;
    add_intro(e);
    model::ReelInfo& reel = e.z->doc.reel;
    std::strcpy(reel.id_number, "7");
    std::strcpy(reel.code, "TAPE1");
    std::strcpy(reel.project, "Harbour");
    std::strcpy(reel.producer, "P. Lund");
    std::strcpy(reel.location, "Pier 4");
    std::strcpy(reel.client, "Port");
    // Single digits, to show the padding: 3, 9 and 4 come out as 03/09/04.
    reel.month = 3;
    reel.day = 9;
    reel.year = 4;
    // Typed in lower case; the file is looked for as OUT.TXT because the prompt turns the name
    // into capitals.
    const Export x = run_export(e, Kind::text, "out.txt");
    ASSERT_EQ(x.ran, Ran::returned) << e.screen();
    EXPECT_EQ(x.result, 1);
    // The length between the dashes is the out point less the in point: 01:02:13:04 - 01:02:03:04
    // = 00:00:10:00.
    EXPECT_EQ(file_bytes(e.host.host_root + "/OUT.TXT"),
              "ID #: 7\r\nCode: TAPE1\r\nProject: Harbour\r\nProducer: P. Lund\r\nLocation: Pier 4\r\n"
              "Client: Port\r\nDate: 03/09/04\r\n"
              "  1\t01:02:03:04\tIntro\r\n"
              "\t01:02:13:04\t-00:00:10:00-\tV A1   \t\t\r\n");
    EXPECT_EQ(e.row(25).substr(0, 21), " Saving text file ...");
    // An export is not a save, but it doesn't change the list either, so the flag must stay clear.
    EXPECT_FALSE(e.z->modified());
}

TEST(MergeOutput, OneSceneExampleAndPickListTags) {
    ZemraEnv e;
    add_intro(e);
    model::SceneRecord& tagged = e.add({0, 0, 0, 0}, {0, 0, 1, 0}, "Pick");
    // Both tags go into the last two fields of the line; the first scene, which has none, shows
    // them as empty quotes.
    std::strcpy(tagged.reel_id, "12");
    std::strcpy(tagged.reel_code, "ABCDEF");
    // Changed after add has set the scene up: the length expected is still 00:00:01:00, so the
    // export writes the stored length and doesn't subtract the points again.
    tagged.in_point.frames = -5;  // a negative part keeps its sign
    const Export x = run_export(e, Kind::merge, "OUT.MRG");
    ASSERT_EQ(x.ran, Ran::returned) << e.screen();
    EXPECT_EQ(x.result, 1);
    EXPECT_EQ(file_bytes(e.host.host_root + "/OUT.MRG"),
              "\"01\",\"02\",\"03\",\"04\",\"01\",\"02\",\"13\",\"04\",\"00\",\"00\",\"10\",\"00\","
              "\"Intro\",\"V A1   \",\"\",\"\"\r\n"
              "\"00\",\"00\",\"00\",\"-5\",\"00\",\"00\",\"01\",\"00\",\"00\",\"00\",\"01\",\"00\","
              "\"Pick\",\"V A1 A2\",\"12\",\"ABCDEF\"\r\n");
    EXPECT_EQ(e.row(25).substr(0, 22), " Saving merge file ...");
}

TEST(Exports, EmptyListGivesTheReelBlockOrNothing) {
    for (Kind kind : {Kind::text, Kind::merge}) {
        ZemraEnv e;
        ASSERT_EQ(run_export(e, kind, "E").ran, Ran::returned) << e.screen();
        EXPECT_EQ(file_bytes(e.host.host_root + "/E"), kind == Kind::text ? empty_reel : "");
        // For the merge file this is the check that counts: its contents are empty, and file_bytes
        // would return the same for a file that was not made.
        EXPECT_EQ(host_names(e), std::vector<std::string>{"E"}) << "exactly the name typed, no temporary left";
    }
}

// From the File menu: the all/marked choice, marked scenes keeping their positions, and texts
// written byte for byte.
TEST(Exports, MarkedOnlyFromTheFileMenu) {
    ZemraEnv e;
    // Scene i starts at i minutes and lasts 30 seconds, so the time code in a line tells which
    // scene it came from. Scenes 2 and 5 are marked.
    for (int i = 1; i <= 5; ++i) {
        // Scene 5 carries quotes and percent signs: the merge file doesn't double the quotes, and
        // neither export may take the text for a format string.
        const std::string d = i == 5 ? "Say \"50%\" %s" : "Scene " + std::to_string(i);
        e.add({0, static_cast<int8_t>(i), 0, 0}, {0, static_cast<int8_t>(i), 30, 0}, d.c_str(), i == 2 || i == 5);
    }
    zemra::Zemra& z = *e.z;
    z.view.open_menu = &z.view.file_menu;
    screen::menu_title_mark(z.scr, z.view.file_menu);
    screen::popup_open(z.scr, z.view.file_menu, z.view.pulldown_save);
    // File menu: T (Text output), M (marked), the prompt; then M (Merge output), M, the prompt.
    e.keys({'T', 'M', key::enter});
    e.text("MARKED.TXT");
    e.keys({key::enter, 'M', 'M', key::enter});
    e.text("MARKED.MRG");
    e.keys({key::enter});
    // No key leaves the menu, so the run ends when file_commands asks for the next one; by then
    // both files are finished.
    ASSERT_EQ(e.run([&] { zemra::file_commands(*e.z); }), Ran::keys_ran_out);
    EXPECT_EQ(file_bytes(e.host.host_root + "/MARKED.TXT"),
              std::string(empty_reel) +
                  "  2\t00:02:00:00\tScene 2\r\n\t00:02:30:00\t-00:00:30:00-\tV A1 A2\t\t\r\n"
                  "  5\t00:05:00:00\tSay \"50%\" %s\r\n\t00:05:30:00\t-00:00:30:00-\tV A1 A2\t\t\r\n");
    EXPECT_EQ(file_bytes(e.host.host_root + "/MARKED.MRG"),
              "\"00\",\"02\",\"00\",\"00\",\"00\",\"02\",\"30\",\"00\",\"00\",\"00\",\"30\",\"00\",\"Scene 2\",\"V A1 "
              "A2\",\"\",\"\"\r\n"
              "\"00\",\"05\",\"00\",\"00\",\"00\",\"05\",\"30\",\"00\",\"00\",\"00\",\"30\",\"00\",\"Say \"50%\" "
              "%s\",\"V A1 A2\",\"\",\"\"\r\n");

    // A: all five; ESC at the choice writes nothing.
    e.keys({'T', 'A', key::enter});
    e.text("ALL.TXT");
    // M picks Merge output and ESC answers the all/marked choice, so the prompt for a name isn't
    // reached.
    e.keys({key::enter, 'M', key::esc});
    ASSERT_EQ(e.run([&] { zemra::file_commands(*e.z); }), Ran::keys_ran_out);
    const std::string all = file_bytes(e.host.host_root + "/ALL.TXT");
    // Scenes 1, 3 and 4 are the unmarked ones, which the marked export left out.
    for (const char* n : {"  1\t", "  3\t", "  4\t"}) EXPECT_NE(all.find(n), std::string::npos) << n;
    EXPECT_EQ(host_names(e), (std::vector<std::string>{"ALL.TXT", "MARKED.MRG", "MARKED.TXT"}));
}

TEST(Exports, ReplaceAskedForAnExistingFile) {
    struct Case {
        std::vector<int> answer;
        int result;
        bool replaced;
    };
    // ESC counts as No: both give 0 and leave the old file as it was.
    const Case cases[] = {{{'N'}, 0, false}, {{key::esc}, 0, false}, {{'Y'}, 1, true}};
    for (const Case& c : cases) {
        ZemraEnv e;
        add_intro(e);
        file_put(e.host.host_root + "/OLD.TXT", "old contents");
        const Export x = run_export(e, Kind::merge, "OLD.TXT", c.answer);
        ASSERT_EQ(x.ran, Ran::returned) << e.screen();
        EXPECT_EQ(x.result, c.result);
        const std::string now = file_bytes(e.host.host_root + "/OLD.TXT");
        if (c.replaced) {
            // The old text is gone from the start of the file: these five characters are the
            // quoted in-point hour of the scene, 01, with its comma.
            EXPECT_EQ(now.substr(0, 5), "\"01\",");
        } else {
            EXPECT_EQ(now, "old contents");
        }
    }
    ZemraEnv e;  // the question itself
    file_put(e.host.host_root + "/OLD.TXT", "old contents");
    // No answer is typed, so the run stops at the question while it is still on the screen.
    EXPECT_EQ(run_export(e, Kind::text, "OLD.TXT").ran, Ran::keys_ran_out);
    EXPECT_NE(e.screen().find("Replace existing file?"), std::string::npos) << e.screen();
}

TEST(Exports, CancelledPromptWritesNothing) {
    ZemraEnv e;
    e.keys({key::enter, key::esc});
    int r = -1;
    // r starts at -1, so the 0 is the answer of the export to ESC at the name.
    ASSERT_EQ(e.run([&] { r = zemra::text_output(*e.z, 0, {}); }), Ran::returned);
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(host_names(e).empty());
}

// The open fails (no such directory): the waiting disk-error or printer text is shown in place
// of "Can't open file " and the path, and both are emptied.
TEST(Exports, OpenFailureMessage) {
    struct Case {
        bool disk_error;
        const char* question;
        const char* shown;
    };
    const Case cases[] = {
        {false, "", "Can't open file C:\\NODIR\\OUT.TXT"},
        {true, "", "DISK ERROR on drive C"},
        {false, "Printer not ready...", "Printer not ready..."},
    };
    for (const Case& c : cases) {
        // Each case runs twice. Without a key the run stops inside the message box and its text
        // can be read from the screen; with a space the box closes and what the export leaves
        // behind can be checked.
        for (bool dismiss : {false, true}) {
            ZemraEnv e;
            add_intro(e);
            zemra::Zemra& z = *e.z;
            // The prompt offers the directory of the current file. C:\NODIR doesn't exist, so
            // keeping it with ENTER makes the open fail.
            std::strcpy(z.doc.current_file, "C:\\NODIR\\NOFILE.LOG");
            if (c.disk_error) {  // an earlier call met a disk error and left its text
                const int h = z.host.dos.open("C:\\X", host::OpenMode::write_create);
                // Armed after the open, so the failing call is the very next write. The -1 below
                // confirms that the error happened and its text is waiting before the export
                // starts.
                z.host.dos.test_fail_nth(DosFaultOp::write, 1, EIO);
                ASSERT_EQ(z.host.dos.write(h, "x", 1), -1);
                z.host.dos.close(h);
            }
            std::strcpy(z.scr.question_text, c.question);
            const Export x = run_export(e, Kind::text, "OUT.TXT", dismiss ? std::vector<int>{' '} : std::vector<int>{});
            if (!dismiss) {
                ASSERT_EQ(x.ran, Ran::keys_ran_out);
                if (c.disk_error || *c.question) {
                    EXPECT_EQ(e.row(21).find("Can't open"), std::string::npos) << e.row(21);
                }
                EXPECT_NE(e.row(21).find(c.shown), std::string::npos) << e.screen();
                continue;
            }
            // One space was typed. A second box would have asked for another key and ended the run
            // with keys_ran_out.
            ASSERT_EQ(x.ran, Ran::returned) << "one message box";
            // A failed open still returns 1: the result tells that the prompt was answered, not
            // that a file was written.
            EXPECT_EQ(x.result, 1);
            // Left in place, either text would be shown again for a later failure it has nothing
            // to do with.
            EXPECT_EQ(z.host.dos.critical_error(), "");
            EXPECT_STREQ(z.scr.question_text, "");
        }
    }
}

// A write that fails part way, or a file that can't be finished: "Error writing file." once, no
// further writes, the earlier file of that name intact, no temporary file left.
TEST(Exports, FailedWriteKeepsTheOldFileAndSaysSoOnce) {
    struct Case {
        Kind kind;
        DosFaultOp op;
        int nth;
        int err;
        int writes;  // writes made in all
    };
    // With three scenes a text export makes 7 writes, one for the reel block and two for each
    // scene; a merge export makes 3, one for each scene. A failing write is counted and is the
    // last: text failing at write 3 stops at 3. A failure of rename or fsync comes after all the
    // writes, hence 3 and 7.
    const Case cases[] = {
        {Kind::text, DosFaultOp::write, 1, ENOSPC, 1},  // the reel block
        {Kind::text, DosFaultOp::write, 3, EIO, 3},     // the first scene's second line
        {Kind::merge, DosFaultOp::write, 2, ENOSPC, 2},
        {Kind::merge, DosFaultOp::rename, 1, EIO, 3},  // all written, not finished
        {Kind::text, DosFaultOp::fsync, 1, EIO, 7},
    };
    for (const Case& c : cases) {
        for (bool dismiss : {false, true}) {
            ZemraEnv e;
            e.fill(3);
            host::DosFs& d = e.z->host.dos;
            file_put(e.host.host_root + "/OUT.TXT", "old contents");
            d.test_fail_nth(c.op, c.nth, c.err);
            // The counter runs on from earlier use of the drive, so the writes of this export are
            // the difference.
            const int writes_before = d.test_calls(DosFaultOp::write);
            // OUT.TXT exists, so the replace question comes first and Y must go ahead of the space
            // for the message box.
            std::vector<int> after{'Y'};
            if (dismiss) after.push_back(' ');
            const Export x = run_export(e, c.kind, "OUT.TXT", after);
            if (!dismiss) {
                ASSERT_EQ(x.ran, Ran::keys_ran_out);
                EXPECT_NE(e.row(21).find("Error writing file."), std::string::npos) << e.screen();
                continue;
            }
            ASSERT_EQ(x.ran, Ran::returned) << "one message box\n" << e.screen();
            EXPECT_EQ(x.result, 1);
            EXPECT_EQ(d.test_calls(DosFaultOp::write) - writes_before, c.writes) << c.nth;
            // The new bytes go to a temporary file that takes the name only when it is finished,
            // so a failure on the way can't damage the old file.
            EXPECT_EQ(file_bytes(e.host.host_root + "/OUT.TXT"), "old contents");
            EXPECT_EQ(host_names(e), std::vector<std::string>{"OUT.TXT"});
            EXPECT_EQ(d.critical_error(), "") << "the disk error text is not kept for a later failure";
        }
    }
}

// The layer on its own: several lines in one text, a percent sign, nothing open.
TEST(OutputFile, LinesAndClosingWithNothingOpen) {
    ZemraEnv e;
    zemra::Zemra& z = *e.z;
    zemra::OutputFile out;
    // Closing with nothing open succeeds, before the first open as well as after a close; writing
    // a line with nothing open fails.
    EXPECT_TRUE(zemra::output_close(z, out));
    EXPECT_FALSE(zemra::output_line(z, out, "x\n"));
    ASSERT_TRUE(zemra::output_open(z, out, "C:\\R.TXT"));
    // Each LF becomes CR LF, also at the start or in the middle of a text. A lone CR stays as it
    // is and no line end is added, so "b\r" followed by "c\n" gives b, CR, c, CR LF. The %d is
    // plain text.
    EXPECT_TRUE(zemra::output_line(z, out, "\na %d\nb\r"));
    EXPECT_TRUE(zemra::output_line(z, out, "c\n"));
    EXPECT_TRUE(host_names(e).empty()) << "nothing while open: the temporary file has no name yet";
    EXPECT_TRUE(zemra::output_close(z, out));
    EXPECT_TRUE(zemra::output_close(z, out));
    EXPECT_EQ(file_bytes(e.host.host_root + "/R.TXT"), "\r\na %d\r\nb\rc\r\n");
    {
        // The block ends without output_close, so the object is destroyed while its file is open;
        // the bytes written so far must be dropped.
        zemra::OutputFile dropped;
        ASSERT_TRUE(zemra::output_open(z, dropped, "C:\\R.TXT"));
        EXPECT_TRUE(zemra::output_line(z, dropped, "new\n"));
    }
    EXPECT_EQ(file_bytes(e.host.host_root + "/R.TXT"), "\r\na %d\r\nb\rc\r\n") << "never finished: old file kept";
    EXPECT_EQ(host_names(e), std::vector<std::string>{"R.TXT"});
}

}  // namespace
}  // namespace zmtest
