// Host files named on the command line as DOS paths: on C: beneath the start-up directory, else
// on a mapped drive, by their DOS names; nothing for a file no drive holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "dosfs/dos_fs.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// C: is the start-up directory start/ (with reel.log, "Long Name.log" and sub/A.LOG); D: is
// other/ (B.LOG); outside/ (C.LOG) is on no drive.
struct Drives {
    zmtest::TempDir t;
    host::DosFs d;
    Drives() {
        for (const char* dir : {"start/sub", "other", "outside"}) fs::create_directories(t / dir);
        for (const char* f :
             {"start/reel.log", "start/Long Name.log", "start/sub/A.LOG", "other/B.LOG", "outside/C.LOG"})
            std::ofstream(t / f) << "x";
        d.map_drive(4, (t / "other").string());
        d.start((t / "start").string());
    }
};

struct PathCase {
    std::string arg;  // "@" stands for the start-up directory
    std::optional<std::string> dos;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.arg; }

class HostPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(HostPathTest, MapsToItsDriveAndDirectory) {
    Drives e;
    std::string arg = GetParam().arg;
    if (arg[0] == '@') arg = (e.t / "start").string() + arg.substr(1);
    EXPECT_EQ(e.d.dos_path_of_host(arg), GetParam().dos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostPathTest,
    ::testing::Values(PathCase{"reel.log", "C:\\REEL.LOG"}, PathCase{"@/reel.log", "C:\\REEL.LOG"},
                      PathCase{"sub/A.LOG", "C:\\SUB\\A.LOG"}, PathCase{"sub/../reel.log", "C:\\REEL.LOG"},
                      PathCase{"Long Name.log", "C:\\LONGNA~1.LOG"},
                      // Not there yet: the name as DOS has it, when it is one.
                      PathCase{"new.pik", "C:\\NEW.PIK"}, PathCase{"sub/new.log", "C:\\SUB\\NEW.LOG"},
                      PathCase{"a long new name.log", std::nullopt}, PathCase{"sub/", std::nullopt},
                      // Beyond the start-up directory: a mapped drive, or nothing.
                      PathCase{"../other/B.LOG", "D:\\B.LOG"}, PathCase{"../outside/C.LOG", std::nullopt},
                      PathCase{"nodir/x.log", std::nullopt}));

TEST(HostPath, AFileThatExistsIsARegularFile) {
    Drives e;
    EXPECT_TRUE(e.d.host_file_exists("reel.log"));
    EXPECT_TRUE(e.d.host_file_exists((e.t / "outside/C.LOG").string()));
    EXPECT_FALSE(e.d.host_file_exists("sub"));
    EXPECT_FALSE(e.d.host_file_exists("new.pik"));
    EXPECT_FALSE(e.d.host_file_exists(""));
}

TEST(HostPath, APathOfMoreThanEightyCharactersIsRefused) {
    Drives e;
    std::string rel;
    for (int i = 0; i < 10; ++i) rel += "DIR" + std::to_string(i) + "ABCD/";
    fs::create_directories(e.t / "start" / rel);
    EXPECT_EQ(e.d.dos_path_of_host(rel + "A.LOG"), std::nullopt);
    EXPECT_TRUE(e.d.dos_path_of_host("DIR0ABCD/A.LOG").has_value());
}

}  // namespace
