// The file of remembered media: pairs a person can read, the last pair of a log wins, paths with
// tabs, line ends and backslashes come back as they were, and the file keeps the newest
// max_pairs pairs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/media_memory.h"
#include "support/temp_dir.h"

namespace {

TEST(MediaMemory, ReadsPairsPassesOverFaultyLinesAndKeepsALogsLastPair) {
    const std::string bytes =
        "/logs/A.LOG\t/media/a.mp4\n"
        "no tab here\n"
        "\t/media/no-log.mp4\n"
        "/logs/B.LOG\t\n"
        "/logs/bad\\q.LOG\t/media/x.mp4\n"
        "/logs/C\\tD.LOG\t/media/c\\\\d\\n.mkv\r\n"
        "/logs/A.LOG\t/media/a2.mp4\n";
    const std::vector<host::MediaPair> want = {{"/logs/C\tD.LOG", "/media/c\\d\n.mkv"},
                                               {"/logs/A.LOG", "/media/a2.mp4"}};
    EXPECT_EQ(host::media_memory_parse(bytes), want);
    EXPECT_EQ(host::media_memory_parse(host::media_memory_text(want)), want);
    EXPECT_EQ(host::media_memory_text({{"/l/R.LOG", "/m/r 1.mkv"}}), "/l/R.LOG\t/m/r 1.mkv\n");
    // A carriage return inside a path is written as \r, so a line end of CR LF is not taken for it.
    const std::vector<host::MediaPair> cr = {{"/l/A.LOG", "/m/a\r"}};
    EXPECT_EQ(host::media_memory_parse(host::media_memory_text(cr)), cr);
}

TEST(MediaMemory, RemembersLooksUpAndKeepsTheNewestPairs) {
    zmtest::TempDir d;
    host::MediaMemory m;
    EXPECT_FALSE(m.remember("/l/A.LOG", "/m/a.mp4"));  // no file: nothing is remembered
    m.path = (d / "state" / "zemra" / "media").string();
    EXPECT_EQ(m.lookup("/l/A.LOG"), std::nullopt);  // no file yet
    ASSERT_TRUE(m.remember("/l/A.LOG", "/m/a.mp4"));
    ASSERT_TRUE(m.remember("/l/B.LOG", "/m/b.mp4"));
    ASSERT_TRUE(m.remember("/l/A.LOG", "/m/a2.mp4"));
    EXPECT_EQ(m.lookup("/l/A.LOG"), "/m/a2.mp4");
    EXPECT_EQ(m.lookup("/l/B.LOG"), "/m/b.mp4");
    EXPECT_EQ(zmtest::file_bytes(m.path), "/l/B.LOG\t/m/b.mp4\n/l/A.LOG\t/m/a2.mp4\n");
    EXPECT_EQ(std::filesystem::status(d / "state" / "zemra").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // A full file (written here at once), then one pair more.
    std::vector<host::MediaPair> full = host::media_memory_parse(zmtest::file_bytes(m.path));
    for (size_t i = 0; full.size() < host::MediaMemory::max_pairs; ++i)
        full.emplace_back("/l/N" + std::to_string(i) + ".LOG", "/m/n.mp4");
    std::ofstream(m.path, std::ios::binary | std::ios::trunc) << host::media_memory_text(full);
    ASSERT_TRUE(m.remember("/l/NEW.LOG", "/m/new.mp4"));
    EXPECT_EQ(host::media_memory_parse(zmtest::file_bytes(m.path)).size(), host::MediaMemory::max_pairs);
    EXPECT_EQ(m.lookup("/l/B.LOG"), std::nullopt);  // the oldest went
    EXPECT_EQ(m.lookup("/l/A.LOG"), "/m/a2.mp4");
    EXPECT_EQ(m.lookup("/l/NEW.LOG"), "/m/new.mp4");
    // Only the file itself is left in its directory: the temporary one was renamed over it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d / "state" / "zemra"),
                            std::filesystem::directory_iterator{}),
              1);
}

}  // namespace
