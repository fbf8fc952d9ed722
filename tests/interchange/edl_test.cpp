/*
 * Checks the EDL export, both as exact text and through a strict reader that turns a file back
 * into events. The export gives a list of files or an error, and its last argument allows
 * splitting into several files when a limit is passed. Three limits are tried at their edges: 999
 * events, record time up to 23:59:59:29 and 70 bytes of title. Record time starts at 01:00:00:00
 * in a file and runs on from event to event.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/fields.h"
#include "interchange/generated_log.h"
#include "interchange/interchange.h"
#include "interchange/strict_readers.h"

namespace {

using ictest::scene_of;
using interchange::export_edl;

constexpr uint8_t v = model::flag_video, a1 = model::flag_audio1, a2 = model::flag_audio2;

TEST(EdlExport, WritesTitleFcmAndACutAScene) {
    zemra::LogFile f;
    zemra::field_put(f.reel.id_number, "R7");
    // The reel name is put in capitals and the hyphen becomes an underscore, so cam-a is written
    // CAM_A. The id R7 is not used, since there is a code.
    zemra::field_put(f.reel.code, "cam-a");
    f.scenes.push_back(scene_of({1, 2, 3, 4}, {0, 0, 10, 0}, v | a1, "  Intro, Caf\x82  "));
    f.scenes.push_back(scene_of({0, 0, 0, 0}, {0, 0, 5, 15}, model::flag_marked | v | a1 | a2, ""));
    // Record times join up: the first event takes 01:00:00:00 to 01:00:10:00, and the second
    // starts there and ends 5 seconds 15 frames later. The empty description of the second scene
    // gives no clip name line.
    const interchange::EdlFiles all = export_edl({"A.LOG", f}, {}, false);
    ASSERT_EQ(all.error, "");
    ASSERT_EQ(all.files.size(), 1u);
    EXPECT_EQ(all.files[0],
              "TITLE: A.LOG\r\nFCM: NON-DROP FRAME\r\n"
              "\r\n001  CAM_A    B     C        01:02:03:04 01:02:13:04 01:00:00:00 01:00:10:00\r\n"
              "* FROM CLIP NAME: Intro, Café\r\n"
              "\r\n002  CAM_A    AA/V  C        00:00:00:00 00:00:05:15 01:00:10:00 01:00:15:15\r\n");
    // Events are numbered afresh and record time starts again at 01:00:00:00, unlike the CSV
    // export, which keeps the scene's number.
    const interchange::EdlFiles marked = export_edl({"A.LOG", f}, {.marked_only = true}, false);
    ASSERT_EQ(marked.files.size(), 1u);
    EXPECT_EQ(marked.files[0],
              "TITLE: A.LOG\r\nFCM: NON-DROP FRAME\r\n"
              "\r\n001  CAM_A    AA/V  C        00:00:00:00 00:00:05:15 01:00:00:00 01:00:05:15\r\n");
    const interchange::EdlFiles none = export_edl({"E.LOG", {}}, {}, false);
    // An empty log is no error: it gives one file with the two heading lines and no events.
    ASSERT_EQ(none.files.size(), 1u);
    EXPECT_EQ(none.files[0], "TITLE: E.LOG\r\nFCM: NON-DROP FRAME\r\n");
}

TEST(EdlExport, TheChannelFollowsTheRecordModeAndTheReelTheTagsCodeOrId) {
    // The code comes before the id, and AX stands in when both are empty. A character outside the
    // letters and digits becomes one underscore, counted in PC characters: 82h gives one although
    // it is two bytes in UTF-8. No tracks at all is written as AA/V, the same as all three.
    struct Case {
        uint8_t flags;
        const char *id, *code, *channel, *reel;
    } cases[] = {
        {v, "1", "ab9", "V", "AB9"},
        {a1, "1", "", "A", "1"},
        {a2, "", "", "A2", "AX"},
        {a1 | a2, "x/y", "", "AA", "X_Y"},
        {v | a1, "", "a b", "B", "A_B"},
        {v | a2, "", "\x82t\x82", "A2/V", "_T_"},
        {v | a1 | a2, "", "ZZZZZZ", "AA/V", "ZZZZZZ"},
        {0, "", "", "AA/V", "AX"},
    };
    zemra::LogFile f;
    f.is_log = false;
    for (const Case& c : cases) f.scenes.push_back(scene_of({0, 0, 0, 0}, {0, 0, 1, 0}, c.flags, "x", c.id, c.code));
    const interchange::EdlFiles edl = export_edl({"P.PIK", f}, {}, false);
    ASSERT_EQ(edl.files.size(), 1u);
    const ictest::Edl read = ictest::read_edl_strictly(edl.files[0]);
    // Must hold before the loop, which indexes the events by the number of the case.
    ASSERT_EQ(read.events.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(read.events[i].channel, cases[i].channel) << i;
        EXPECT_EQ(read.events[i].reel, cases[i].reel) << i;
    }
}

TEST(EdlExport, AStrictReaderTakesEveryGeneratedListAndFindsEachSceneInItsEvent) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        ictest::Generator g(seed);
        // Here the even seeds are logs, so the full lists of seeds 10, 20 and 30 are logs too. The
        // rest have 0 to 59 scenes.
        const zemra::LogFile f = g.file(seed % 2 == 0, seed % 10 == 0 ? model::max_scenes : g.below(60));
        const std::string title = "Reel " + std::to_string(seed);
        const interchange::EdlFiles edl = export_edl({title, f}, {}, true);
        ASSERT_EQ(edl.error, "");
        // Counts scenes across all the files of a split and is not reset with k, so a scene
        // dropped or repeated at a file's edge shows up.
        size_t i = 0;
        for (size_t k = 0; k < edl.files.size(); ++k) {
            const ictest::Edl read = ictest::read_edl_strictly(edl.files[k]);
            EXPECT_EQ(read.title, k == 0 ? title : title + " " + std::to_string(k + 1));
            // 01:00:00:00 in frames: 3600 seconds of 30. It is set again for each file, as a split
            // file starts its own record time.
            long record = 108000;
            for (const ictest::EdlEvent& e : read.events) {
                ASSERT_LT(i, f.scenes.size()) << "seed " << seed;
                const model::SceneRecord& s = f.scenes[i++];
                const long in = *ictest::nondrop_frames(model::timecode_text(s.in_point));
                const long length = *ictest::nondrop_frames(model::timecode_text(s.duration));
                EXPECT_EQ(e.source_in, in);
                EXPECT_EQ(e.source_out, in + length);
                EXPECT_EQ(e.record_in, record);
                record += length;
                std::string name = interchange::pc_to_utf8(model::description_text(s));
                // For a name of blanks alone find_first_not_of gives npos and the erase empties
                // the string. The next line then adds 1 to npos, which wraps to 0, and erasing
                // from 0 in an empty string is allowed.
                name.erase(0, name.find_first_not_of(' '));
                name.erase(name.find_last_not_of(' ') + 1);
                if (name.empty()) {
                    EXPECT_TRUE(e.comments.empty());
                } else {
                    ASSERT_EQ(e.comments.size(), 1u);
                    EXPECT_EQ(e.comments[0], "* FROM CLIP NAME: " + name);
                }
            }
        }
        // No scene may be left over once the last file is read.
        EXPECT_EQ(i, f.scenes.size()) << "seed " << seed;
    }
}

TEST(EdlExport, RecordTimePastTheDayIsRefusedUnlessSplit) {
    // Eleven scenes of two hours fill 01:00:00:00 to 23:00:00:00, the next ends on the day's last
    // frame; one more would end at 02:00:00:00 the next day.
    zemra::LogFile f;
    for (int i = 0; i < 11; ++i) f.scenes.push_back(scene_of({0, 0, 0, 0}, {2, 0, 0, 0}, v, "two hours"));
    f.scenes.push_back(scene_of({0, 0, 0, 0}, {0, 59, 59, 29}, v, "to the end"));
    f.scenes.push_back(scene_of({0, 0, 0, 0}, {1, 0, 0, 0}, v, "next day"));
    const interchange::EdlFiles refused = export_edl({"DAY", f}, {}, false);
    // A refusal gives no files at all, not even the part that would have fitted.
    EXPECT_TRUE(refused.files.empty());
    EXPECT_EQ(refused.error,
              "the events run past 23:59:59:29 of record time from 01:00:00:00 at scene 13 (split them into several "
              "files)");
    const interchange::EdlFiles split = export_edl({"DAY", f}, {}, true);
    ASSERT_EQ(split.files.size(), 2u);
    const ictest::Edl first = ictest::read_edl_strictly(split.files[0]);
    ASSERT_EQ(first.events.size(), 12u);
    // 24 x 3600 x 30 - 1 is 2591999, the frame count of 23:59:59:29 and the highest record out
    // that is taken.
    EXPECT_EQ(first.events.back().record_out, 24L * 3600 * 30 - 1) << "the last frame of the day is taken";
    EXPECT_EQ(ictest::read_edl_strictly(split.files[1]).events.size(), 1u);

    zemra::LogFile one;
    // From 01:00:00:00 this scene would end at 24:00:00:00, one frame past the limit. A file of
    // its own would not help, so it is refused even with splitting allowed.
    one.scenes.push_back(scene_of({0, 0, 0, 0}, {23, 0, 0, 0}, v, "too long"));
    EXPECT_EQ(export_edl({"ONE", one}, {}, true).error,
              "scene 1 runs 23:00:00:00, longer than the record time of an EDL from 01:00:00:00 to 23:59:59:29");
}

// TITLE: holds at most 70 bytes: a long name is cut where a character starts (never inside the
// two bytes of é), and a split file's number stays after it.
TEST(EdlExport, ALongTitleIsCutAtACharactersStartAndKeepsItsNumber) {
    const std::string a69(69, 'a'), a68(68, 'a');
    // The two bytes of the accented character are the 70th and 71st, so a cut at 70 would halve it
    // and the title ends after 69. In the second file " 2" takes two bytes and leaves room for 68.
    const std::string name = a69 + "\xc3\xa9tude.LOG";
    zemra::LogFile f;
    // One scene more than 999, which is what makes the export write a second file with a number in
    // its title.
    for (int i = 0; i < 1000; ++i) f.scenes.push_back(scene_of({0, 0, 0, 0}, {0, 0, 0, 1}, v, "s"));
    const interchange::EdlFiles split = export_edl({name, f}, {}, true);
    ASSERT_EQ(split.files.size(), 2u);
    EXPECT_EQ(ictest::read_edl_strictly(split.files[0]).title, a69);
    EXPECT_EQ(ictest::read_edl_strictly(split.files[1]).title, a68 + " 2");
    // A name that fits, é and all, is kept whole.
    const std::string fits = std::string(60, 'b') + "\xc3\xa9.LOG";
    EXPECT_EQ(ictest::read_edl_strictly(export_edl({fits, f}, {}, true).files[0]).title, fits);
}

TEST(EdlExport, MoreThan999EventsAreRefusedUnlessSplitIntoFilesOf999) {
    zemra::LogFile f;
    for (int i = 0; i < 2000; ++i) f.scenes.push_back(scene_of({0, 0, 0, 0}, {0, 0, 0, 1}, v, "s"));
    const interchange::EdlFiles refused = export_edl({"BIG", f}, {}, false);
    EXPECT_TRUE(refused.files.empty());
    EXPECT_EQ(refused.error, "2000 events, more than the 999 an EDL holds (split them into several files)");

    const interchange::EdlFiles split = export_edl({"BIG", f}, {}, true);
    ASSERT_EQ(split.error, "");
    ASSERT_EQ(split.files.size(), 3u);
    // 2000 scenes fill two files and leave 2 for the third.
    const size_t sizes[] = {999, 999, 2};
    for (size_t k = 0; k < 3; ++k) {
        const ictest::Edl read = ictest::read_edl_strictly(split.files[k]);
        EXPECT_EQ(read.title, k == 0 ? "BIG" : "BIG " + std::to_string(k + 1));
        ASSERT_EQ(read.events.size(), sizes[k]);
        EXPECT_EQ(read.events.front().record_in, 108000) << "each file is a sequence of its own";
    }
    // Exactly 999 events still fit in one file without leave to split.
    f.scenes.resize(999);
    EXPECT_EQ(export_edl({"BIG", f}, {}, false).files.size(), 1u);
}

}  // namespace
