/*
 * Puts log and pick list images on a scratch drive, loads them or reads them into a held list, and
 * checks the scenes, tags, rate, screen rows and messages that result. Most operations go through
 * outcome(), which runs them up to a message box, notes its text, and runs them again with a key
 * that dismisses it. A load or read returns the new number of scenes and leaves the list's count
 * alone, so a test that goes on to print, save or read more sets the count itself. Failure is told
 * as -1, which keeps it apart from a file with no scenes.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "formats/log_format.h"
#include "listing/listing.h"
#include "logfile/export.h"
#include "logfile/logfile.h"
#include "state/list_view.h"
#include "support/log_env.h"
#include "support/temp_dir.h"

using namespace logtest;
using zmtest::Ran;
namespace fs = std::filesystem;

namespace {

// What an operation answered and the message box it showed on the way (empty for none). The
// operation runs once to the message (the keys run out there) and once more with a key for it.
struct Outcome {
    // No operation here answers -99, so a call that never finished stands out.
    int result = -99;
    std::string message;
};
// The second run starts from whatever the first one left. Anything fn needs afresh, such as a disk
// fault, must therefore be set up inside fn.
template <class F>
Outcome outcome(LogEnv& e, const std::vector<int>& keys, F fn) {
    Outcome o;
    e.keys(keys);
    if (e.run([&] { o.result = fn(); }) == Ran::returned) return o;
    // Taken off the screen before the second run draws over it.
    o.message = e.message();
    std::vector<int> again = keys;
    again.push_back(' ');
    e.keys(again);
    EXPECT_EQ(e.run([&] { o.result = fn(); }), Ran::returned) << e.screen();
    return o;
}
Outcome load(LogEnv& e, const char* path) {
    return outcome(e, {}, [&] { return zemra::log_load(*e.z, path).value_or(-1); });
}
// Read file, picking the first file the picker lists in the directory of current_file.
Outcome read_into(LogEnv& e) {
    return outcome(e, {key::enter, key::enter}, [&] { return zemra::log_read_into(*e.z, e.L().count()).value_or(-1); });
}

TEST(LogLoad, LoadsTheScenesReelAndKindAndShowsTheFile) {
    LogEnv e;
    // The 53 makes a pick list; a log has 26.
    Image im = image(3, 53);
    // The first scene's hour becomes the preset hour, checked as 7 below.
    im.scenes[0].in_point.hours = 7;
    im.scenes[1] = scene(1, true, "R2", "TAPE2");
    e.put("PICKS.PIK", im.bytes());
    const Outcome o = load(e, "C:\\PICKS.PIK");
    EXPECT_EQ(o.result, 3);
    EXPECT_EQ(o.message, "");
    EXPECT_FALSE(e.Z().doc.is_log());
    EXPECT_EQ(0, std::memcmp(&e.Z().doc.reel, &im.info, sizeof im.info));
    EXPECT_STREQ(e.L().scenes[1].reel_id, "R2") << "a pick list keeps its tags";
    EXPECT_STREQ(e.L().scenes[1].reel_code, "TAPE2");
    EXPECT_EQ(zemra::scene_attr(e.Z(), 1), e.Z().scr.colours.marked);
    EXPECT_EQ(zemra::scene_attr(e.Z(), 0), e.Z().scr.colours.normal);
    EXPECT_EQ(e.Z().prefs.timecode_hour, 7);
    EXPECT_EQ(e.at(61, 24, 20), "Pick: PICKS.PIK     ");
    EXPECT_EQ(e.at(1, 25, 17), " Loading file ...");
}

// A log's rate comes with it and goes back into the file it is saved as; a byte no rate has
// loads as 30 frames, said once, and is saved as 30 frames.
TEST(LogLoad, TheRateIsLoadedAndSavedAndAnUnknownOneIsTold) {
    struct Case {
        uint8_t byte;
        model::FrameRate rate;
        const char* message;
        uint8_t saved;
    } cases[] = {{0, model::FrameRate::fps30, "", 0},
                 {1, model::FrameRate::fps25, "", 1},
                 {2, model::FrameRate::fps24, "", 2},
                 {3, model::FrameRate::fps2997df, "", 3},
                 {9, model::FrameRate::fps30, "Unknown frame rate..loaded as 30 fps.", 0}};
    for (const Case& c : cases) {
        LogEnv e;
        Image im = image(3);
        im.rate = c.byte;
        e.put("RATE.LOG", im.bytes());
        const Outcome o = load(e, "C:\\RATE.LOG");
        EXPECT_EQ(o.result, 3) << int{c.byte};
        EXPECT_EQ(o.message, c.message) << int{c.byte};
        EXPECT_EQ(e.Z().doc.rate, c.rate) << int{c.byte};
        // Gives the list its three scenes, as the load has only returned their number.
        e.L().reset(3);
        e.keys({});
        ASSERT_EQ(e.run([&] { zemra::log_save(*e.z, "C:\\BACK.LOG", 3); }), Ran::returned) << e.screen();
        const Bytes back = e.get("BACK.LOG");
        // Guards the read of byte 5, where the header holds the rate.
        ASSERT_GE(back.size(), 20u);
        EXPECT_EQ(back[5], c.saved) << int{c.byte};
        Image want = im;
        // What the save should give: the loaded image with the rate the program settled on, so the
        // byte 9 is expected back as 0.
        want.rate = c.saved;
        const Bytes w = want.bytes();
        // the header and reel information as loaded; the records differ in their colour byte only
        EXPECT_EQ(Bytes(back.begin(), back.begin() + 158), Bytes(w.begin(), w.begin() + 158)) << int{c.byte};
    }
}

// Every read of a load can fail; the list is left as it was and the user is told, with the
// disk error's text for a device error. An open that fails names its cause.
TEST(LogLoad, AFailedOpenOrReadChangesNothingAndSaysWhy) {
    // The nth call of op fails with err; the earlier ones go through, which is how a fault reaches
    // the reel information or the scenes.
    struct Case {
        host::DosFaultOp op;
        int nth, err;
        const char* message;
    };
    const Case cases[] = {
        {host::DosFaultOp::read, 1, EIO, "Error reading file."},     // the header
        {host::DosFaultOp::read, 2, EIO, "Error reading file."},     // the reel information
        {host::DosFaultOp::read, 3, ENOSPC, "Error reading file."},  // the scenes
        {host::DosFaultOp::open, 1, EACCES, "File permission denied."},
        {host::DosFaultOp::open, 1, ENOENT, "File/direct. doesn't exist."},
    };
    for (const Case& c : cases) {
        LogEnv e;
        e.put("REEL.LOG", image(3).bytes());
        const Outcome o = outcome(e, {}, [&] {
            // Armed inside the operation because outcome() runs it twice, and the second run must
            // fail like the first.
            e.host.dos.test_fail_nth(c.op, c.nth, c.err);
            return zemra::log_load(*e.z, "C:\\REEL.LOG").value_or(-1);
        });
        EXPECT_EQ(o.result, -1) << c.message << " " << c.nth;
        // Searched for, not compared, since the box can hold the disk error's text as well.
        EXPECT_NE(o.message.find(c.message), std::string::npos) << o.message << " " << c.nth;
        EXPECT_EQ(e.L().count(), 0) << c.message;
    }
}

TEST(LogLoad, ALogLosesTheTagsItsFileHeld) {
    LogEnv e;
    // Starts as a pick list, so that the file has to turn it into a log.
    e.Z().doc.flags.clear(model::ListFlag::is_log);
    Image im = image(2);
    im.scenes[1] = scene(1, false, "XX", "JUNK");
    e.put("A.LOG", im.bytes());
    EXPECT_EQ(load(e, "C:\\A.LOG").result, 2);
    EXPECT_TRUE(e.Z().doc.is_log());
    // All eleven bytes are compared: a zero in the first alone would leave the rest of XX behind
    // it.
    EXPECT_EQ(std::string(e.L().scenes[1].reel_id, 11), std::string(11, '\0'));
    EXPECT_EQ(e.at(61, 24, 10), "Log: A.LOG");
}

// A file written while a block was being chosen holds the block bit on its scenes. Loaded or read,
// every scene comes without it, so "Marked scenes" means the marked scenes alone.
TEST(LogLoad, TheBlockBitIsClearedOnEveryLoadedOrReadScene) {
    LogEnv e;
    const std::string printed_to = e.host.host_root + "/lpt1.out";
    e.host.printers.set_target("lpt1", {host::PrinterKind::file, printed_to});
    Image im = image(4);
    // Scene 2 gets both bits, which shows that clearing the block bit leaves the mark in place.
    for (const int i : {0, 2}) im.scenes[static_cast<size_t>(i)].scene_flags |= model::flag_marked;
    for (const int i : {1, 2, 3}) im.scenes[static_cast<size_t>(i)].scene_flags |= model::flag_in_block;
    e.put("BLOCK.LOG", im.bytes());
    ASSERT_EQ(load(e, "C:\\BLOCK.LOG").result, 4);
    e.L().set_count(4);
    std::strcpy(e.Z().doc.current_file, "C:\\BLOCK.LOG");
    // The same file is read in behind its own four scenes, so that loading and reading are both
    // covered by one list of eight.
    ASSERT_EQ(read_into(e).result, 8);
    e.L().set_count(8);
    for (int i = 0; i < 8; ++i) {
        const model::SceneRecord& want = im.scenes[static_cast<size_t>(i % 4)];
        EXPECT_EQ(e.L().scenes[i].scene_flags, want.scene_flags & ~model::flag_in_block) << i;
    }

    bool printed = false;
    // The true asks for marked scenes only. Indexes 0, 2, 4 and 6 are marked, which print as
    // numbers 1, 3, 5 and 7; a block bit left over would have no business adding others.
    ASSERT_EQ(e.run([&] { printed = zemra::print_scene_listing(e.Z(), 0, 8, true, e.Z().doc.current_file); }),
              Ran::returned);
    EXPECT_TRUE(printed);
    std::ifstream in(printed_to, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    std::vector<int> numbers;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
        // A scene's first line: its number, a blank, the in point.
        const std::string line = text.substr(at + 2, 16);
        // In "  1 01:00:00:00" the number fills columns 0 to 2, column 3 is blank and column 6 is
        // the first colon. Second lines and headings fail one of these tests.
        if (line.size() == 16 && line[3] == ' ' && line[6] == ':' && line.substr(0, 3) != "   ")
            numbers.push_back(std::stoi(line.substr(0, 3)));
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 3, 5, 7})) << text;
}

// A description that fills its 58 bytes with no zero is kept as read: shown whole on its row,
// exported and printed whole, and written back byte for byte.
TEST(LogLoad, ADescriptionFillingItsFieldIsKeptShownExportedAndSavedWhole) {
    LogEnv e;
    std::string full = "Wide shot of the harbour at dawn, the boats leaving, gulls";
    full.resize(58, '.');
    // The last three of the 58 bytes become END, so that losing even one character at the end
    // shows.
    full.replace(55, 3, "END");
    Image im = image(2);
    std::memcpy(im.scenes[1].description, full.data(), full.size());
    // A save writes the colour byte of each record. Giving the file the normal colour beforehand
    // makes the byte for byte comparison at the end possible.
    for (model::SceneRecord& r : im.scenes) r.file_colour = e.Z().scr.colours.normal;
    e.put("FULL.LOG", im.bytes());
    ASSERT_EQ(load(e, "C:\\FULL.LOG").result, 2);
    e.L().set_count(2);
    std::strcpy(e.Z().doc.current_file, "C:\\FULL.LOG");
    const model::SceneRecord& r = e.L().scenes[1];
    // The length is given because the field has no closing zero to stop at.
    EXPECT_EQ(std::string(r.description, sizeof r.description), full);

    zemra::list_draw(e.Z(), 0);
    // The text takes 58 columns from column 19, and the four after it must be blank: nothing from
    // beyond the field may follow.
    EXPECT_EQ(e.at(19, 4, 62), full + "    ") << e.screen();
    // This function is given the number to print, 2, while scene_line_1 below is given the index 1
    // and prints 2.
    EXPECT_EQ(zemra::text_scene_first_line(r, 2), "  2\t01:01:00:00\t" + full + "\n");
    EXPECT_NE(zemra::merge_scene_line(r).find(",\"" + full + "\","), std::string::npos);
    EXPECT_EQ(zemra::scene_line_1(r, 1), "  2 01:01:00:00    " + full);

    e.Z().set_modified();
    ASSERT_EQ(e.run([&] { zemra::log_quick_save(e.Z()); }), Ran::returned);
    EXPECT_EQ(e.get("FULL.LOG"), im.bytes()) << "every byte as read";
}

TEST(LogLoad, TheFilesLengthDecidesNotItsSceneCount) {
    struct Case {
        int scenes, written, extra_bytes;
        int loaded;
        const char* message;
    };
    // Columns: scenes in the file, count in its header, stray bytes after them, scenes loaded. The
    // first row claims 10 scenes and holds 3, so 3 are loaded. A full list followed by 82 stray
    // bytes loads in silence, while a 501st whole record brings the message.
    const Case cases[] = {
        {3, 10, 0, 3, ""},       {2, 0, 0, 2, ""},
        {1, 1, 40, 1, ""},  // a trailing piece of a record is no scene
        {500, 500, 0, 500, ""},  {501, 501, 0, 500, "List is full..load incomplete."},
        {500, 500, 82, 500, ""}, {0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        LogEnv e;
        Image im = image(c.scenes);
        im.written = c.written;
        Bytes b = im.bytes();
        b.insert(b.end(), static_cast<size_t>(c.extra_bytes), 0x41);
        e.put("F.LOG", b);
        const Outcome o = load(e, "C:\\F.LOG");
        EXPECT_EQ(o.result, c.loaded) << c.scenes << " scenes";
        EXPECT_EQ(o.message, c.message) << c.scenes << " scenes";
        for (int i = 0; i < o.result; ++i) ASSERT_STREQ(e.L().scenes[i].description, im.scenes[i].description) << i;
    }
}

TEST(LogLoad, RejectedFilesChangeNothing) {
    struct Case {
        Bytes bytes;
        const char* message;
    };
    Image v1 = image(2), minor14 = image(2), v20 = image(2), kind = image(2);
    v1.major = 1;
    minor14.minor = 14;
    kind.kind = 99;
    // The unchanged image is the source of the cut one below: 19 bytes, one short of the 20-byte
    // header.
    const Bytes good = v20.bytes();
    const Case cases[] = {
        {v1.bytes(), "Not a Zemra file."},
        {minor14.bytes(), "Not a Zemra file."},
        {kind.bytes(), "Not a Zemra file."},
        {Bytes{}, "Not a Zemra file."},
        {Bytes(good.begin(), good.begin() + 19), "Not a Zemra file."},
    };
    for (const Case& c : cases) {
        LogEnv e;
        // A pick list with its own reel, hour and name is in place first, so that anything a
        // refused file overwrites is noticed.
        e.hold(image(4, 53));
        e.Z().prefs.timecode_hour = 9;
        std::strcpy(e.Z().doc.current_file, "C:\\KEEP.PIK");
        const Bytes before = e.records();
        e.put("BAD.LOG", c.bytes);
        const Outcome o = load(e, "C:\\BAD.LOG");
        EXPECT_EQ(o.result, -1);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(e.records(), before);
        EXPECT_FALSE(e.Z().doc.is_log()) << "the kind stays";
        EXPECT_STREQ(e.Z().doc.reel.id_number, "R7");
        EXPECT_EQ(e.Z().prefs.timecode_hour, 9);
    }
    LogEnv e;
    const Outcome o = load(e, "C:\\MISSING.LOG");
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(o.message, "File/direct. doesn't exist.");
}

// A log outside the drive, reached by a host link in it, is not there to load: the program says
// so as it does of any missing file. A link that stays inside loads; with links = follow every
// link does.
TEST(LogLoad, ALogBeyondTheDrivesRootIsNotThere) {
    zmtest::TempDir outside;
    LogEnv e;
    const Bytes log = image(2).bytes();
    e.dir("LOGS");
    e.put("LOGS/IN.LOG", log);
    std::ofstream(outside.path + "/OUT.LOG", std::ios::binary) << std::string(log.begin(), log.end());
    // Two ways out of the drive: a link to the file itself, then a link to the directory that
    // holds it.
    fs::create_symlink(outside.path + "/OUT.LOG", e.host_path("OUT.LOG"));
    fs::create_directory_symlink(outside.path, e.host_path("AWAY"));
    // A relative target is resolved from the link's own directory, so this one stays inside the
    // drive.
    fs::create_symlink("LOGS/IN.LOG", e.host_path("NEAR.LOG"));
    for (const char* path : {"C:\\OUT.LOG", "C:\\AWAY\\OUT.LOG"}) {
        const Outcome o = load(e, path);
        EXPECT_EQ(o.result, -1) << path;
        EXPECT_EQ(o.message, "File/direct. doesn't exist.") << path;
    }
    const Outcome near = load(e, "C:\\NEAR.LOG");
    EXPECT_EQ(near.result, 2) << near.message;
    // The same path was refused above; nothing has changed but this setting.
    e.host.dos.set_links(host::DriveLinks::follow);
    EXPECT_EQ(load(e, "C:\\AWAY\\OUT.LOG").result, 2);
}

TEST(LogLoad, VersionTwoZeroIsAccepted) {
    LogEnv e;
    Image im = image(1);
    im.major = 2;
    im.minor = 0;
    e.put("OLD.LOG", im.bytes());
    EXPECT_EQ(load(e, "C:\\OLD.LOG").result, 1);
}

TEST(LogLoad, AFileEndingInItsReelInformationHasNoScenes) {
    LogEnv e;
    // The list held before has complete reel information, so the empty project below shows that
    // none of it survives behind the cut.
    e.hold(image(3));
    e.Z().prefs.timecode_hour = 5;
    Bytes b = image(0).bytes();
    // The header's 20 bytes are followed by 8 of reel information: four for the ID # and four of
    // Code, which is why Code comes out as CAM-.
    b.resize(20 + 8);  // ID # and the first bytes of Code
    e.put("CUT.LOG", b);
    // Zero is a successful load of an empty log, not a failure.
    EXPECT_EQ(load(e, "C:\\CUT.LOG").result, 0);
    EXPECT_STREQ(e.Z().doc.reel.id_number, "R7");
    EXPECT_STREQ(e.Z().doc.reel.code, "CAM-");
    EXPECT_EQ(e.Z().doc.reel.project[0], 0);
    EXPECT_EQ(e.Z().prefs.timecode_hour, 0) << "no scene gives the hour";
}

TEST(ReadFile, ALogReadIntoAPickListIsTaggedWithItsReel) {
    LogEnv e;
    e.hold(image(2, 53));
    e.L().scenes[0] = scene(0, false, "P1", "PICK1");
    std::strcpy(e.Z().doc.current_file, "C:\\LIST.PIK");
    Image log = image(3);
    log.info = reel("L42", "REEL42");
    // A stale tag inside the log, which must give way to the log's own reel, L42.
    log.scenes[2] = scene(2, false, "ZZ", "STALE");
    e.put("SOURCE.LOG", log.bytes());
    const Outcome o = read_into(e);
    ASSERT_EQ(o.result, 5) << e.screen();
    // The first two indexes are the list's own scenes; the three read in follow them.
    for (int i = 2; i < 5; ++i) {
        EXPECT_STREQ(e.L().scenes[i].reel_id, "L42") << i;
        EXPECT_STREQ(e.L().scenes[i].reel_code, "REEL42") << i;
    }
    EXPECT_STREQ(e.L().scenes[0].reel_id, "P1") << "the list's own scenes stay";
    EXPECT_FALSE(e.Z().doc.is_log()) << "the list keeps its kind";
    EXPECT_STREQ(e.Z().doc.reel.id_number, "R7") << "and its reel information";
    EXPECT_STREQ(e.Z().doc.current_file, "C:\\LIST.PIK");
}

// The list's rate wins: a file at another rate adds none of its scenes, and the count left out
// is told at the end; one at the list's rate is read as always.
TEST(ReadFile, ScenesOfAnotherRateAreSkippedAndCounted) {
    // In the file column 0 is 30 frames and 1 is 25. Skipping is no failure: with 2 scenes held
    // and 3 left out the answer is 2, and with matching rates it is 5.
    struct Case {
        model::FrameRate list;
        uint8_t file;
        int result;
        const char* message;
    } cases[] = {{model::FrameRate::fps30, 1, 2, "3 scenes at other rates skipped."},
                 {model::FrameRate::fps2997df, 0, 2, "3 scenes at other rates skipped."},
                 {model::FrameRate::fps25, 1, 5, ""},
                 {model::FrameRate::fps30, 0, 5, ""}};
    for (const Case& c : cases) {
        LogEnv e;
        e.hold(image(2));
        e.Z().doc.rate = c.list;
        std::strcpy(e.Z().doc.current_file, "C:\\LIST.LOG");
        Image other = image(3);
        other.rate = c.file;
        e.put("OTHER.LOG", other.bytes());
        const Outcome o = read_into(e);
        EXPECT_EQ(o.result, c.result) << e.screen();
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(e.Z().doc.rate, c.list);
    }
    // one scene is one scene
    LogEnv e;
    e.hold(image(1));
    std::strcpy(e.Z().doc.current_file, "C:\\LIST.LOG");
    Image one = image(1);
    one.rate = 2;
    e.put("ONE.LOG", one.bytes());
    EXPECT_EQ(read_into(e).message, "1 scene at another rate skipped.");
}

TEST(ReadFile, APickListReadIntoALogLosesItsTagsAndOneIntoAPickListKeepsThem) {
    for (const bool list_is_log : {true, false}) {
        LogEnv e;
        e.hold(image(1, list_is_log ? 26 : 53));
        // The picker must list pick lists here, as the first file it shows is the one taken.
        e.Z().scr.picker_mask = "*.PIK";
        Image pick = image(2, 53);
        pick.scenes[0] = scene(0, false, "A1", "CAMA");
        pick.scenes[1] = scene(1, false, "B2", "CAMB");
        e.put("P.PIK", pick.bytes());
        ASSERT_EQ(read_into(e).result, 3) << e.screen();
        // Index 0 is the scene already held, so 1 and 2 are the ones read in.
        EXPECT_STREQ(e.L().scenes[1].reel_id, list_is_log ? "" : "A1");
        EXPECT_STREQ(e.L().scenes[2].reel_code, list_is_log ? "" : "CAMB");
        EXPECT_EQ(e.Z().doc.is_log(), list_is_log);
    }
}

TEST(ReadFile, MarkedOnlyTakesTheMarkedScenesUntilTheEditorIsFull) {
    LogEnv e;
    // Leaves room for 10 of the 20 marked scenes in the file, so the editor fills up halfway.
    e.fill(490);
    Image im = image(0);
    for (int i = 0; i < 40; ++i) im.scenes.push_back(scene(100 + i, i % 2 == 1));  // 20 marked
    e.put("M.LOG", im.bytes());
    e.Z().prefs.flags.set(model::Preference::marked_only);
    const Outcome o = read_into(e);
    EXPECT_EQ(o.result, 500);
    EXPECT_EQ(o.message, "Editor full.");
    for (int i = 490; i < 500; ++i) {
        EXPECT_TRUE(e.L().scenes[i].scene_flags & model::flag_marked) << i;
        EXPECT_EQ(zemra::scene_attr(e.Z(), i), e.Z().scr.colours.marked);
    }
    // Odd i are marked, and a scene's text is one higher than its index. The first taken is i = 1,
    // index 101, Scene 102; the tenth is i = 19, index 119, Scene 120.
    EXPECT_STREQ(e.L().scenes[490].description, "Scene 102");
    EXPECT_STREQ(e.L().scenes[499].description, "Scene 120");
}

TEST(ReadFile, AllScenesAndTheLimits) {
    LogEnv e;
    e.fill(2);
    e.put("T.LOG", image(3).bytes());
    Outcome o = read_into(e);
    EXPECT_EQ(o.result, 5);
    EXPECT_EQ(o.message, "");
    EXPECT_EQ(e.at(1, 25, 17), " Reading file ...");

    // The read above did not change the count, so 498 are added to the first 2.
    e.fill(498);  // 500 held
    // No keys are given: a full list has to be refused before a file is asked for.
    o = outcome(e, {}, [&] { return zemra::log_read_into(*e.z, e.L().count()).value_or(-1); });
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(o.message, "Current list is already full.");

    LogEnv bad;
    // Thirty bytes are longer than the header, so the file is refused for what it holds and not
    // for its length.
    bad.put("X.LOG", Bytes(30, 0));
    o = read_into(bad);
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(o.message, "Not a Zemra file.");

    LogEnv esc;
    esc.put("X.LOG", image(1).bytes());
    esc.keys({key::esc});
    // Starts at 0, so the -1 below can only come from the abandoned prompt.
    int r = 0;
    esc.run([&] { r = zemra::log_read_into(*esc.z, 0).value_or(-1); });
    EXPECT_EQ(r, -1);
}

}  // namespace
