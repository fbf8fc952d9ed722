// zemra-tool sheet: the shot list's rows and its pictures, each decoded and checked against the
// frame its scene's time code names in media whose colours tell the frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures/frames.h"
#include "support/coded_media.h"
#include "tool/tool_env.h"

namespace {

using tooltest::ToolEnv;

// A CSV of n scenes from 01:00:00:03 at steps of 10 frames, 7 frames long, at 25 frames.
std::string scenes_csv(int n) {
    std::string s = "Scene,In,Out,Duration,Description\n";
    // Turns a frame count into a time code in the first minute of hour one: 28 is 1 second and 3
    // frames, 01:00:01:03. The minutes are fixed, so f must stay below 60 * 25 = 1500.
    auto tc = [](int f) {
        char b[32];
        std::snprintf(b, sizeof b, "01:00:%02d:%02d", f / 25, f % 25);
        return std::string(b);
    };
    for (int i = 0; i < n; ++i) {
        const int a = i * 10 + 3;
        // Duration is left empty for the import to work out from In and Out. The description
        // carries a two-byte UTF-8 letter and a tag, which the page must keep and escape.
        s += std::to_string(i + 1) + "," + tc(a) + "," + tc(a + 7) + ",,Szene " + std::to_string(i + 1) +
             " \xC3\xBC<b>\n";
    }
    return s;
}

// Opens a picture as media of one frame and turns the colour at its centre back into the frame
// number coded in it. The three bytes are packed with the first one highest. A file that does not
// open gives -2 and one without a frame -3, which no expected frame number equals.
long centre_frame(const std::string& png_path) {
    pictures::MediaReader r;
    if (!r.open(png_path)) return -2;
    const std::optional<pictures::Rgb> f = r.frame(0);
    if (!f) return -3;
    const uint8_t* p = f->at(f->width / 2, f->height / 2);
    return coded_media::frame_of(static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]), 1);
}

// Goes the whole way from CSV through import to the sheet. Every scene's frames are known from its
// row number, so each picture can be checked by itself.
TEST(ToolSheet, EveryRowAndEveryPictureOfItsScene) {
    if (!coded_media::ffmpeg_there()) GTEST_SKIP() << "ffmpeg is needed";
    ToolEnv env;
    // The media has 250 frames and starts at 01:00:00:00, the hour the scenes are in, so scene 1
    // at 01:00:00:03 is frame 3 and scene 20 ends well inside it.
    ASSERT_TRUE(coded_media::make(env.path("reel.mkv"), {"25", 250, "01:00:00:00"}));
    env.put("reel.csv", scenes_csv(20));
    ASSERT_EQ(env.run({"import", env.path("reel.csv"), "--rate", "25", "-o", env.path("REEL.LOG")}), 0) << env.err;

    ASSERT_EQ(env.run({"sheet", env.path("REEL.LOG"), "--media", env.path("reel.mkv"), "--frames", "3", "--files", "-o",
                       env.path("sheet.html")}),
              0)
        << env.err;
    EXPECT_EQ(env.err, "");
    const std::string page = env.get("sheet.html");
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("break-inside: avoid"), std::string::npos);
    EXPECT_NE(page.find("Szene 7 \xC3\xBC&lt;b&gt;"), std::string::npos) << "the description, UTF-8 and escaped";
    // 20 * 7 = 140 frames, which at 25 a second is 5 seconds and 15 frames.
    EXPECT_NE(page.find("<th>Total duration</th><td>00:00:05:15</td>"), std::string::npos) << "20 scenes of 7 frames";
    // The rows, in order, each with its in, middle and last pictures.
    const std::string row_start = "<tr class=\"scene\" data-scene=\"", img_start = "<img src=\"sheet_files/";
    int n = 0;
    for (size_t at = page.find(row_start); at != std::string::npos; at = page.find(row_start, at + 1)) {
        ++n;
        const std::string r = page.substr(at, page.find("</tr>", at) - at);
        // stoi stops at the quote that closes the attribute, so only the scene number is read; it
        // must equal the place of the row.
        EXPECT_EQ(std::stoi(r.substr(row_start.size())), n);
        EXPECT_NE(r.find("<td class=\"tc\">00:00:00:07</td>"), std::string::npos) << r;
        std::vector<std::string> files;
        for (size_t i = r.find(img_start); i != std::string::npos; i = r.find(img_start, i + 1)) {
            const size_t from = i + img_start.size();
            files.push_back(r.substr(from, r.find('"', from) - from));
        }
        ASSERT_EQ(files.size(), 3u) << r;
        // The out point is not part of the scene: 7 frames from in run to in + 6, with in + 3 in
        // the middle. Scene 20 gives 193, 196 and 199.
        const long in = (n - 1) * 10 + 3;
        EXPECT_EQ(centre_frame(env.path("sheet_files/" + files[0])), in) << "scene " << n << " in";
        EXPECT_EQ(centre_frame(env.path("sheet_files/" + files[1])), in + 3) << "scene " << n << " middle";
        EXPECT_EQ(centre_frame(env.path("sheet_files/" + files[2])), in + 6) << "scene " << n << " last";
    }
    EXPECT_EQ(n, 20);

    // Embedded: one file, the pictures inside it.
    ASSERT_EQ(env.run({"sheet", env.path("REEL.LOG"), "--media", env.path("reel.mkv"), "-o", env.path("one.html")}), 0);
    const std::string one = env.get("one.html");
    size_t images = 0;
    for (size_t at = 0; (at = one.find("src=\"data:image/png;base64,", at)) != std::string::npos; ++at) ++images;
    // Without --frames each scene gets two pictures, so 20 scenes make 40.
    EXPECT_EQ(images, 40u);
}

