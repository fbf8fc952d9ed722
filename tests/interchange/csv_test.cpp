/*
 * Checks the CSV export and import against exact text and against each other. Lists built by hand
 * pin down the bytes written, while foreign and faulty spreadsheets pin down what the import takes
 * and the line it refuses with. Lists from a seeded generator go out and come back, and
 * expect_same_scenes compares the two. Success is tested through the imported file before its
 * scenes are read, since a refusal leaves it unset and fills error instead. A log keeps its tape
 * in the reel and a pick list in its scenes, so is_log decides where a test looks.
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

// The second scene starts where the first ends: 01:02:03:04 plus 10 seconds is 01:02:13:04, and 5
// seconds 15 frames more gives the last out point, 01:02:18:19. Its description holds a double
// quote, a comma and a PC character (82h, e acute), so one cell exercises quoting, quote doubling
// and the change to UTF-8.
zemra::LogFile two_scene_log() {
    zemra::LogFile f;
    zemra::field_put(f.reel.id_number, "R7");
    zemra::field_put(f.reel.code, "CAM-A");
    f.scenes.push_back(scene_of({1, 2, 3, 4}, {0, 0, 10, 0}, v_a1, "Intro"));
    f.scenes.push_back(
        scene_of({1, 2, 13, 4}, {0, 0, 5, 15}, model::flag_marked | model::record_mode_bits, "Say \"hi\", Caf\x82"));
    return f;
}

// Fourteen columns in the order the export writes them. The import tests build on this row and
// often stop a data row after Marked, which the import takes as empty cells for the columns left
// out.
constexpr char header_row[] =
    "Scene,In,Out,Duration,Description,Tracks,Reel ID,Reel Code,Marked,Project,Producer,Location,Client,Date\r\n";

TEST(CsvExport, WritesAHeaderRowAndOneQuotedWhereNeededRowAScene) {
    EXPECT_EQ(export_csv({"A.LOG", two_scene_log()}, {}),
              std::string(header_row) +
                  "1,01:02:03:04,01:02:13:04,00:00:10:00,Intro,VA1,R7,CAM-A,No,,,,,\r\n"
                  "2,01:02:13:04,01:02:18:19,00:00:05:15,\"Say \"\"hi\"\", Café\",VA1A2,R7,CAM-A,Yes,,,,,\r\n");
    // The scene keeps its number 2 although it is the first row written: the Scene column gives
    // the place in the list, not in the export.
    EXPECT_EQ(export_csv({"A.LOG", two_scene_log()}, {.marked_only = true}),
              std::string(header_row) +
                  "2,01:02:13:04,01:02:18:19,00:00:05:15,\"Say \"\"hi\"\", Café\",VA1A2,R7,CAM-A,Yes,,,,,\r\n");
    // With no scenes and an empty reel the header stands alone. A reel that holds something adds a
    // row, as ALogOfNoScenesKeepsItsReelInformationInARowOfItsOwn shows.
    EXPECT_EQ(export_csv({"E.LOG", {}}, {}), header_row);
}

TEST(CsvExport, APickListGivesEachSceneItsOwnTagAndQuotesOnlyWhatNeedsIt) {
    zemra::LogFile f;
    f.is_log = false;
    // A decoy: for a pick list the tape columns must come from the scene's own tag, so this id may
    // not turn up in a row.
    zemra::field_put(f.reel.id_number, "NOT");
    struct Case {
        const char* description;
        const char* cell;
    } cases[] = {
        {"plain", "plain"},           {"a,b", "\"a,b\""},   {"\"", "\"\"\"\""}, {" lead", "\" lead\""},
        {"trail ", "\"trail \""},     {"in ner", "in ner"}, {"", ""},           {"semi;colon", "semi;colon"},
        {"cr\rlf\n", "\"cr\rlf\n\""},
    };
    for (const Case& c : cases) f.scenes.push_back(scene_of({0, 0, 0, 0}, {0, 0, 1, 0}, 0, c.description, "R2", "B,2"));
    const std::string csv = export_csv({"P.PIK", f}, {});
    // Skips the header row and its line end, so that at stands on the first scene row.
    size_t at = csv.find("\r\n") + 2;
    int n = 0;
    for (const Case& c : cases) {
        const std::string want =
            std::to_string(++n) + ",00:00:00:00,00:00:01:00,00:00:01:00," + c.cell + ",,R2,\"B,2\",No,,,,,\r\n";
        EXPECT_EQ(csv.substr(at, want.size()), want) << c.description;
        // Moves on by the length expected, not by searching for a line end, because the last case
        // holds CR and LF inside its quoted cell.
        at += want.size();
    }
    // Catches anything written after the last expected row.
    EXPECT_EQ(at, csv.size());
}

// The scenes of b are those of a, as far as a CSV carries them: time codes, description, record
// mode, mark, and the reel tags (a log's in its reel information).
void expect_same_scenes(const zemra::LogFile& a, const zemra::LogFile& b, const std::string& what) {
    // A failed ASSERT leaves this helper only, and the calling test runs on. The size check must
    // come before the loop, which indexes both lists with the same i.
    ASSERT_EQ(a.is_log, b.is_log) << what;
    ASSERT_EQ(a.scenes.size(), b.scenes.size()) << what;
    if (a.is_log && !a.scenes.empty()) {
        // The widths 4 and 7 are one byte more than the longest tags the import takes, 3
        // characters for an id and 6 for a code. The reading stops at the field's end even if no
        // zero is found.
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
        // Seeds 20, 40 and 60 fill the list to the limit; being even, they are pick lists. The
        // other seeds give 0 to 39 scenes, so empty lists can occur too.
        const int count = seed % 20 == 0 ? model::max_scenes : g.below(40);
        const zemra::LogFile f = g.file(is_log, count);
        const interchange::Imported back = import_csv(export_csv({"G", f}, {}), is_log);
        ASSERT_TRUE(back.file) << "seed " << seed << ": " << back.error;
        // A character that had to be swapped for another would be counted here, so zero means that
        // the way out to UTF-8 and back lost nothing.
        EXPECT_EQ(back.replaced, 0) << "seed " << seed;
        expect_same_scenes(f, *back.file, "seed " + std::to_string(seed));
    }
}

TEST(CsvRoundTrip, ADescriptionFillingAll58BytesComesBackWhole) {
    zemra::LogFile f;
    model::SceneRecord r = scene_of({0, 0, 0, 0}, {0, 0, 0, 1}, model::flag_video, "");
    // Fills the field to its last byte and leaves no closing zero, so the length must come from
    // the field's size. In UTF-8 the text is longer: 57 characters of two bytes and one quote make
    // 115 bytes. The limit of 58 must therefore be applied after the change back to PC characters.
    std::memset(r.description, '\x82', sizeof r.description);
    // A double quote at the start forces the cell into quotes and is itself doubled, which must
    // not count against the 58 either.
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
    // Read as a pick list, so the tape of a row lands in the scene's own tag.
    const interchange::Imported got = import_csv(csv, false);
    ASSERT_TRUE(got.file) << got.error;
    ASSERT_EQ(got.file->scenes.size(), 2u);
    const model::SceneRecord &a = got.file->scenes[0], &b = got.file->scenes[1];
    EXPECT_EQ(model::description_text(a), "Two\nlines");
    // No Duration column, so it is worked out as Out - In: 2 seconds 10 frames less 1 second is 70
    // - 30 = 40 frames, or 00:00:01:10.
    EXPECT_EQ(a.duration, (model::Timecode{0, 0, 1, 10}));
    EXPECT_EQ(a.scene_flags, model::flag_marked | model::flag_video | model::flag_audio2);
    EXPECT_STREQ(a.reel_id, "7");
    EXPECT_STREQ(a.reel_code, "B");
    // Out equal to In is taken as a scene of no length; only an Out before In is refused.
    EXPECT_EQ(b.duration, (model::Timecode{0, 0, 0, 0}));
    // The Tracks column is there but the cell is empty, which means no tracks. A file without the
    // column gets the default record mode instead, as the next test shows.
    EXPECT_EQ(b.scene_flags, 0);
}

TEST(CsvImport, WithoutTracksOrMarkedAScenesHasEveryTrackAndNoMark) {
    const interchange::Imported got = import_csv("In,Duration,Description\r\n00:59:50:00,00:00:20:00,x\r\n", true);
    ASSERT_TRUE(got.file) << got.error;
    // 20 seconds added to 00:59:50:00 carry through the seconds and minutes into the hours, giving
    // 01:00:10:00.
    EXPECT_EQ(got.file->scenes[0].out_point, (model::Timecode{1, 0, 10, 0}));
    EXPECT_EQ(got.file->scenes[0].scene_flags, model::default_record_mode);
}

TEST(CsvImport, ALogTakesTheRowsCommonTapeAsItsReelAndAPickListKeepsEachTag) {
    // Two rows of one tape. The refusal below is made by adding a third row of another tape to
    // this same text.
    const std::string same = std::string(header_row) + "1,00:00:00:00,00:00:01:00,00:00:01:00,a,V,R7,CAM,No\r\n" +
                             "2,00:00:01:00,00:00:02:00,00:00:01:00,b,V,R7,CAM,No\r\n";
    const interchange::Imported log = import_csv(same, true);
    ASSERT_TRUE(log.file) << log.error;
    EXPECT_TRUE(log.file->is_log);
    EXPECT_STREQ(log.file->reel.id_number, "R7");
    EXPECT_STREQ(log.file->reel.code, "CAM");
    // The common tape is held once, in the reel, and the scenes of a log are left without a tag.
    EXPECT_STREQ(log.file->scenes[1].reel_id, "");

    const std::string mixed = same + "3,00:00:02:00,00:00:03:00,00:00:01:00,c,V,R8,CAM,No\r\n";
    const interchange::Imported refused = import_csv(mixed, true);
    EXPECT_FALSE(refused.file);
    // Rows are counted with the header as row 1, so the first scene is row 2 and the third is row
    // 4. The message names both the row that differs and the row that set the tape.
    EXPECT_EQ(refused.error,
              "row 4: the tape \"R8/CAM\" is not the tape \"R7/CAM\" of row 2: a log holds one tape (import it as a "
              "pick list)");

    const interchange::Imported pick = import_csv(mixed, false);
    ASSERT_TRUE(pick.file) << pick.error;
    EXPECT_FALSE(pick.file->is_log);
    EXPECT_STREQ(pick.file->scenes[2].reel_id, "R8");
    // Nothing is moved up into the reel of a pick list, even though the first two rows share a
    // tape.
    EXPECT_STREQ(pick.file->reel.id_number, "");
}

TEST(CsvImport, TextThePcSetLacksIsReplacedAndCounted) {
    const interchange::Imported got =
        import_csv("In,Out,Description,Reel Code\r\n00:00:00:00,00:00:00:01,“Café” – 日,Ø\r\n", false);
    ASSERT_TRUE(got.file) << got.error;
    EXPECT_EQ(model::description_text(got.file->scenes[0]), "\"Caf\x82\" - ?");
    EXPECT_STREQ(got.file->scenes[0].reel_code, "O");
    // The five are the two curly quotes, the long dash, the Japanese character and the O with a
    // stroke. The e acute has a PC character of its own, 82h, and is not counted.
    EXPECT_EQ(got.replaced, 5);
}

TEST(CsvImport, RefusesABadFileWithOneLineNamingTheRowOrColumn) {
    // A good row placed before a faulty one, which shows that the message names row 3 and not
    // merely the first row of data.
    const std::string ok_row = "1,00:00:00:00,00:00:01:00,00:00:01:00,a,V,R7,CAM,No\r\n";
    // Blank rows and rows of empty cells count towards the row number, so the header after two of
    // them is row 3. Text quoted in a message stays on one line: the CR and LF in a cell become
    // two blanks. A long cell is cut where a character starts, so 39 x followed by two e acute is
    // shown as the 39 x and three dots.
    struct Case {
        std::string csv, error;
    } cases[] = {
        {"", "no header row (Scene, In, Out, Duration, Description, ...)"},
        {"Scene,Out,Description\r\n", "row 1: the header row has no column \"In\" (or \"Start\", \"Source In\")"},
        {"In,Out\r\n",
         "row 1: the header row has no column \"Description\" (or \"Comment\", \"Comments\", \"Name\", \"Clip\", "
         "\"Clip Name\")"},
        {"In,Description\r\n",
         "row 1: the header row has no column \"Out\" (or \"End\", \"Source Out\") or \"Duration\" (or \"Length\")"},
        {"\r\n,,,\r\nScene;Tracks;Reel ID\r\n",
         "row 3: the header row has no column \"In\" (or \"Start\", \"Source In\"), \"Description\" (or \"Comment\", "
         "\"Comments\", \"Name\", \"Clip\", \"Clip Name\") and \"Out\" (or \"End\", \"Source Out\") or \"Duration\" "
         "(or \"Length\")"},
        {"In;Out;Description;Tape\n;;;\n00:00:00:00;00:00:01:00;a;ABCD/1\n",
         "row 3: Tape ID \"ABCD\" is longer than 3 characters"},
        {std::string(header_row) + "1,00:00:00:00,00:00:01:00,,a,V,,,No,P,,,,13/1/1992\r\n",
         "row 2: Date \"13/1/1992\" is not a date MM/DD/YY"},
        {std::string(header_row) + "1,00:00:00:00,00:00:01:00,,a,V,,,No,P\r\n" +
             "2,00:00:00:00,00:00:01:00,,a,V,,,No,Q\r\n",
         "row 3: Project \"Q\" is not the Project \"P\" of row 2: a list has one reel information"},
        {std::string(header_row) + "1,00:00:00:00,00:00:01:00,,a,V,,,No,,,,\"" + std::string(31, 'c') + "\"\r\n",
         "row 2: Client \"" + std::string(31, 'c') + "\" is longer than 30 characters"},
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
        {std::string(header_row) + ok_row + "\r\n" + "2,00:00:00:00,00:00:01:00,,a,V,,,No,,,,,,extra\r\n",
         "row 4: more cells than the header row has columns"},
    };
    for (const Case& c : cases) {
        // Imported as a pick list, so that the rule of one tape to a log cannot refuse a file
        // before the fault under test does.
        const interchange::Imported got = import_csv(c.csv, false);
        EXPECT_FALSE(got.file) << c.error;
        // The whole text is compared, so a change of wording in the import, or of the column names
        // it accepts, has to be made here as well.
        EXPECT_EQ(got.error, c.error);
    }
}

TEST(CsvImport, TakesAFullListAndRefusesARowMore) {
    std::string csv = "In,Duration,Description\r\n";
    // The limit is 500, so with the header as row 1 the scenes fill rows 2 to 501, and the one
    // added below is row 502.
    for (int i = 0; i < model::max_scenes; ++i) csv += "00:00:00:00,00:00:00:01,s\r\n";
    const interchange::Imported full = import_csv(csv, true);
    ASSERT_TRUE(full.file) << full.error;
    EXPECT_EQ(full.file->scenes.size(), static_cast<size_t>(model::max_scenes));
    // Appends to the text that has just been accepted, so the extra row is the sole reason for the
    // refusal.
    const interchange::Imported over = import_csv(csv + "00:00:00:00,00:00:00:01,s\r\n", true);
    EXPECT_FALSE(over.file);
    EXPECT_EQ(over.error, "row 502: more than 500 scenes, the most a list holds");
}

TEST(CsvImport, ReadsASemicolonSpreadsheetWithBlankRowsOtherNamesAndATape) {
    // As a spreadsheet in a European locale saves it: ';' between the cells, LF line ends, rows
    // of empty cells, the names in its own case and blanks, and the reel as one Tape.
    const std::string csv =
        "SOURCE IN; end ;Clip Name;Comment;tape;Mark\n"
        ";;;;;\n"
        "01:00:00:00;01:00:05:00;clip;\"Harbour; dawn\";CAM/2;x\n"
        "\n"
        " ; ;;;;\n"
        "01:00:05:00;01:00:06:00;;=1+1;CAM/2;\n";
    // The semicolon separates cells here, yet the one inside the quotes of "Harbour; dawn" stays
    // part of the text. The rows with nothing but separators and blanks give no scenes, which
    // leaves two.
    const interchange::Imported log = import_csv(csv, true);
    ASSERT_TRUE(log.file) << log.error;
    ASSERT_EQ(log.file->scenes.size(), 2u);
    // The Tape cell CAM/2 is split at the slash into id and code. Both rows agree on it, so it
    // becomes the log's reel.
    EXPECT_STREQ(log.file->reel.id_number, "CAM");
    EXPECT_STREQ(log.file->reel.code, "2");
    EXPECT_EQ(model::description_text(log.file->scenes[0]), "Harbour; dawn");  // Comment before Clip Name
    // With no Tracks column the scene gets the default record mode, and an x in the Mark column
    // counts as Yes.
    EXPECT_EQ(log.file->scenes[0].scene_flags, model::default_record_mode | model::flag_marked);
    EXPECT_EQ(log.file->scenes[1].duration, (model::Timecode{0, 0, 1, 0}));
    EXPECT_EQ(model::description_text(log.file->scenes[1]), "=1+1");  // no guard to take away

    // Length for Duration, a Tape of a code alone; a fault still names its row.
    const interchange::Imported pick = import_csv("In,Length,Name,Tape\n,,,\n00:00:00:00,00:00:01:00,a,B\n", false);
    ASSERT_TRUE(pick.file) << pick.error;
    EXPECT_STREQ(pick.file->scenes[0].reel_id, "");
    // A Tape without a slash is taken as the code, and the id stays empty.
    EXPECT_STREQ(pick.file->scenes[0].reel_code, "B");
    // The row of empty cells is row 2, so the fault lies in row 3: its time code has a single
    // digit for the frames.
    EXPECT_EQ(import_csv("Start;Length;Name\n;;\n00:00:00:00;00:00:01:0;a\n", false).error,
              "row 3: Duration \"00:00:01:0\" is not a time code HH:MM:SS:FF");
}

TEST(CsvGuard, TextASpreadsheetWouldReadAsAFormulaOrNumberGetsAQuoteTakenAwayOnImport) {
    // The guard also goes before a text that already starts with a quote followed by something in
    // need of one: '=1 is written ''=1, since written plainly it would come back as =1. 'plain
    // needs none, because the import leaves that quote alone. A guarded " 12" no longer starts
    // with a blank, so it needs no CSV quotes, while 1,000 still does for its comma.
    struct Case {
        const char* text;
        const char* cell;  // as written
    } cases[] = {
        {"=SUM(A1:A2)", "'=SUM(A1:A2)"},
        {"=HYPERLINK(\"http://x\",\"go\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"go\"\")\""},
        {"+1", "'+1"},
        {"-", "'-"},
        {"@cmd", "'@cmd"},
        {"\tx", "'\tx"},
        {"007", "'007"},
        {"1.50", "'1.50"},
        {"1e3", "'1e3"},
        {"1,000", "\"'1,000\""},
        {" 12", "' 12"},
        {"'=1", "''=1"},
        {"''007", "'''007"},
        {"'plain", "'plain"},
        {"'", "'"},
        {"12 apples", "12 apples"},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Tests the two functions by themselves first, so that a failure here can be told from one
        // in the export or import below.
        EXPECT_EQ(interchange::csv_unguard(interchange::csv_guard(c.text)), c.text) << c.text;
        zemra::LogFile f;
        // The same text goes into a reel field and a description, so the guard is checked in both
        // kinds of cell and the expected row holds the cell twice.
        zemra::field_put(f.reel.project, c.text);
        f.scenes.push_back(scene_of({0, 0, 0, 0}, {0, 0, 1, 0}, 0, c.text));
        const std::string csv = export_csv({"G.LOG", f}, {});
        EXPECT_EQ(csv.substr(csv.find("\r\n") + 2),
                  "1,00:00:00:00,00:00:01:00,00:00:01:00," + std::string(c.cell) + ",,,,No," + c.cell + ",,,,\r\n")
            << c.text;
        const interchange::Imported back = import_csv(csv, true);
        ASSERT_TRUE(back.file) << back.error;
        EXPECT_EQ(model::description_text(back.file->scenes[0]), c.text);
        EXPECT_STREQ(back.file->reel.project, c.text);

        // Raw: written as they stand, and read so.
        const std::string raw = export_csv({"G.LOG", f}, {.csv_raw = true});
        // The raw export may differ from the guarded one just where the guard changes the text.
        // For a=b the two files are the same; for 007 they are not.
        EXPECT_EQ(raw == csv, interchange::csv_guard(c.text) == c.text) << c.text;
        // The last argument tells the import that the file is raw. Without it a raw '=1 would lose
        // its first quote, since the import would take that for a guard.
        const interchange::Imported raw_back = import_csv(raw, true, model::FrameRate::fps30, true);
        ASSERT_TRUE(raw_back.file) << raw_back.error;
        EXPECT_EQ(model::description_text(raw_back.file->scenes[0]), c.text);
    }
}

TEST(CsvRoundTrip, TheReelInformationComesBackAndTheCsvByteForByte) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        ictest::Generator g(seed);
        const bool is_log = seed % 2 == 1;
        // Multiples of 8 give a list of no scenes; being even, they are pick lists. The other
        // seeds give 0 to 29 scenes.
        zemra::LogFile f = g.file(is_log, seed % 8 == 0 ? 0 : g.below(30));
        zemra::field_put(f.reel.producer, g.pc_text(30));
        zemra::field_put(f.reel.location, g.pc_text(30));
        zemra::field_put(f.reel.client, g.pc_text(30));
        // Month 0 to 12 and day 0 to 31, so zeros and days that a month does not have are among
        // them and must come back as they were.
        f.reel.month = static_cast<int8_t>(g.below(13)), f.reel.day = static_cast<int8_t>(g.below(32));
        f.reel.year = static_cast<int8_t>(g.below(100));
        // The generator fills in the project for logs alone, so a pick list gets one here.
        if (!is_log) zemra::field_put(f.reel.project, g.pc_text(30));
        const std::string csv = export_csv({"G", f}, {});
        const interchange::Imported back = import_csv(csv, is_log);
        const std::string what = "seed " + std::to_string(seed);
        ASSERT_TRUE(back.file) << what << ": " << back.error;
        expect_same_scenes(f, *back.file, what);
        // What should come back is the reel as it was, but for a pick list the CSV carries the
        // scenes' tags and not the reel's own. The single memset clears both fields and counts on
        // code lying directly after id_number.
        model::ReelInfo want = f.reel;
        if (!is_log)
            std::memset(want.id_number, 0, sizeof want.id_number + sizeof want.code);  // a pick list's own tape
        // Compares the bytes of the whole record, including those after the end of a text, so the
        // import must leave zeros there.
        EXPECT_EQ(std::memcmp(&want, &back.file->reel, sizeof want), 0) << what;
        // Exporting the imported list again must give the same bytes, which also covers scene
        // order, quoting and guards.
        EXPECT_EQ(export_csv({"G", *back.file}, {}), csv) << what;
    }
}

TEST(CsvRoundTrip, ALogOfNoScenesKeepsItsReelInformationInARowOfItsOwn) {
    zemra::LogFile f;
    // An id that looks like a number gets the guard in the row below, and it must be gone again
    // after the import.
    zemra::field_put(f.reel.id_number, "007");
    zemra::field_put(f.reel.code, "CAM/2");
    zemra::field_put(f.reel.client, "Acme");
    f.reel.month = 6, f.reel.day = 15, f.reel.year = 92;
    const std::string csv = export_csv({"E.LOG", f}, {});
    // The six cells before the id and the Marked cell are empty, so the import can tell this row
    // from a scene.
    EXPECT_EQ(csv, std::string(header_row) + ",,,,,,'007,CAM/2,,,,,Acme,06/15/92\r\n");
    const interchange::Imported back = import_csv(csv, true);
    ASSERT_TRUE(back.file) << back.error;
    // The row gives its values to the reel and adds no scene to the list.
    EXPECT_TRUE(back.file->scenes.empty());
    EXPECT_EQ(std::memcmp(&f.reel, &back.file->reel, sizeof f.reel), 0);
    // A scene of tape R1 follows the row that holds the reel. The message names row 2, the reel's
    // row, and not row 3. The code CAM/2 has a slash of its own, so the tape is shown as
    // 007/CAM/2.
    EXPECT_EQ(import_csv(csv + "1,00:00:00:00,00:00:01:00,,a,V,R1,CAM/2,No\r\n", true).error,
              "row 2: the tape \"007/CAM/2\" is not the tape of the scenes: a log holds one tape");
}

}  // namespace
