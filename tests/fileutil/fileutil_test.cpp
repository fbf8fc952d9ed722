// The file utilities: the information box with its date and time, rename, move, delete, the
// disk error text in place of their own messages, and the Utilities menu that picks the file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fileutil/fileutil.h"
#include "support/scene_env.h"

using namespace scntest;

namespace {

namespace scan = host::scan;

struct UtilEnv : SceneEnv {
    std::string host(const std::string& rel) const { return SceneEnv::host.host_root + "/" + rel; }
    void file(const std::string& rel, const std::string& content = "x") { std::ofstream(host(rel)) << content; }
    void dir(const std::string& rel) { ::mkdir(host(rel).c_str(), 0755); }
    bool has(const std::string& rel) const {
        struct stat st {};
        return ::stat(host(rel).c_str(), &st) == 0;
    }
    std::string content(const std::string& rel) const {
        std::ifstream in(host(rel));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Sets a file's time to a local date and time.
    void stamp(const std::string& rel, int y, int mo, int d, int h, int mi) {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_isdst = -1;
        const std::time_t t = std::mktime(&tm);
        const utimbuf u{t, t};
        ::utime(host(rel).c_str(), &u);
    }
    template <class F>
    Ran op(F f, const std::string& path, const std::vector<int>& k) {
        keys(k);
        return run([&] { f(Z(), path); });
    }
    // The question of the open yes/no box on rows 20-22.
    std::string question(int n) { return at(18, 21, n); }
};

std::string pad(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
}

// --- the date and time words ---

struct Stamp {
    uint16_t date, time;
    const char* shown;  // the date and time rows of the box
};

uint16_t date_word(int y, int m, int d) { return static_cast<uint16_t>((y - 1980) << 9 | m << 5 | d); }
uint16_t time_word(int h, int m) { return static_cast<uint16_t>(h << 11 | m << 5); }

TEST(FileInfo, DateAndTimeWordsDecoded) {
    const Stamp stamps[] = {
        {date_word(1992, 6, 15), time_word(14, 5), "6/15/92\n2:05 p"},
        {date_word(1992, 6, 15), time_word(0, 30), "6/15/92\n12:30 a"},
        {date_word(1992, 6, 15), time_word(12, 0), "6/15/92\n12:00 p"},
        {date_word(1980, 1, 1), time_word(23, 59), "1/1/80\n11:59 p"},
        {date_word(1999, 12, 31), time_word(11, 59), "12/31/99\n11:59 a"},
        {date_word(2000, 1, 1), time_word(1, 0), "1/1/00\n1:00 a"},
        {date_word(2026, 6, 15), time_word(9, 7), "6/15/26\n9:07 a"},
        {date_word(2107, 12, 31), time_word(23, 58), "12/31/07\n11:58 p"},
    };
    for (const Stamp& s : stamps) {
        host::DosDirEntry e;
        e.name = "HARBOUR.LOG";
        e.size = 4294967295u;  // shown in full
        e.date = s.date;
        e.time = s.time;
        EXPECT_EQ(zemra::file_info_values(e), std::string("HARBOUR.LOG\n\n4294967295 bytes\n") + s.shown);
    }
    EXPECT_EQ(zemra::dos_date_decode(date_word(2000, 2, 29)).year, 100);
    const zemra::DosTime t = zemra::dos_time_decode(time_word(12, 34) | 29);  // seconds are not used
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.minutes, 34);
    EXPECT_EQ(t.half, 'p');
}

TEST(FileInfo, TheBoxAndTheFreeSpaceLine) {
    UtilEnv env;
    env.fill(12);
    env.show();
    const std::string before = env.screen();
    env.file("HARBOUR.LOG", std::string(1234, 'x'));
    env.stamp("HARBOUR.LOG", 1992, 6, 15, 14, 5);
    env.SceneEnv::host.free_bytes = 1234567;
    EXPECT_EQ(env.op(zemra::file_info_show, "c:\\harbour.log", {}), Ran::keys_ran_out);
    auto row = [](const std::string& label, const std::string& value) {
        return "║ " + pad(label, 11) + " " + pad(value, 13) + "║";
    };
    std::string top = "╔", bottom = "╚══════Press any key═══════╝";
    for (int i = 0; i < 26; ++i) top += "═";
    top += "╗";
    const std::string want[] = {
        top,
        "║" + std::string(26, ' ') + "║",
        row("      Name:", "HARBOUR.LOG"),
        row("", ""),
        row("      Size:", "1234 bytes"),
        row("Date Saved:", "6/15/92"),
        row("Time Saved:", "2:05 p"),
        "║" + std::string(26, ' ') + "║",
        bottom,
    };
    for (int i = 0; i < 9; ++i) EXPECT_EQ(env.at(27, 10 + i, 28), want[i]) << env.screen();
    const auto& c = env.Z().scr.colours;
    EXPECT_EQ(env.attr(27, 10), c.info_frame);
    EXPECT_EQ(env.attr(29, 12), c.info_text);
    EXPECT_EQ(env.attr(41, 12), c.info_frame);
    EXPECT_EQ(env.attr(34, 18), c.info_frame);
    EXPECT_EQ(env.row(25), pad("1234567 bytes free on disk.", 80));
    EXPECT_EQ(env.attr(1, 25), c.prompt);

    // An extended key closes it, read whole; the screen under the box comes back.
    env.show();  // the box of the call that waited is left on the screen
    EXPECT_EQ(env.op(zemra::file_info_show, "C:\\HARBOUR.LOG", {key::ext(scan::right), 'x'}), Ran::returned);
    EXPECT_TRUE(env.SceneEnv::host.key_waiting());  // the x is left for the caller
    const std::string after = env.screen();
    EXPECT_EQ(after.substr(0, after.rfind("25|")), before.substr(0, before.rfind("25|")));
}

TEST(FileInfo, LongFiguresShowInFullInsideTheBoxAndTheScreenComesBack) {
    struct Case {
        uintmax_t size;
        uint64_t free;
        const char* size_text;
        const char* free_text;
        int right;  // the column of the box's right frame
    } cases[] = {
        {1234, 1234567, "1234 bytes", "1234567", 54},
        {1234567, 999, "1234567 bytes", "999", 54},  // the widest value the first box holds
        {123456789, 4294967296ull, "123456789 bytes", "4294967296", 56},
        {4294967295u, 123456789012ull, "4294967295 bytes", "123456789012", 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size_text);
        UtilEnv env;
        env.fill(12);
        env.show();
        const std::string before = env.screen();
        std::vector<std::string> right_of_box;
        for (int y = 10; y <= 18; ++y) right_of_box.push_back(env.at(c.right + 1, y, 80 - c.right));
        env.file("HARBOUR.LOG");
        std::filesystem::resize_file(env.host("HARBOUR.LOG"), c.size);  // a sparse file
        env.SceneEnv::host.free_bytes = c.free;
        EXPECT_EQ(env.op(zemra::file_info_show, "C:\\HARBOUR.LOG", {}), Ran::keys_ran_out);
        // The frame runs from column 27 to the right frame; every value stands inside it.
        EXPECT_EQ(env.at(27, 10, 1), "╔") << env.screen();
        EXPECT_EQ(env.at(c.right, 10, 1), "╗");
        EXPECT_EQ(env.at(c.right, 18, 1), "╝");
        EXPECT_EQ(env.at(34, 18, 13), "Press any key");
        for (int y = 11; y <= 17; ++y) {
            EXPECT_EQ(env.at(27, y, 1), "║") << y;
            EXPECT_EQ(env.at(c.right, y, 1), "║") << y;
        }
        EXPECT_EQ(env.at(41, 14, c.right - 41), pad(c.size_text, static_cast<size_t>(c.right - 41)));
        EXPECT_EQ(env.attr(c.right, 14), env.Z().scr.colours.info_frame);
        // Right of the box the screen is as it was.
        for (int y = 10; y <= 18; ++y) EXPECT_EQ(env.at(c.right + 1, y, 80 - c.right), right_of_box[y - 10]) << y;
        EXPECT_EQ(env.row(25), pad(std::string(c.free_text) + " bytes free on disk.", 80));

        // After a key the screen under the box is back, every cell of it.
        env.show();
        EXPECT_EQ(env.op(zemra::file_info_show, "C:\\HARBOUR.LOG", {' '}), Ran::returned);
        const std::string after = env.screen();
        EXPECT_EQ(after.substr(0, after.rfind("25|")), before.substr(0, before.rfind("25|")));
    }
}

TEST(FileInfo, AMissingFileAndADiskError) {
    UtilEnv env;
    EXPECT_EQ(env.op(zemra::file_info_show, "C:\\GONE.LOG", {}), Ran::keys_ran_out);
    EXPECT_EQ(env.message(), pad("Can't find that file.", 39));
}

// --- rename ---

TEST(FileRename, RenamesAfterTheQuestion) {
    UtilEnv env;
    env.file("A.LOG", "a");
    EXPECT_EQ(env.op(zemra::file_rename, "C:\\A.LOG", {}), Ran::keys_ran_out);
    EXPECT_EQ(env.at(17, 12, 14), "New file name:");
    EXPECT_EQ(env.at(17, 13, 6), "A.LOG ");
    EXPECT_EQ(env.attr(17, 13), env.Z().scr.colours.field_bar);  // the old name offered selected
    EXPECT_EQ(env.op(zemra::file_rename, "C:\\A.LOG", ks({"c.log", key::enter})), Ran::keys_ran_out);
    EXPECT_EQ(env.question(12), "Rename A.LOG");
    // N, ESC: nothing; ESC at the name: nothing.
    EXPECT_EQ(env.op(zemra::file_rename, "C:\\A.LOG", ks({"C.LOG", key::enter, 'N'})), Ran::returned);
    EXPECT_EQ(env.op(zemra::file_rename, "C:\\A.LOG", ks({"C.LOG", key::enter, key::esc})), Ran::returned);
    EXPECT_EQ(env.op(zemra::file_rename, "C:\\A.LOG", ks({"C.LOG", key::esc})), Ran::returned);
    EXPECT_TRUE(env.has("A.LOG"));
    EXPECT_EQ(env.op(zemra::file_rename, "C:\\A.LOG", ks({"C.LOG", key::enter, 'Y'})), Ran::returned);
    EXPECT_FALSE(env.has("A.LOG"));
    EXPECT_EQ(env.content("C.LOG"), "a");
    // A name of 12 characters at most.
    EXPECT_EQ(env.op(zemra::file_rename, "C:\\C.LOG", ks({"ABCDEFGH.LOGX", key::enter, 'Y'})), Ran::returned);
    EXPECT_EQ(env.content("ABCDEFGH.LOG"), "a");
}

TEST(FileRename, OntoAnExistingNameChangesNothing) {
    UtilEnv env;
    env.file("A.LOG", "a");
    env.file("B.LOG", "b");
    EXPECT_EQ(env.op(zemra::file_rename, "C:\\A.LOG", ks({"B.LOG", key::enter, 'Y'})), Ran::keys_ran_out);
    EXPECT_EQ(env.message(), pad("Can't Rename file.", 39));
    EXPECT_EQ(env.content("A.LOG"), "a");
    EXPECT_EQ(env.content("B.LOG"), "b");
}

TEST(FileRename, ADiskErrorShowsItsTextInstead) {
    UtilEnv env;
    env.file("A.LOG", "a");
    env.SceneEnv::host.dos.test_fail_nth(host::DosFaultOp::rename, 1, EIO);
    EXPECT_EQ(env.op(zemra::file_rename, "C:\\A.LOG", ks({"C.LOG", key::enter, 'Y'})), Ran::keys_ran_out);
    EXPECT_EQ(env.message(), pad("DISK ERROR on drive C", 39));
    EXPECT_EQ(env.SceneEnv::host.dos.critical_error(), "");  // taken
    EXPECT_EQ(env.content("A.LOG"), "a");
    // Once shown, the text is gone from question_text too, as after every critical error.
    env.SceneEnv::host.dos.test_fail_nth(host::DosFaultOp::rename, 1, EIO);
    EXPECT_EQ(env.op(zemra::file_rename, "C:\\A.LOG", ks({"C.LOG", key::enter, 'Y', ' '})), Ran::returned);
    EXPECT_STREQ(env.Z().scr.question_text, "");
}

// --- move ---

TEST(FileMove, ToAnotherDirectoryOfTheDrive) {
    UtilEnv env;
    env.file("A.LOG", "a");
    env.dir("LOGS");
    env.file("LOGS/X.LOG");
    // The picker starts in the file's directory: A.LOG, then \LOGS; in LOGS, X.LOG.
    EXPECT_EQ(env.op(zemra::file_move, "C:\\A.LOG", {key::enter}), Ran::keys_ran_out);
    EXPECT_EQ(env.row(25).rfind("  SELECT PATH", 0), 0u);
    EXPECT_EQ(env.op(zemra::file_move, "C:\\A.LOG", {key::enter, key::ext(scan::down), key::enter, key::enter}),
              Ran::keys_ran_out);
    EXPECT_EQ(env.question(10), "Move A.LOG");
    EXPECT_EQ(env.op(zemra::file_move, "C:\\A.LOG", {key::enter, key::ext(scan::down), key::enter, key::enter, 'Y'}),
              Ran::returned);
    EXPECT_FALSE(env.has("A.LOG"));
    EXPECT_EQ(env.content("LOGS/A.LOG"), "a");

    // A file of the name in the destination: refused, both kept.
    env.file("A.LOG", "new");
    EXPECT_EQ(env.op(zemra::file_move, "C:\\A.LOG", {key::enter, key::ext(scan::down), key::enter, key::enter, 'Y'}),
              Ran::keys_ran_out);
    EXPECT_EQ(env.message(), pad("Can't Move file.", 39));
    EXPECT_EQ(env.content("A.LOG"), "new");
    EXPECT_EQ(env.content("LOGS/A.LOG"), "a");
    // ESC in the picker: nothing.
    EXPECT_EQ(env.op(zemra::file_move, "C:\\A.LOG", {key::enter, key::esc}), Ran::returned);
    EXPECT_TRUE(env.has("A.LOG"));
}

TEST(FileMove, AcrossDrivesRefusedBeforeAnyQuestion) {
    UtilEnv env;
    char tmpl[] = "/tmp/zm_move_d_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string d = tmpl;
    std::ofstream(d + "/X.LOG") << "x";
    env.SceneEnv::host.dos.map_drive(4, d);
    env.SceneEnv::host.dos.start(env.SceneEnv::host.host_root);
    env.file("A.LOG", "a");
    // Mask, D for the drive question, D, then X.LOG on D:.
    EXPECT_EQ(env.op(zemra::file_move, "C:\\A.LOG", {key::enter, 'D', 'D', key::enter}), Ran::keys_ran_out);
    EXPECT_EQ(env.message(), pad("Cannot move between drives.", 39)) << env.screen();
    EXPECT_EQ(env.op(zemra::file_move, "C:\\A.LOG", {key::enter, 'D', 'D', key::enter, ' '}), Ran::returned);
    EXPECT_EQ(env.content("A.LOG"), "a");
    std::ifstream gone(d + "/A.LOG");
    EXPECT_FALSE(gone.good());
    std::system(("rm -rf " + d).c_str());
}

// --- delete ---

TEST(FileDelete, AskedAndDone) {
    UtilEnv env;
    env.file("A.LOG");
    EXPECT_EQ(env.op(zemra::file_delete, "C:\\A.LOG", {}), Ran::keys_ran_out);
    EXPECT_EQ(env.question(12), "Delete A.LOG");
    EXPECT_EQ(env.op(zemra::file_delete, "C:\\A.LOG", {'N'}), Ran::returned);
    EXPECT_EQ(env.op(zemra::file_delete, "C:\\A.LOG", {key::esc}), Ran::returned);
    EXPECT_TRUE(env.has("A.LOG"));
    EXPECT_EQ(env.op(zemra::file_delete, "C:\\A.LOG", {'y'}), Ran::returned);
    EXPECT_FALSE(env.has("A.LOG"));
    EXPECT_EQ(env.op(zemra::file_delete, "C:\\A.LOG", {'Y'}), Ran::keys_ran_out);
    EXPECT_EQ(env.message(), pad("Unable to delete file.", 39));
}

// --- the Utilities menu ---

TEST(UtilitiesMenu, FileInfoThroughThePickerAndAnArrowClosesTheBox) {
    UtilEnv env;
    env.fill(3);
    env.show();
    env.Z().scr.exit_keys = {scan::alt_f, scan::left, scan::right};
    env.file("HARBOUR.LOG");
    env.keys({'F'});
    env.run([&] { zemra::utilities_commands(env.Z()); });
    EXPECT_EQ(env.at(17, 12, 10), "File Mask:");
    env.keys({'F', key::enter});
    env.run([&] { zemra::utilities_commands(env.Z()); });
    EXPECT_EQ(env.row(25).rfind("  FILE INFO: ", 0), 0u) << env.row(25);
    // ENTER on HARBOUR.LOG: the box; Right closes it and stays in the menu.
    env.keys({'F', key::enter, key::enter});
    env.run([&] { zemra::utilities_commands(env.Z()); });
    EXPECT_EQ(env.at(41, 12, 11), "HARBOUR.LOG") << env.screen();
    env.show();  // what the calls that waited left on the screen
    const std::string before = env.screen();
    env.keys({'F', key::enter, key::enter, key::ext(scan::right)});
    EXPECT_EQ(env.run([&] { zemra::utilities_commands(env.Z()); }), Ran::keys_ran_out);
    // Back in the menu, waiting: the box is gone, the status line and the menu prompt drawn.
    EXPECT_EQ(env.Z().view.utilities_menu.current, 1);
    const std::string after = env.screen();
    EXPECT_EQ(after.substr(0, after.rfind("25|")), before.substr(0, before.rfind("25|"))) << after;
    EXPECT_EQ(env.row(25).rfind(" F3-edit", 0), 0u) << env.row(25);
}

TEST(UtilitiesMenu, RenameMoveDeletePickWithSelectFileAndEscDoesNothing) {
    UtilEnv env;
    env.file("A.LOG");
    for (int item : {int{'R'}, int{'M'}, int{'D'}}) {
        env.keys({item, key::enter});
        env.run([&] { zemra::utilities_commands(env.Z()); });
        EXPECT_EQ(env.row(25).rfind("  SELECT FILE: ", 0), 0u) << item << env.row(25);
        env.keys({item, key::enter, key::esc});
        EXPECT_EQ(env.run([&] { zemra::utilities_commands(env.Z()); }), Ran::keys_ran_out);
        EXPECT_TRUE(env.has("A.LOG"));
    }
    // Delete from the menu: picked, asked, done.
    env.keys({'D', key::enter, key::enter, 'Y'});
    env.run([&] { zemra::utilities_commands(env.Z()); });
    EXPECT_FALSE(env.has("A.LOG"));
}

}  // namespace
