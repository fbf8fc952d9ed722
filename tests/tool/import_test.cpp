// zemra-tool import and the PC character set on the command line: CSV and ALE into logs and pick
// lists, written as the program writes them; the replaced characters counted; refusals naming
// the row or column; the texts of show, export and the search options converted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/log_format.h"
#include "interchange/interchange.h"
#include "model/scene.h"
#include "tool/common.h"
#include "tool/host_files.h"
#include "tool_env.h"

using namespace logtest;
using tooltest::ToolEnv;

namespace {

// A log whose scenes differ in every field a CSV carries: times, description (with the PC's é,
// a quote and a comma), record mode, mark, and, in a pick list, the reel tag.
Image varied(uint8_t kind) {
    Image im = image(6, kind);
    const uint8_t modes[] = {model::flag_video,       model::flag_audio1,
                             model::flag_audio2,      model::flag_video | model::flag_audio2,
                             model::record_mode_bits, model::flag_audio1 | model::flag_audio2};
    for (size_t i = 0; i < im.scenes.size(); ++i) {
        model::SceneRecord& s = im.scenes[i];
        s.scene_flags = static_cast<uint8_t>(modes[i] | (i % 2 ? model::flag_marked : 0));
        s.in_point = {static_cast<int8_t>(i), 59, 58, 29};
        s.out_point = {static_cast<int8_t>(i + 1), 0, 1, 3};
        model::duration_from_points(s);
        if (kind == 53) {
            text_put(s.reel_id, i % 2 ? "R1" : "R22");
            text_put(s.reel_code, i % 3 ? "ROLL-" : "B");
        }
    }
    text_put(im.scenes[0].description, "caf\x82 on the \"pier\", wide");
    return im;
}

// What the program keeps of a scene: all but the attribute byte and the block bit.
void expect_same_scenes(const zemra::LogFile& got, const zemra::LogFile& want) {
    ASSERT_EQ(got.scenes.size(), want.scenes.size());
    for (size_t i = 0; i < got.scenes.size(); ++i) {
        SCOPED_TRACE(i);
        const model::SceneRecord &g = got.scenes[i], &w = want.scenes[i];
        EXPECT_EQ(g.in_point, w.in_point);
        EXPECT_EQ(g.out_point, w.out_point);
        EXPECT_EQ(g.duration, w.duration);
        EXPECT_EQ(g.scene_flags, w.scene_flags);
        EXPECT_EQ(model::description_text(g), model::description_text(w));
        EXPECT_STREQ(g.reel_id, w.reel_id);
        EXPECT_STREQ(g.reel_code, w.reel_code);
    }
}

// export --format csv then import gives back the scenes of a log and of a pick list; the file is
// of the kind its extension names, its records as the program writes them.
TEST(ToolImport, CsvRoundTrip) {
    for (const uint8_t kind : {uint8_t{26}, uint8_t{53}}) {
        SCOPED_TRACE(kind);
        ToolEnv e;
        const Image im = varied(kind);
        e.put("A.LOG", im.bytes());
        ASSERT_EQ(e.run({"export", e.path("A.LOG"), "--format", "csv", "-o", e.path("a.csv")}), 0) << e.err;
        const char* out = kind == 26 ? "B.LOG" : "B.pik";
        ASSERT_EQ(e.run({"import", e.path("a.csv"), "-o", e.path(out)}), 0) << e.err;
        EXPECT_EQ(e.out + e.err, "");
        const std::string b = e.get(out);
        const auto read = zemra::log_file_read({reinterpret_cast<const uint8_t*>(b.data()), b.size()});
        ASSERT_TRUE(read);
        EXPECT_EQ(read->file.is_log, kind == 26);
        expect_same_scenes(read->file, zemra::log_file_read(im.bytes())->file);
        EXPECT_EQ(b, zemra::log_file_bytes(read->file, tool::record_style())) << "the program's attribute bytes";
        EXPECT_EQ(static_cast<uint8_t>(b[158 + 13]), tool::scene_colours.normal);
        EXPECT_EQ(static_cast<uint8_t>(b[158 + 83 + 13]), tool::scene_colours.marked);
    }
}

// A log's rate goes out with its export and comes back: a CSV at the --rate given, an ALE at its
// FPS (drop-frame by its ';'); the file written keeps the rate in byte 5.
TEST(ToolImport, TheRateGoesOutAndComesBack) {
    const struct {
        uint8_t byte;
        const char* rate;  // import --rate
        const char* film;  // export --film-rate
        const char* fps;
    } cases[] = {{0, "30", "24", "FPS\t29.97"},
                 {1, "25", "24", "FPS\t25"},
                 {2, "24", "23.976", "FPS\t23.976"},
                 {2, "24", "24", "FPS\t24"},
                 {3, "29.97df", "24", "FPS\t29.97"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ToolEnv e;
        Image im = image(3);
        im.rate = c.byte;
        for (size_t i = 0; i < im.scenes.size(); ++i) {  // labels every rate has: every tenth minute
            model::SceneRecord& sc = im.scenes[i];
            sc.in_point.minutes = sc.out_point.minutes = static_cast<int8_t>(10 * i);
            sc.in_point.frames = 2;
            ASSERT_TRUE(model::duration_from_points(sc, *model::frame_rate_of_byte(c.byte)));
        }
        e.put("A.LOG", im.bytes());
        for (const char* format : {"csv", "ale"}) {
            const std::string exported = std::string("a.") + format;
            ASSERT_EQ(
                e.run({"export", e.path("A.LOG"), "--format", format, "--film-rate", c.film, "-o", e.path(exported)}),
                0)
                << e.err;
            if (std::string(format) == "ale") {
                EXPECT_NE(e.get(exported).find(c.fps), std::string::npos);
            }
            std::vector<std::string> args = {"import", e.path(exported), "-o", e.path("B.LOG")};
            if (std::string(format) == "csv") args.insert(args.end(), {"--rate", c.rate});
            ASSERT_EQ(e.run(args), 0) << e.err;
            const std::string b = e.get("B.LOG");
            ASSERT_GE(b.size(), 20u);
            EXPECT_EQ(static_cast<uint8_t>(b[5]), c.byte) << format;
            const auto read = zemra::log_file_read({reinterpret_cast<const uint8_t*>(b.data()), b.size()});
            ASSERT_TRUE(read);
            expect_same_scenes(read->file, zemra::log_file_read(im.bytes())->file);
        }
    }
    ToolEnv e;
    e.put("A.LOG", image(1).bytes());
    // show names a rate that is not 30 frames and writes drop-frame's ';'
    Image df = image(1);
    df.rate = 3;
    e.put("DF.LOG", df.bytes());
    ASSERT_EQ(e.run({"show", e.path("DF.LOG")}), 0) << e.err;
    EXPECT_NE(e.out.find("1 scene, frame rate 29.97 DF\n"), std::string::npos) << e.out;
    EXPECT_NE(e.out.find("00:00:00;00  00:00:30;00  00:00:30;00"), std::string::npos) << e.out;
    ASSERT_EQ(e.run({"show", e.path("A.LOG")}), 0) << e.err;
    EXPECT_EQ(e.out.find("frame rate"), std::string::npos) << e.out;
    ASSERT_EQ(e.run({"export", e.path("A.LOG"), "--format", "ale", "-o", e.path("a.ale")}), 0) << e.err;
    EXPECT_EQ(e.run({"import", e.path("a.ale"), "--rate", "25", "-o", e.path("B.LOG")}), 2);
    EXPECT_EQ(e.run({"export", e.path("A.LOG"), "--format", "ale", "--film-rate", "25"}), 2);
}

// Characters the PC lacks are replaced and counted on standard error; ALE files are read too.
TEST(ToolImport, ReplacedCharactersAndAle) {
    ToolEnv e;
    e.put("A.LOG", varied(26).bytes());
    ASSERT_EQ(e.run({"export", e.path("A.LOG"), "--format", "csv", "-o", e.path("a.csv")}), 0) << e.err;
    std::string csv = e.get("a.csv");
    const size_t at = csv.find("Scene 2");
    ASSERT_NE(at, std::string::npos);
    csv.replace(at, 7, "Scene \xE2\x80\x93 \xE2\x80\x9Ctwo\xE2\x80\x9D \xE2\x98\x83");  // – “two” ☃
    e.put("dash.csv", csv);
    ASSERT_EQ(e.run({"import", e.path("dash.csv"), "-o", e.path("D.LOG")}), 0) << e.err;
    const interchange::Imported direct = interchange::import_csv(csv, true);
    ASSERT_TRUE(direct.file);
    EXPECT_EQ(direct.replaced, 4);
    EXPECT_EQ(e.err, "zemra-tool: " + e.path("dash.csv") +
                         ": 4 characters the PC character set lacks replaced by plain ones or ?\n");
    EXPECT_EQ(e.get("D.LOG"), zemra::log_file_bytes(*direct.file, tool::record_style()));

    ASSERT_EQ(e.run({"export", e.path("A.LOG"), "--format", "ale", "-o", e.path("a.ale")}), 0) << e.err;
    ASSERT_EQ(e.run({"import", e.path("a.ale"), "-o", e.path("E.PIK")}), 0) << e.err;
    const interchange::Imported ale = interchange::import_ale(e.get("a.ale"), false);
    ASSERT_TRUE(ale.file);
    EXPECT_EQ(e.get("E.PIK"), zemra::log_file_bytes(*ale.file, tool::record_style()));
    // --format overrides the extension.
    e.put("ale.txt", e.get("a.ale"));
    ASSERT_EQ(e.run({"import", e.path("ale.txt"), "--format", "ale", "-o", e.path("F.PIK")}), 0) << e.err;
    EXPECT_EQ(e.get("F.PIK"), e.get("E.PIK"));
}

// A refused file: one line naming it and the row or column, exit 1, no output; an existing
// output stays as it was.
TEST(ToolImport, RefusalsNameTheRowOrColumn) {
    ToolEnv e;
    e.put("A.LOG", image(3).bytes());
    ASSERT_EQ(e.run({"export", e.path("A.LOG"), "--format", "csv", "-o", e.path("a.csv")}), 0) << e.err;
    const std::string good = e.get("a.csv");
    std::string bad_time = good;
    bad_time.replace(bad_time.find("00:00:30:00"), 11, "00:00:30:45");
    std::string no_column = good;
    no_column.replace(no_column.find("In,"), 3, "Xx,");
    const size_t header_end = good.find("\r\n") + 2;
    const size_t row_end = good.find("\r\n", header_end) + 2;
    std::string many = good.substr(0, header_end);
    for (int i = 0; i < 501; ++i) many += good.substr(header_end, row_end - header_end);
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"time.csv", bad_time, "row 2"},
        {"column.csv", no_column, "\"In\""},
        {"many.csv", many, "500"},
    };
    e.put("OUT.LOG", std::string("old"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e.put(c.name, c.bytes);
        EXPECT_EQ(e.run({"import", e.path(c.name), "-o", e.path("OUT.LOG")}), 1);
        EXPECT_EQ(e.err.rfind("zemra-tool: " + e.path(c.name) + ": ", 0), 0u) << e.err;
        EXPECT_NE(e.err.find(c.says), std::string::npos) << e.err;
        EXPECT_EQ(e.err_lines(), 1) << e.err;
        EXPECT_EQ(e.get("OUT.LOG"), "old");
    }
}

// The PC characters of a file come out as UTF-8 in show, and the texts given to the search are
// taken into the PC character set.
TEST(ToolText, PcCharactersBothWays) {
    ToolEnv e;
    Image im = image(3);
    text_put(im.scenes[1].description, "caf\x82 au lait");
    text_put(im.info.location, "M\x81nchen");
    e.put("A.LOG", im.bytes());
    ASSERT_EQ(e.run({"show", e.path("A.LOG")}), 0) << e.err;
    EXPECT_NE(e.out.find("Location: M\xC3\xBCnchen\n"), std::string::npos) << e.out;
    EXPECT_NE(e.out.find("        caf\xC3\xA9 au lait\n"), std::string::npos) << e.out;

    ASSERT_EQ(
        e.run({"search", e.path(), "--string1", "caf\xC3\xA9", "--location", "m\xC3\xBCn", "-o", e.path("P.PIK")}), 0)
        << e.err;
    const std::string p = e.get("P.PIK");
    const auto read = zemra::log_file_read({reinterpret_cast<const uint8_t*>(p.data()), p.size()});
    ASSERT_TRUE(read);
    ASSERT_EQ(read->file.scenes.size(), 1u);
    EXPECT_EQ(model::description_text(read->file.scenes[0]), "caf\x82 au lait");
    // The search's CSV: the scenes found as a pick list, through the same export.
    ASSERT_EQ(e.run({"search", e.path(), "--string1", "Scene", "--format", "csv"}), 0) << e.err;
    zemra::LogFile found;
    found.is_log = false;
    found.scenes = zemra::log_file_read(im.bytes())->file.scenes;
    for (model::SceneRecord& s : found.scenes) zemra::scene_retag(s, im.info, true);
    found.scenes.erase(found.scenes.begin() + 1);
    EXPECT_EQ(e.out, interchange::export_csv({tool::base_name(e.path()), found}, {}));
}

}  // namespace
