/*
 * Checks that scene lists survive the trip to and from ALE, a tab-separated text format for
 * editing systems. Logs are built by hand or from a seeded generator, passed to export_ale, and
 * the text is compared literally, parsed by a strict reader, or fed back to import_ale and
 * compared scene by scene. Other tests hand import_ale text written here, both acceptable and
 * faulty. The is_log flag runs through the round trips: a log keeps one reel for the whole file, a
 * pick list keeps one in each scene. A failed import leaves its file empty and sets error, so a
 * test asserts on file before it reads scenes from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "formats/fields.h"
#include "interchange/generated_log.h"
#include "interchange/interchange.h"
#include "interchange/strict_readers.h"

namespace {

// Holds the two tags as std::string, so that the log and pick list branches end in the same pair
// of checks and EXPECT_EQ compares text, not pointers.
struct Reel {
    std::string id, code;
};

using ictest::scene_of;
using interchange::export_ale;
using interchange::import_ale;

// The expected bytes up to the first row. The comparison is exact, so a column added, renamed or
// moved in the exporter has to be changed here and in the rows below.
constexpr char ale_top[] =
    "Heading\r\nFIELD_DELIM\tTABS\r\nVIDEO_FORMAT\tNTSC\r\nAUDIO_FORMAT\t48kHz\r\nFPS\t29.97\r\n\r\n"
    "Column\r\nName\tTracks\tStart\tEnd\tDuration\tTape\tReel ID\tReel Code\tDescription\tMarked\r\n\r\nData\r\n";

TEST(AleExport, WritesTheHeadingTheColumnsAndATabbedRowAScene) {
    zemra::LogFile f;
    zemra::field_put(f.reel.id_number, "R7");
    zemra::field_put(f.reel.code, "CAM-A");
    f.scenes.push_back(scene_of({1, 2, 3, 4}, {0, 0, 10, 0}, model::flag_video | model::flag_audio1, "Intro"));
    // Only the mark is set, with no track bits and no description, so the row falls back to the
    // tracks VA1A2 and the name "Scene 2". End is start plus duration: 01:02:13:04 + 00:00:05:15 =
    // 01:02:18:19.
    f.scenes.push_back(scene_of({1, 2, 13, 4}, {0, 0, 5, 15}, model::flag_marked, ""));
    // Byte 0x82 is é in the PC character set and takes two bytes in UTF-8. The Name is cut at 32
    // characters, not bytes, so it ends at "pas", while Description keeps the whole text. The tab
    // becomes a blank in both, since a tab would start a new cell.
    f.scenes.push_back(scene_of({0, 0, 0, 0}, {0, 0, 0, 1}, model::flag_audio2,
                                "A tab\there, Caf\x82, and a name past 32 characters"));
    EXPECT_EQ(export_ale({"A.LOG", f}, {}),
              std::string(ale_top) +
                  "Intro\tVA1\t01:02:03:04\t01:02:13:04\t00:00:10:00\tR7/CAM-A\tR7\tCAM-A\tIntro\tNo\r\n"
                  "Scene 2\tVA1A2\t01:02:13:04\t01:02:18:19\t00:00:05:15\tR7/CAM-A\tR7\tCAM-A\t\tYes\r\n"
                  "A tab here, Café, and a name pas\tA2\t00:00:00:00\t00:00:00:01\t00:00:00:01\tR7/CAM-A\tR7\tCAM-A\t"
                  "A tab here, Café, and a name past 32 characters\tNo\r\n");
    // The scene keeps the number of its place in the full list: it is the first row written here,
    // yet still "Scene 2".
    EXPECT_EQ(
        export_ale({"A.LOG", f}, {.marked_only = true}),
        std::string(ale_top) + "Scene 2\tVA1A2\t01:02:13:04\t01:02:18:19\t00:00:05:15\tR7/CAM-A\tR7\tCAM-A\t\tYes\r\n");
}

// A generated list with tags an ALE tape keeps as they are (no '/' and no blank at either end).
zemra::LogFile ale_list(unsigned seed, bool is_log) {
    // Every seventh seed fills the list to model::max_scenes, so the seed ranges used below also
    // cover full lists of both kinds, for example seeds 7 and 14.
    ictest::Generator g(seed);
    zemra::LogFile f = g.file(is_log, seed % 7 == 0 ? model::max_scenes : 1 + g.below(60));
    // Stops at the terminator or at the field width, whichever comes first, so a field filled to
    // its last byte is not overrun. Each blank is replaced, not just those at the ends.
    const auto tidy = [](char* p, size_t n) {
        for (size_t i = 0; i < n && p[i]; ++i)
            if (p[i] == '/' || p[i] == ' ') p[i] = '-';
    };
    // Both places are tidied, the file's reel here and each scene's below, because is_log decides
    // which of them the tape comes from.
    tidy(f.reel.id_number, 4), tidy(f.reel.code, 7);
    for (model::SceneRecord& s : f.scenes) tidy(s.reel_id, 4), tidy(s.reel_code, 7);
    return f;
}

TEST(AleExport, AStrictReaderTakesEveryGeneratedListAndFindsEachSceneInItsRow) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        // Even seeds make logs and odd seeds pick lists. The round trip test further down has it
        // the other way round, so a seed used by both is tried as each kind.
        const zemra::LogFile f = ale_list(seed, seed % 2 == 0);
        const ictest::Ale ale = ictest::read_ale_strictly(export_ale({"G", f}, {}));
        ASSERT_EQ(ale.rows.size(), f.scenes.size()) << "seed " << seed;
        for (size_t i = 0; i < f.scenes.size(); ++i) {
            const model::SceneRecord& s = f.scenes[i];
            auto row = ale.rows[i];
            const std::string where = "seed " + std::to_string(seed) + " scene " + std::to_string(i + 1);
            EXPECT_EQ(row["Start"], model::timecode_text(s.in_point)) << where;
            EXPECT_EQ(row["End"], model::timecode_text(s.out_point)) << where;
            EXPECT_EQ(row["Duration"], model::timecode_text(s.duration)) << where;
            EXPECT_EQ(row["Description"], interchange::pc_to_utf8(model::description_text(s))) << where;
            EXPECT_EQ(row["Tape"], interchange::pc_to_utf8(interchange::scene_tape(f, s))) << where;
            std::string name = interchange::pc_to_utf8(model::description_text(s));
            // For a description that is empty or all blanks, find_first_not_of gives npos, and
            // erase(0, npos) then clears the string.
            name.erase(0, name.find_first_not_of(' '));
            // The fallback name does not come from the description, so it is left out of the
            // prefix check. Any other Name may have been cut short, hence rfind at position 0,
            // which tests only that the description begins with it.
            if (row["Name"] != "Scene " + std::to_string(i + 1)) {
                EXPECT_EQ(name.rfind(row["Name"], 0), 0u) << where << ": the Name is not where the description begins";
            }
            // A scene with no track bits is written with the default tracks. The flags need no
            // mask here, because only the three track bits are looked at below.
            const uint8_t tracks =
                (s.scene_flags & model::record_mode_bits) ? s.scene_flags : model::default_record_mode;
            EXPECT_EQ(row["Tracks"], std::string(tracks & model::flag_video ? "V" : "") +
                                         (tracks & model::flag_audio1 ? "A1" : "") +
                                         (tracks & model::flag_audio2 ? "A2" : ""))
                << where;
        }
    }
}

TEST(AleImport, TheAleWrittenComesBackAsTheSameScenes) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const bool is_log = seed % 2 == 1;
        const zemra::LogFile f = ale_list(seed, is_log);
        const interchange::Imported back = import_ale(export_ale({"G", f}, {}), is_log);
        ASSERT_TRUE(back.file) << "seed " << seed << ": " << back.error;
        ASSERT_EQ(back.file->scenes.size(), f.scenes.size());
        for (size_t i = 0; i < f.scenes.size(); ++i) {
            const model::SceneRecord &a = f.scenes[i], &b = back.file->scenes[i];
            EXPECT_EQ(a.in_point, b.in_point);
            EXPECT_EQ(a.out_point, b.out_point);
            EXPECT_EQ(a.duration, b.duration);
            EXPECT_EQ(model::description_text(a), model::description_text(b));
            // Here the track bits are masked out, unlike in the export test, because the result is
            // compared as a whole value.
            const uint8_t tracks = (a.scene_flags & model::record_mode_bits) ? a.scene_flags & model::record_mode_bits
                                                                             : model::default_record_mode;
            // The flags of a and b can differ: a scene with the mark alone comes back with the
            // default tracks plus the mark, and no bits other than tracks and mark are expected to
            // return.
            EXPECT_EQ(b.scene_flags, tracks | (a.scene_flags & model::flag_marked))
                << "the Marked column keeps the mark";
            // Each tape is worked out against its own file, as a log's tags sit in the file's reel
            // and not in the scene.
            EXPECT_EQ(interchange::scene_tape(f, a), interchange::scene_tape(*back.file, b));
        }
    }
}

// The ID # and Code come back exactly as written, whatever a Tape of them could be read as: a
// Code with '/' and no ID, an ID alone, blanks, a Code that would split into an ID too long.
TEST(AleImport, TheReelComesBackAsItsIdAndCodeApart) {
    struct Case {
        const char *id, *code;
    };
    // Splitting a Tape at its first '/' would turn the code "CAM/2" into ID "CAM" and code "2",
    // and a Tape without '/' is taken as a code, which would misplace the lone ID "R7". These
    // cases pass only if the Reel ID and Reel Code columns are used in preference to Tape.
    const Case cases[] = {{"", "CAM/2"}, {"R7", ""}, {"", "rV14/"}, {"A/B", "C/D"}, {" 1", "x y "}, {"", ""}};
    for (bool is_log : {true, false}) {
        for (const Case& c : cases) {
            zemra::LogFile f;
            f.is_log = is_log;
            f.scenes.push_back(scene_of({0, 0, 1, 0}, {0, 0, 2, 0}, model::flag_video, "x"));
            // The tags go where the kind of list keeps them: in the file's reel for a log, in the
            // scene for a pick list.
            if (is_log) {
                zemra::field_put(f.reel.id_number, c.id);
                zemra::field_put(f.reel.code, c.code);
            } else {
                zemra::field_put(f.scenes[0].reel_id, c.id);
                zemra::field_put(f.scenes[0].reel_code, c.code);
            }
            const std::string ale = export_ale({"T", f}, {});
            const ictest::Ale read = ictest::read_ale_strictly(ale);
            ASSERT_EQ(read.rows.size(), 1u);
            auto row = read.rows[0];
            // The cells are checked before the import, so a failure shows whether the writer or
            // the reader changed a tag. Blanks count too: " 1" must keep its leading one.
            EXPECT_EQ(row["Reel ID"], c.id);
            EXPECT_EQ(row["Reel Code"], c.code);
            const interchange::Imported back = import_ale(ale, is_log);
            ASSERT_TRUE(back.file) << c.id << "|" << c.code << ": " << back.error;
            const Reel got = is_log ? Reel{zemra::field_string(back.file->reel.id_number, 4),
                                           zemra::field_string(back.file->reel.code, 7)}
                                    : Reel{zemra::field_string(back.file->scenes[0].reel_id, 4),
                                           zemra::field_string(back.file->scenes[0].reel_code, 7)};
            EXPECT_EQ(got.id, c.id) << (is_log ? "log" : "pick list");
            EXPECT_EQ(got.code, c.code) << (is_log ? "log" : "pick list");
        }
    }
    // An ALE of another system, with a Tape alone, is split at its first '/' as ever.
    const interchange::Imported other = import_ale(
        "Heading\n\nColumn\nName\tTracks\tStart\tEnd\tTape\n\nData\nBeach\tV\t00:00:01:00\t00:00:02:00\tCAM/2\n",
        false);
    ASSERT_TRUE(other.file) << other.error;
    EXPECT_EQ(zemra::field_string(other.file->scenes[0].reel_id, 4), "CAM");
    EXPECT_EQ(zemra::field_string(other.file->scenes[0].reel_code, 7), "2");
}

TEST(AleImport, ReadsAnAleOfAnotherSystem) {
    // LF line ends, extra columns, Comments for the description, Duration without End, a tape
    // without '/', a heading of other settings.
    const std::string ale =
        "Heading\nFIELD_DELIM\tTABS\nVIDEO_FORMAT\t1080\nFPS\t29.97\n\nColumn\n"
        "Name\tSource File\tTracks\tStart\tDuration\tTape\tComments\n\nData\n"
        "clip 1\ta.mov\tVA1A2A3A4\t10:00:00:00\t00:00:02:15\tA001\t“Wide” shot\n"
        "clip 2\tb.mov\tA1A2\t10:00:02:15\t00:00:01:00\tA001\t\n";
    const interchange::Imported got = import_ale(ale, true);
    ASSERT_TRUE(got.file) << got.error;
    ASSERT_EQ(got.file->scenes.size(), 2u);
    const model::SceneRecord& a = got.file->scenes[0];
    // There is no End column, so the out point is worked out from start and duration: 10:00:00:00
    // + 00:00:02:15 = 10:00:02:15.
    EXPECT_EQ(a.out_point, (model::Timecode{10, 0, 2, 15}));
    // A3 and A4 have no bit in a scene, so VA1A2A3A4 is accepted and gives just V, A1 and A2.
    EXPECT_EQ(a.scene_flags, model::record_mode_bits);
    EXPECT_EQ(model::description_text(a), "\"Wide\" shot");
    // Counts the characters that had to be swapped for plain ones, here the two curly quotes.
    EXPECT_EQ(got.replaced, 2);
    EXPECT_EQ(got.file->scenes[1].scene_flags, model::flag_audio1 | model::flag_audio2);
    // A tape without '/' goes whole into the code and leaves the ID empty.
    EXPECT_STREQ(got.file->reel.code, "A001");
    EXPECT_STREQ(got.file->reel.id_number, "");
}

TEST(AleImport, WithoutADescriptionColumnTheNameIsTheDescription) {
    const std::string ale =
        "Heading\r\n\r\nColumn\r\nName\tTracks\tStart\tEnd\tTape\r\n\r\nData\r\n"
        "Beach\tV\t00:00:01:00\t00:00:02:00\t7/B\r\n";
    const interchange::Imported got = import_ale(ale, false);
    ASSERT_TRUE(got.file) << got.error;
    EXPECT_EQ(model::description_text(got.file->scenes[0]), "Beach");
    // Read as a pick list, so the two halves of "7/B" land in the scene and not in the file's
    // reel.
    EXPECT_STREQ(got.file->scenes[0].reel_id, "7");
    EXPECT_STREQ(got.file->scenes[0].reel_code, "B");
}

TEST(AleImport, RefusesABadFileWithOneLineNamingTheLineOrColumn) {
    const std::string cols = "Name\tTracks\tStart\tEnd\tDuration\tTape\r\n\r\nData\r\n";
    const std::string top = "Heading\r\nFPS\t29.97\r\n\r\nColumn\r\n";
    // Each text is meant to fail for one reason, and the message is compared in full. The rows
    // that leave Duration blank get past the check against End, so a blank cell there means not
    // given. "TOOLONG" has seven characters, one over the limit, and frame 30 is one past the last
    // at 30 frames a second.
    struct Case {
        std::string ale, error;
    } cases[] = {
        {"", "not an ALE file: it does not begin with Heading"},
        {"Name\tStart\r\n", "line 1: not an ALE file: it does not begin with Heading"},
        {"Heading\r\nFIELD_DELIM\tCOMMAS\r\n", "line 2: FIELD_DELIM \"COMMAS\" is not TABS"},
        {"Heading\r\nFPS\t50\r\n",
         "line 2: FPS \"50\": the time codes of a log are at 29.97 (30 frames or drop-frame), 25, 24 or 23.976"},
        {"Heading\r\nFPS\t29.97\r\n", "no Data section after the Heading and the Column names"},
        {"Heading\r\nData\r\n", "line 2: Data before the Column names"},
        {top + "Name\tTracks\tEnd\tTape\r\n", "line 5: the columns have no \"Start\""},
        {top + "Tracks\tStart\tEnd\tTape\r\n", "line 5: the columns have no \"Name\""},
        {top + "Name\tTracks\tStart\tEnd\r\n", "line 5: the columns have no \"Tape\""},
        {top + "Name\tStart\tEnd\tTape\r\n", "line 5: the columns have no \"Tracks\""},
        {top + "Name\tTracks\tStart\tTape\r\n", "line 5: the columns have neither \"End\" nor \"Duration\""},
        // ';' makes the labels drop-frame, where minute 1 has no frames 0 and 1
        {top + cols + "a\tV\t00:01:00;00\t00:01:01;00\t\tT\r\n",
         "line 8: Start \"00:01:00;00\" is not a time code HH:MM:SS:FF"},
        {top + cols + "a\tV\t00:00:00:00\t00:00:01:30\t\tT\r\n",
         "line 8: End \"00:00:01:30\" is not a time code HH:MM:SS:FF"},
        {top + cols + "a\tV\t00:00:00:00\t00:00:01:00\t00:00:02:00\tT\r\n",
         "line 8: Duration \"00:00:02:00\" is not End - Start (00:00:01:00)"},
        {top + cols + "a\tV\t00:00:00:00\t00:00:01:00\t\tT\tmore\r\n", "line 8: more cells than there are columns"},
        {top + cols + "a\tV\t00:00:00:00\t00:00:01:00\t\tTOOLONG\r\n",
         "line 8: Tape code \"TOOLONG\" is longer than 6 characters"},
        {top + cols + "a\tV\t00:00:00:00\t00:00:01:00\t\tA\r\nb\tV\t00:00:00:00\t00:00:01:00\t\tB\r\n",
         "line 9: the tape \"/B\" is not the tape \"/A\" of line 8: a log holds one tape (import it as a pick list)"},
        {top + "Name\tTracks\tStart\tEnd\tTape\tMarked\r\n\r\nData\r\n" +
             "a\tV\t00:00:00:00\t00:00:01:00\tT\tperhaps\r\n",
         "line 8: Marked \"perhaps\" is not Yes or No"},
    };
    for (const Case& c : cases) {
        // Imported as a log, which the case with two tapes depends on: a pick list keeps a reel in
        // each scene.
        const interchange::Imported got = import_ale(c.ale, true);
        EXPECT_FALSE(got.file) << c.error;
        EXPECT_EQ(got.error, c.error);
    }
}

TEST(AleImport, TakesAFullListAndRefusesARowMore) {
    std::string ale = "Heading\r\n\r\nColumn\r\nName\tTracks\tStart\tDuration\tTape\r\n\r\nData\r\n";
    // The rows are all identical and all are kept, so repeated scenes are not merged.
    for (int i = 0; i < model::max_scenes; ++i) ale += "s\tV\t00:00:00:00\t00:00:00:01\tT\r\n";
    const interchange::Imported full = import_ale(ale, true);
    ASSERT_TRUE(full.file) << full.error;
    EXPECT_EQ(full.file->scenes.size(), static_cast<size_t>(model::max_scenes));
    const interchange::Imported over = import_ale(ale + "s\tV\t00:00:00:00\t00:00:00:01\tT\r\n", true);
    EXPECT_FALSE(over.file);
    EXPECT_EQ(over.error, "line 507: more than 500 scenes, the most a list holds");
}

// The column name and the "yes" are in lower case here, whereas the exporter writes "Marked" and
// "Yes", so the import must match both without regard to case.
TEST(AleImport, AMarkedColumnOfAnotherSystemGivesTheMarks) {
    const std::string ale =
        "Heading\nFPS\t25\n\nColumn\nName\tTracks\tStart\tDuration\tTape\tmarked\n\nData\n"
        "a\tV\t10:00:00:00\t00:00:02:00\tA001\tyes\n"
        "b\tV\t10:00:02:00\t00:00:01:00\tA001\t\n";
    const interchange::Imported got = import_ale(ale, true);
    ASSERT_TRUE(got.file) << got.error;
    EXPECT_EQ(got.file->scenes[0].scene_flags, model::flag_video | model::flag_marked);
    // An empty Marked cell counts as no mark, not as an error, unlike "perhaps" among the refused
    // files.
    EXPECT_EQ(got.file->scenes[1].scene_flags, model::flag_video);
}

}  // namespace
