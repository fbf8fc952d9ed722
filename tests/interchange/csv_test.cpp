/*
 * Checks the CSV export and import with literal texts, with generated lists sent out and back, and
 * with hand-written input of the kind a spreadsheet produces. Round trips go through export_csv
 * and import_csv and end in expect_same_scenes, which compares what a CSV can carry. Unlike an
 * ALE, a CSV keeps the mark and an empty record mode, so the flags must return unchanged. Refused
 * input must give no file and one exact message that names the row or column at fault. The tests
 * share only constants and helpers, and each builds its own lists.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formats/fields.h"
#include "interchange/generated_log.h"
#include "interchange/interchange.h"

namespace {

using ictest::scene_of;
using interchange::export_csv;
using interchange::import_csv;

constexpr uint8_t v_a1 = model::flag_video | model::flag_audio1;

// The second scene starts where the first ends, at 01:02:13:04, and carries what the first lacks:
// a mark, all tracks, and a description with quotes, a comma and the PC byte 0x82, which is
// written as é.
zemra::LogFile two_scene_log() {
    zemra::LogFile f;
    zemra::field_put(f.reel.id_number, "R7");
    zemra::field_put(f.reel.code, "CAM-A");
    f.scenes.push_back(scene_of({1, 2, 3, 4}, {0, 0, 10, 0}, v_a1, "Intro"));
    f.scenes.push_back(
        scene_of({1, 2, 13, 4}, {0, 0, 5, 15}, model::flag_marked | model::record_mode_bits, "Say \"hi\", Caf\x82"));
    return f;
}

// The header as exported, also used as the top of input texts. Rows built on it must keep its
// order of nine columns.
constexpr char header_row[] = "Scene,In,Out,Duration,Description,Tracks,Reel ID,Reel Code,Marked\r\n";

TEST(CsvExport, WritesAHeaderRowAndOneQuotedWhereNeededRowAScene) {
    EXPECT_EQ(export_csv({"A.LOG", two_scene_log()}, {}),
              std::string(header_row) +
                  "1,01:02:03:04,01:02:13:04,00:00:10:00,Intro,VA1,R7,CAM-A,No\r\n"
                  "2,01:02:13:04,01:02:18:19,00:00:05:15,\"Say \"\"hi\"\", Café\",VA1A2,R7,CAM-A,Yes\r\n");
    // The scene keeps its number 2 although it is now the first row.
    EXPECT_EQ(export_csv({"A.LOG", two_scene_log()}, {.marked_only = true}),
              std::string(header_row) +
                  "2,01:02:13:04,01:02:18:19,00:00:05:15,\"Say \"\"hi\"\", Café\",VA1A2,R7,CAM-A,Yes\r\n");
    // An empty list still gives the header row, so the result is a valid table without rows.
    EXPECT_EQ(export_csv({"E.LOG", {}}, {}), header_row);
}

TEST(CsvExport, APickListGivesEachSceneItsOwnTagAndQuotesOnlyWhatNeedsIt) {
    zemra::LogFile f;
    f.is_log = false;
    // This reel ID must not show up in the output: in a pick list the tag comes from the scene,
    // here 12 and "B,2".
    zemra::field_put(f.reel.id_number, "NOT");
    // A comma, a quote, a CR or LF, or a blank at either end calls for quotes; a blank inside or a
    // semicolon does not. A quote within a cell is doubled, so a lone one becomes four.
    struct Case {
        const char* description;
        const char* cell;
    } cases[] = {
        {"plain", "plain"},           {"a,b", "\"a,b\""},   {"\"", "\"\"\"\""}, {" lead", "\" lead\""},
        {"trail ", "\"trail \""},     {"in ner", "in ner"}, {"", ""},           {"semi;colon", "semi;colon"},
        {"cr\rlf\n", "\"cr\rlf\n\""},
    };
    for (const Case& c : cases) f.scenes.push_back(scene_of({0, 0, 0, 0}, {0, 0, 1, 0}, 0, c.description, "12", "B,2"));
    const std::string csv = export_csv({"P.PIK", f}, {});
    // Starts behind the CRLF of the header row.
    size_t at = csv.find("\r\n") + 2;
    // The rows are followed by offset instead of being split at line ends, because the last
    // description holds a CR and an LF of its own.
    int n = 0;
    for (const Case& c : cases) {
        // The flags are 0, so the Tracks cell is empty; the CSV does not fill in the default
        // record mode as the ALE does.
        const std::string want =
            std::to_string(++n) + ",00:00:00:00,00:00:01:00,00:00:01:00," + c.cell + ",,12,\"B,2\",No\r\n";
        EXPECT_EQ(csv.substr(at, want.size()), want) << c.description;
        at += want.size();
    }
    // Nothing may follow the last row.
    EXPECT_EQ(at, csv.size());
}

// The scenes of b are those of a, as far as a CSV carries them: time codes, description, record
// mode, mark, and the reel tags (a log's in its reel information).
void expect_same_scenes(const zemra::LogFile& a, const zemra::LogFile& b, const std::string& what) {
    // A failed ASSERT leaves only this helper, so the calling loop goes on to its next seed. The
    // sizes must agree before the scenes are indexed in pairs.
    ASSERT_EQ(a.is_log, b.is_log) << what;
    ASSERT_EQ(a.scenes.size(), b.scenes.size()) << what;
    // A log's tape reaches the CSV only through its rows. With no scenes there is no row to carry
    // it, so the tags of an empty log cannot come back and are not compared.
    if (a.is_log && !a.scenes.empty()) {
        // The tags are read with their field widths, 4 and 7 bytes, so bytes behind the end of the
        // text do not count as a difference.
        EXPECT_EQ(zemra::field_string(a.reel.id_number, 4), zemra::field_string(b.reel.id_number, 4)) << what;
        EXPECT_EQ(zemra::field_string(a.reel.code, 7), zemra::field_string(b.reel.code, 7)) << what;
    }
    for (size_t i = 0; i < a.scenes.size(); ++i) {
        const model::SceneRecord &x = a.scenes[i], &y = b.scenes[i];
        const std::string where = what + " scene " + std::to_string(i + 1);
        EXPECT_EQ(x.in_point, y.in_point) << where;
        EXPECT_EQ(x.out_point, y.out_point) << where;
        EXPECT_EQ(x.duration, y.duration) << where;
        EXPECT_EQ(model::description_text(x), model::description_text(y)) << where;
        EXPECT_EQ(x.scene_flags, y.scene_flags) << where;
        EXPECT_EQ(zemra::field_string(x.reel_id, 4), zemra::field_string(y.reel_id, 4)) << where;
        EXPECT_EQ(zemra::field_string(x.reel_code, 7), zemra::field_string(y.reel_code, 7)) << where;
    }
}

TEST(CsvRoundTrip, EveryGeneratedLogAndPickListComesBackSceneForScene) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        ictest::Generator g(seed);
        const bool is_log = seed % 2 == 1;
        // Seeds 20, 40 and 60 give a full list. They are even, so the full lists here are pick
        // lists.
        const int count = seed % 20 == 0 ? model::max_scenes : g.below(40);
        const zemra::LogFile f = g.file(is_log, count);
        const interchange::Imported back = import_csv(export_csv({"G", f}, {}), is_log);
        ASSERT_TRUE(back.file) << "seed " << seed << ": " << back.error;
        // Text that began in the PC set must survive UTF-8 and back without a substitute
        // character.
        EXPECT_EQ(back.replaced, 0) << "seed " << seed;
        expect_same_scenes(f, *back.file, "seed " + std::to_string(seed));
    }
}

TEST(CsvRoundTrip, ADescriptionFillingAll58BytesComesBackWhole) {
    zemra::LogFile f;
    model::SceneRecord r = scene_of({0, 0, 0, 0}, {0, 0, 0, 1}, model::flag_video, "");
    // Fills the field to its last byte and leaves no NUL, so a reader that looked for one would
    // run past the end. As UTF-8 the text is longer than the field: 57 é take 114 bytes and the
    // doubled quote 2 more. The limit of 58 must therefore be counted after conversion back to the
    // PC set.
    std::memset(r.description, '\x82', sizeof r.description);
    r.description[0] = '"';
    f.scenes.push_back(r);
    const interchange::Imported back = import_csv(export_csv({"L", f}, {}), true);
    ASSERT_TRUE(back.file) << back.error;
    EXPECT_EQ(model::description_text(back.file->scenes[0]), model::description_text(r));
    EXPECT_EQ(model::description_text(r).size(), 58u);
}

TEST(CsvImport, AcceptsWhatASpreadsheetWritesBack) {
    // Columns in another order, names in other case, LF line ends, a byte order mark, no Scene
    // and no Duration, a blank line, Marked as 1 and blank, tracks with blanks.
    const std::string csv =
        "\xEF\xBB\xBFmarked,DESCRIPTION,in,out,tracks,reel code,reel id\n"
        "1,\"Two\nlines\",00:00:01:00,00:00:02:10,V A2,B,7\n"
        "\n"
        ",Next,00:00:02:10,00:00:02:10,,B,7\n";
    // Read as a pick list, so that the reel columns end up in the scenes and can be checked there.
    const interchange::Imported got = import_csv(csv, false);
    ASSERT_TRUE(got.file) << got.error;
    // The blank line is not a scene, and the line break inside the quoted cell does not end its
    // row.
    ASSERT_EQ(got.file->scenes.size(), 2u);
    const model::SceneRecord &a = got.file->scenes[0], &b = got.file->scenes[1];
    EXPECT_EQ(model::description_text(a), "Two\nlines");
    // Out minus In: 00:00:02:10 less 00:00:01:00.
    EXPECT_EQ(a.duration, (model::Timecode{0, 0, 1, 10}));
    EXPECT_EQ(a.scene_flags, model::flag_marked | model::flag_video | model::flag_audio2);
    EXPECT_STREQ(a.reel_id, "7");
    EXPECT_STREQ(a.reel_code, "B");
    // Out equal to In is allowed and gives a scene of no length; only an Out before In is refused.
    EXPECT_EQ(b.duration, (model::Timecode{0, 0, 0, 0}));
    // The Tracks column exists but the cell is blank, which means no tracks. The default applies
    // only when the whole column is absent, as the next test shows.
    EXPECT_EQ(b.scene_flags, 0);
}

TEST(CsvImport, WithoutTracksOrMarkedAScenesHasEveryTrackAndNoMark) {
    const interchange::Imported got = import_csv("In,Duration,Description\r\n00:59:50:00,00:00:20:00,x\r\n", true);
    ASSERT_TRUE(got.file) << got.error;
    // 20 seconds added to 00:59:50:00 carry through the minutes into the hours.
    EXPECT_EQ(got.file->scenes[0].out_point, (model::Timecode{1, 0, 10, 0}));
    EXPECT_EQ(got.file->scenes[0].scene_flags, model::default_record_mode);
}

TEST(CsvImport, ALogTakesTheRowsCommonTapeAsItsReelAndAPickListKeepsEachTag) {
    // Both rows name the tape R7/CAM, which is what lets them become one log.
    const std::string same = std::string(header_row) + "1,00:00:00:00,00:00:01:00,00:00:01:00,a,V,R7,CAM,No\r\n" +
                             "2,00:00:01:00,00:00:02:00,00:00:01:00,b,V,R7,CAM,No\r\n";
    const interchange::Imported log = import_csv(same, true);
    ASSERT_TRUE(log.file) << log.error;
    EXPECT_TRUE(log.file->is_log);
    EXPECT_STREQ(log.file->reel.id_number, "R7");
    EXPECT_STREQ(log.file->reel.code, "CAM");
    // The tag moves to the reel information and is not repeated in the scenes.
    EXPECT_STREQ(log.file->scenes[1].reel_id, "");

    // The third scene is row 4 because the header counts as row 1. Its tape R8/CAM breaks the rule
    // of one tape to a log, while the same text is accepted below as a pick list.
    const std::string mixed = same + "3,00:00:02:00,00:00:03:00,00:00:01:00,c,V,R8,CAM,No\r\n";
    const interchange::Imported refused = import_csv(mixed, true);
    EXPECT_FALSE(refused.file);
    EXPECT_EQ(refused.error,
              "row 4: the tape \"R8/CAM\" is not the tape \"R7/CAM\" of row 2: a log holds one tape (import it as a "
              "pick list)");

    const interchange::Imported pick = import_csv(mixed, false);
    ASSERT_TRUE(pick.file) << pick.error;
    EXPECT_FALSE(pick.file->is_log);
    EXPECT_STREQ(pick.file->scenes[2].reel_id, "R8");
    // With several tapes possible, a pick list leaves its reel information empty and relies on the
    // scenes.
    EXPECT_STREQ(pick.file->reel.id_number, "");
}

TEST(CsvImport, TextThePcSetLacksIsReplacedAndCounted) {
    const interchange::Imported got =
        import_csv("In,Out,Description,Reel Code\r\n00:00:00:00,00:00:00:01,“Café” – 日,Ø\r\n", false);
    ASSERT_TRUE(got.file) << got.error;
    EXPECT_EQ(model::description_text(got.file->scenes[0]), "\"Caf\x82\" - ?");
    EXPECT_STREQ(got.file->scenes[0].reel_code, "O");
    // Both curly quotes, the dash, 日 and Ø are replaced, some by a close match and 日 by '?'. The é
    // is in the PC set and is not counted.
    EXPECT_EQ(got.replaced, 5);
}

TEST(CsvImport, RefusesABadFileWithOneLineNamingTheRowOrColumn) {
    // A good row placed before a faulty one, which moves the reported number from row 2 to row 3
    // and shows that rows are really counted.
    const std::string ok_row = "1,00:00:00:00,00:00:01:00,00:00:01:00,a,V,R7,CAM,No\r\n";
    // Blank rows count too: in the last case the header, a good row and a blank one put the fault
    // in row 4. Quoted input is made fit for a one-line message: CR and LF each become a blank,
    // and a long value is shortened without leaving half of a two-byte é.
    struct Case {
        std::string csv, error;
    } cases[] = {
        {"", "no header row (Scene, In, Out, Duration, Description, ...)"},
        {"Scene,Out,Description\r\n", "row 1: the header row has no column \"In\""},
        {"Scene;In;Out;Description\r\n", "row 1: the cells are separated by ';', not by ','"},
        {"In,Out\r\n", "row 1: the header row has no column \"Description\""},
        {"In,Description\r\n", "row 1: the header row has neither a column \"Out\" nor \"Duration\""},
        {std::string(header_row) + ok_row + "2,00:00:60:00,00:00:61:00,00:00:01:00,a,V,R7,CAM,No\r\n",
         "row 3: In \"00:00:60:00\" is not a time code HH:MM:SS:FF"},
        {std::string(header_row) + "1,00:00:00:30,,,a,V,,,No\r\n",
         "row 2: In \"00:00:00:30\" is not a time code HH:MM:SS:FF"},
        {std::string(header_row) + "1,0:00:00:00,00:00:01:00,,a,V,,,No\r\n",
         "row 2: In \"0:00:00:00\" is not a time code HH:MM:SS:FF"},
        {std::string(header_row) + "1,00:00:00;00,00:00:01:00,,a,V,,,No\r\n",
         "row 2: In \"00:00:00;00\" is not a time code HH:MM:SS:FF"},
        {std::string(header_row) + "1,00:00:02:00,00:00:01:00,,a,V,,,No\r\n",
         "row 2: Out \"00:00:01:00\" lies before In"},
        {std::string(header_row) + "1,00:00:00:00,00:00:01:00,00:00:02:00,a,V,,,No\r\n",
         "row 2: Duration \"00:00:02:00\" is not Out - In (00:00:01:00)"},
        {std::string(header_row) + "1,00:00:00:00,,,a,V,,,No\r\n", "row 2: neither Out nor Duration is given"},
        {"In,Duration,Description\r\n99:59:59:29,00:00:00:01,a\r\n", "row 2: In + Duration runs past 99:59:59:29"},
        {std::string(header_row) + "1,00:00:00:00,00:00:01:00,,a,V3,,,No\r\n",
         "row 2: Tracks \"V3\" is not V, A1 and A2 (such as VA1A2)"},
        {std::string(header_row) + "1,00:00:00:00,00:00:01:00,,a,V,,,maybe\r\n",
         "row 2: Marked \"maybe\" is not Yes or No"},
        {std::string(header_row) + "1,00:00:00:00,00:00:01:00,,a,V,,,\"two\r\nlines\"\r\n",
         "row 2: Marked \"two  lines\" is not Yes or No"},
        {std::string(header_row) + "1,00:00:00:00,00:00:01:00,,a,V,,,\"" + std::string(39, 'x') + "éé\"\r\n",
         "row 2: Marked \"" + std::string(39, 'x') + "...\" is not Yes or No"},
        {std::string(header_row) + "1,00:00:00:00,00:00:01:00,,a,V,ABCD,,No\r\n",
         "row 2: Reel ID \"ABCD\" is longer than 3 characters"},
        {std::string(header_row) + "1,00:00:00:00,00:00:01:00,,a,V,,ABCDEFG,No\r\n",
         "row 2: Reel Code \"ABCDEFG\" is longer than 6 characters"},
        {std::string(header_row) + "1,00:00:00:00,00:00:01:00,,\"" + std::string(59, 'x') + "\",V,,,No\r\n",
         "row 2: the description is longer than 58 characters"},
        {std::string(header_row) + ok_row + "2,00:00:00:00,00:00:01:00,,\"open,V,,,No\r\n",
         "row 3: a quoted cell has no closing quote"},
        {std::string(header_row) + "1,00:00:00:00,00:00:01:00,,\"a\"b,V,,,No\r\n",
         "row 2: text after the closing quote of a cell"},
        {std::string(header_row) + ok_row + "\r\n" + "2,00:00:00:00,00:00:01:00,,a,V,,,No,extra\r\n",
         "row 4: more cells than the header row has columns"},
    };
    for (const Case& c : cases) {
        // Read as pick lists, so the rule of one tape to a log cannot be the cause of a refusal.
        const interchange::Imported got = import_csv(c.csv, false);
        EXPECT_FALSE(got.file) << c.error;
        EXPECT_EQ(got.error, c.error);
    }
}

TEST(CsvImport, TakesAFullListAndRefusesARowMore) {
    std::string csv = "In,Duration,Description\r\n";
    for (int i = 0; i < model::max_scenes; ++i) csv += "00:00:00:00,00:00:00:01,s\r\n";
    const interchange::Imported full = import_csv(csv, true);
    ASSERT_TRUE(full.file) << full.error;
    EXPECT_EQ(full.file->scenes.size(), static_cast<size_t>(model::max_scenes));
    // The header is row 1, so scene 501 stands in row 502. The whole file is refused, not cut to
    // the first 500 scenes.
    const interchange::Imported over = import_csv(csv + "00:00:00:00,00:00:00:01,s\r\n", true);
    EXPECT_FALSE(over.file);
    EXPECT_EQ(over.error, "row 502: more than 500 scenes, the most a list holds");
}

}  // namespace
