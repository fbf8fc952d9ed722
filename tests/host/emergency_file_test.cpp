// The last-resort file written in-process: the first free number in any letter case, the next
// directory when one can not take it, the line that says where it went or why it is lost, and
// nothing left behind by a write that failed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/emergency_file.h"
#include "support/temp_dir.h"
#include "support/tiny_disk.h"

namespace {

namespace fs = std::filesystem;
using zmtest::TempDir;
using zmtest::TinyDisk;

// Arms the emergency writer with a file held in memory, has it write, and checks the outcome, the
// line and what the directories then hold. The armed file is state of the whole process: arming
// again replaces it, and each test disarms when it ends. Directories are tried in the order given,
// with numbers from 01 to 99 in each. Failures are brought about with missing or filled
// directories and with very small or read-only disks.
const std::string lead = "prog: written to ";

// Each test varies only the directories and the bytes. Stem, mark and a two-digit number make the
// name, as in REEL1.$01, and lost_join stands between the places tried when none took the file.
host::EmergencyFile file_in(const std::vector<host::EmergencyDir>& dirs, std::string bytes) {
    host::EmergencyFile f;
    f.dirs = dirs;
    f.stem = "REEL1";
    f.number_mark = ".$";
    f.bytes = std::move(bytes);
    f.written_lead = lead;
    f.lost_lead = "prog: lost: not written to ";
    f.lost_join = " or to ";
    return f;
}

struct Wrote {
    host::EmergencyOutcome outcome;
    std::string line;
};

Wrote write_now() {
    // Static, so each call writes over the last line; the result is therefore copied out, by the
    // length reported and not up to a terminator.
    static char line[16384];
    std::size_t len = 0;
    const host::EmergencyOutcome o = host::emergency_write(line, sizeof line, len);
    return {o, std::string(line, len)};
}

// The known content lets a test see that an existing file was not overwritten.
void touch(const fs::path& p) { std::ofstream(p) << "mine"; }

// Every name in a directory, sorted.
std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

// Works from the destructor so that a failed ASSERT or a skip, which return early, still leaves
// nothing armed for the next test. Where a test has disarmed by itself this is a second call, so
// disarming must bear having nothing armed.
struct Disarm {
    ~Disarm() { host::emergency_disarm(); }
};

TEST(EmergencyFile, TakesTheFirstNumberNoEntryHasInAnyCase) {
    TempDir d;
    ASSERT_FALSE(d.path.empty());
    Disarm disarm;
    touch(d / "REEL1.$01");
    touch(d / "reel1.$02");
    // A directory uses up its number just as a file does. With 01, 02 and 03 taken in three letter
    // cases, the first free number is 04.
    fs::create_directory(d / "Reel1.$03");
    touch(d / "REEL1.$5");    // not a number of two digits
    touch(d / "REEL10.$04");  // another stem
    const std::string bytes(50000, 'x');
    host::emergency_arm(file_in({{d.path, "C:\\"}}, bytes));
    ASSERT_TRUE(host::emergency_armed());
    const Wrote w = write_now();
    EXPECT_EQ(w.outcome, host::EmergencyOutcome::written);
    EXPECT_EQ(w.line, lead + d.path + "/REEL1.$04\n");
    EXPECT_EQ(zmtest::file_bytes(d / "REEL1.$04"), bytes);
    EXPECT_EQ(zmtest::file_bytes(d / "REEL1.$01"), "mine") << "nothing is overwritten";
    EXPECT_EQ(write_now().line, lead + d.path + "/REEL1.$05\n") << "a second write takes the next number";

    host::emergency_disarm();
    EXPECT_FALSE(host::emergency_armed());
    EXPECT_EQ(write_now().outcome, host::EmergencyOutcome::nothing_armed);
    EXPECT_FALSE(fs::exists(d / "REEL1.$06"));
}

TEST(EmergencyFile, GoesOnToTheNextDirectoryAndSaysWhyWhenNoneTakesIt) {
    TempDir d;
    ASSERT_FALSE(d.path.empty());
    Disarm disarm;
    fs::create_directory(d / "full");
    // The names are lower case while the armed stem is REEL1, so the directory counts as full only
    // if case is ignored.
    for (int n = 1; n <= 99; ++n) touch(d / "full" / host::emergency_name("reel1", ".$", n));
    fs::create_directory(d / "good");
    const std::vector<host::EmergencyDir> failing = {
        {"", "C:\\GONE\\"},                           // not there when the file was armed
        {(d / "missing").string(), "C:\\MISSING\\"},  // gone since
        {(d / "full").string(), "C:\\FULL\\"},
    };
    // A copy, because the list without the good directory is armed again below to get the lost
    // outcome.
    std::vector<host::EmergencyDir> with_good = failing;
    with_good.push_back({(d / "good").string(), "C:\\GOOD\\"});
    host::emergency_arm(file_in(with_good, "whole"));
    EXPECT_EQ(write_now().line, lead + d.path + "/good/REEL1.$01\n");
    EXPECT_EQ(zmtest::file_bytes(d / "good" / "REEL1.$01"), "whole");

    const host::EmergencyFile lost = file_in(failing, "whole");
    host::emergency_arm(lost);
    const Wrote w = write_now();
    EXPECT_EQ(w.outcome, host::EmergencyOutcome::lost);
    // A directory with an empty path is named by its second string, C:\GONE\, and the others by
    // their real path. The full one gives the range of names instead of a system error, since no
    // free name was left to try.
    const std::string want = "prog: lost: not written to C:\\GONE\\REEL1.$01 (" + std::string(std::strerror(ENOENT)) +
                             ") or to " + d.path + "/missing/REEL1.$01 (" + std::strerror(ENOENT) + ") or to " +
                             d.path + "/full (REEL1.$01 to REEL1.$99 all exist)\n";
    EXPECT_EQ(w.line, want);
    // The program's own save says the same in the same words.
    EXPECT_EQ(host::emergency_lost_line(lost, {{"C:\\GONE\\REEL1.$01", host::emergency_error_text(ENOENT)},
                                               {d.path + "/missing/REEL1.$01", host::emergency_error_text(ENOENT)},
                                               {d.path + "/full", host::emergency_all_taken("REEL1", ".$")}}),
              want);
    // Still 99 entries: neither write added to the full directory or removed from it.
    EXPECT_EQ(names(d / "full").size(), 99u);
}

TEST(EmergencyFile, AFullOrReadOnlyDiskKeepsNoPartOfTheFile) {
    TempDir d;
    ASSERT_FALSE(d.path.empty());
    Disarm disarm;
    // The disk may not be available where the tests run; why_not() then holds the reason and the
    // test is skipped.
    TinyDisk full(d / "full", "size=16k");
    if (!full.why_not().empty()) GTEST_SKIP() << full.why_not();
    TinyDisk read_only(d / "ro", "size=16k,ro");
    if (!read_only.why_not().empty()) GTEST_SKIP() << read_only.why_not();
    fs::create_directory(d / "good");
    // 158 bytes before the records and 500 records of 83 make 41658, against the disk's 16 KiB, so
    // the write fails with ENOSPC.
    const std::string bytes(41658, 's');  // 500 scenes: more than the disk holds
    host::emergency_arm(file_in({{(d / "full").string(), "A:\\"}, {(d / "ro").string(), "B:\\"}}, bytes));
    const Wrote w = write_now();
    EXPECT_EQ(w.outcome, host::EmergencyOutcome::lost);
    EXPECT_EQ(w.line, "prog: lost: not written to " + d.path + "/full/REEL1.$01 (" + std::strerror(ENOSPC) +
                          ") or to " + d.path + "/ro/REEL1.$01 (" + std::strerror(EROFS) + ")\n");
    EXPECT_TRUE(names(d / "full").empty()) << "the partial file is removed";

    host::emergency_arm(file_in({{(d / "full").string(), "A:\\"}, {(d / "good").string(), "C:\\"}}, bytes));
    EXPECT_EQ(write_now().line, lead + d.path + "/good/REEL1.$01\n");
    // The next directory gets the file from its first byte, not just what the full disk had no
    // room for.
    EXPECT_EQ(zmtest::file_bytes(d / "good" / "REEL1.$01"), bytes);
    EXPECT_TRUE(names(d / "full").empty());
}

}  // namespace