// Lacking pictures are a warning and not a failure: the sheet is still written and the answer is
// 0.
TEST(ToolSheet, MissingMediaOrFramesGiveEmptyFramesAndALineEach) {
    if (!coded_media::ffmpeg_there()) GTEST_SKIP() << "ffmpeg is needed";
    ToolEnv env;
    // The media ends before scene 20's last frame (frame 199).
    ASSERT_TRUE(coded_media::make(env.path("short.mkv"), {"25", 196, "01:00:00:00"}));
    env.put("reel.csv", scenes_csv(20));
    ASSERT_EQ(env.run({"import", env.path("reel.csv"), "--rate", "25", "-o", env.path("REEL.LOG")}), 0) << env.err;
    // 196 frames are numbered 0 to 195. Scene 20 has its first picture, 193, but not its last,
    // 199, and scene 19 ends at 189, so exactly one line is due.
    ASSERT_EQ(env.run({"sheet", env.path("REEL.LOG"), "--media", env.path("short.mkv"), "-o", env.path("s.html")}), 0);
    EXPECT_EQ(env.err_lines(), 1) << env.err;
    EXPECT_NE(env.err.find("scene 20"), std::string::npos) << env.err;
    EXPECT_NE(env.get("s.html").find("<div class=\"none\"></div>"), std::string::npos);

    // Media that is not there at all is told once and not once for each of the 20 scenes.
    ASSERT_EQ(env.run({"sheet", env.path("REEL.LOG"), "--media", env.path("gone.mkv"), "-o", env.path("g.html")}), 0);
    EXPECT_EQ(env.err_lines(), 1) << env.err;
    EXPECT_EQ(env.get("g.html").find("<img"), std::string::npos);

    // No output and a picture count the command does not take are bad usage, 2; a log that is not
    // there is a failure of the run, 1.
    EXPECT_EQ(env.run({"sheet", env.path("REEL.LOG")}), 2);
    EXPECT_EQ(env.run({"sheet", env.path("REEL.LOG"), "--frames", "4", "-o", env.path("x.html")}), 2);
    EXPECT_EQ(env.run({"sheet", env.path("NONE.LOG"), "-o", env.path("x.html")}), 1);
}

}  // namespace
