// The texts of the text, merge and report files on their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/report_block.h"
#include "formats/text_output.h"
#include "support/log_image.h"

using namespace logtest;
using namespace zemra;

namespace {

// The whole files' texts: the text file's reel block first, then two lines of each scene taken,
// numbered by its place in the list (also when only the marked ones are taken).
TEST(TextFileTexts, TheReelBlockThenEachSceneTakenByItsPlace) {
    std::vector<model::SceneRecord> scenes;
    for (int i = 0; i < 3; ++i) scenes.push_back(scene(i, i == 1, "R2", "TAPE2"));
    const model::ReelInfo r = reel("R7", "CAM-A", "Harbour");

    const std::vector<std::string> all = text_file_texts(scenes, r, false);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[0], "ID #: R7\nCode: CAM-A\nProject: Harbour\nProducer: \nLocation: \nClient: \nDate: 12/20/26\n");
    EXPECT_EQ(all[3], "  2\t01:01:00:00\tScene 2\n");
    EXPECT_EQ(all[4], "\t01:01:30:00\t-00:00:30:00-\tV A1 A2\tR2\tTAPE2\n");
    const std::vector<std::string> marked = text_file_texts(scenes, r, true);
    EXPECT_EQ(marked, (std::vector<std::string>{all[0], all[3], all[4]}));
    EXPECT_EQ(text_file_texts({}, r, false), std::vector<std::string>{all[0]});

    const std::vector<std::string> merge = merge_file_texts(scenes, false);
    ASSERT_EQ(merge.size(), 3u);
    EXPECT_EQ(merge[1],
              "\"01\",\"01\",\"00\",\"00\",\"01\",\"01\",\"30\",\"00\",\"00\",\"00\",\"30\",\"00\",\"Scene 2\","
              "\"V A1 A2\",\"R2\",\"TAPE2\"\n");
    EXPECT_EQ(merge_file_texts(scenes, true), std::vector<std::string>{merge[1]});

    // Drop-frame: ';' before the frames of every time code of the text file; the merge file's
    // parts stay apart as they are.
    const std::vector<std::string> df = text_file_texts(scenes, r, false, model::FrameRate::fps2997df);
    EXPECT_EQ(df[3], "  2\t01:01:00;00\tScene 2\n");
    EXPECT_EQ(df[4], "\t01:01:30;00\t-00:00:30;00-\tV A1 A2\tR2\tTAPE2\n");
    EXPECT_EQ(text_file_texts(scenes, r, false, model::FrameRate::fps25), all);
}

TEST(DosTextBytes, EveryNewlineBecomesCarriageReturnAndLineFeed) {
    EXPECT_EQ(dos_text_bytes("a\nb\n\n"), "a\r\nb\r\n\r\n");
    EXPECT_EQ(dos_text_bytes("no end"), "no end");
    EXPECT_EQ(dos_text_bytes("\r\t\n"), "\r\t\r\n");
    EXPECT_EQ(dos_text_bytes(""), "");
}

TEST(ReportBlock, PathCountKindAndTheReelInformation) {
    ReportEntry e{false, 12, reel("R7", "CAM-A", "Harbour")};
    EXPECT_EQ(report_block_first("C:\\LOGS\\A.PIK", e),
              "\nFile:  C:\\LOGS\\A.PIK\nNumber of scenes:  12\nZemra Type:  PIK\n");
    e.is_log = true;
    EXPECT_EQ(report_block_first("A.LOG", e), "\nFile:  A.LOG\nNumber of scenes:  12\nZemra Type:  LOG\n");
    EXPECT_EQ(report_block_second(e),
              "ID #:  R7\nCode:  CAM-A\nProject:  Harbour\nProducer:  \nLocation:  \nClient:  \nDate:  12/20/26\n");
}

}  // namespace
