#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "log_env.h"
#include "logfile/log_format.h"
#include "logfile/log_io.h"
#include "logfile/logfile.h"
#include "screen/dialogs.h"
#include "state/status.h"

using namespace logtest;
using zmtest::Ran;

namespace {

// The bytes a save of the held list writes.
Bytes saved_image(LogEnv& e) {
    Bytes b(20, 0);
    b[0] = 3;
    b[1] = 1;
    b[2] = (e.Z().flags & model::pf_is_log) ? 26 : 53;
    b[3] = static_cast<uint8_t>(e.L().scene_count & 0xFF);
    b[4] = static_cast<uint8_t>(e.L().scene_count >> 8);
    const auto* p = reinterpret_cast<const uint8_t*>(&e.Z().reel);
    b.insert(b.end(), p, p + 138);
    const Bytes r = e.records();
    b.insert(b.end(), r.begin(), r.end());
    return b;
}

// File > Save on keys; the answer, or -99 when the keys ran out.
int save(LogEnv& e, const std::vector<int>& keys) {
    e.keys(keys);
    int r = -99;
    e.run([&] { r = zemra::log_save_command(*e.z, e.L().scene_count); });
    return r;
}

const std::vector<int> keep_both = {key::enter, key::enter};

TEST(LogSave, WritesTheHeaderReelAndScenesByteForByte) {
    for (const int n : {1, 7, 500}) {
        for (const uint8_t kind : {uint8_t{26}, uint8_t{53}}) {
            LogEnv e;
            e.hold(image(n, kind));
            e.L().scenes[0].scene_flags |= model::flag_in_block;  // written as held
            e.Z().set_modified();
            ASSERT_EQ(save(e, ks({key::enter, "abc", key::enter})), n) << e.screen();
            const char* name = kind == 26 ? "ABC.LOG" : "ABC.PIK";
            const Bytes b = e.get(name);
            EXPECT_EQ(b.size(), 158u + 83u * static_cast<unsigned>(n));
            EXPECT_EQ(b, saved_image(e));
            EXPECT_EQ(b[0], 3);
            EXPECT_EQ(b[1], 1);
            EXPECT_EQ(b[2], kind);
            EXPECT_EQ(b[3] | b[4] << 8, n);
            EXPECT_STREQ(e.Z().current_file, kind == 26 ? "C:\\ABC.LOG" : "C:\\ABC.PIK");
            EXPECT_FALSE(e.Z().modified());
            EXPECT_EQ(e.at(59, 24, 22), kind == 26 ? "  Log: ABC.LOG        " : "  Pick: ABC.PIK       ");
            EXPECT_EQ(e.names(), (std::vector<std::string>{name})) << "no temporary file is left";
        }
    }
}

TEST(LogSave, NamesGetTheListsExtensionAndTheStartupDrive) {
    struct Case {
        std::vector<int> keys;
        const char* file;  // relative to C:
        const char* current;
    };
    const Case cases[] = {
        {ks({key::enter, "abc", key::enter}), "WORK/ABC.LOG", "C:\\WORK\\ABC.LOG"},
        {ks({key::enter, "abc.txt", key::enter}), "WORK/ABC.TXT", "C:\\WORK\\ABC.TXT"},
        {ks({"\\logs", key::enter, "abc", key::enter}), "LOGS/ABC.LOG", "C:\\LOGS\\ABC.LOG"},
        {ks({"\\logs.v1", key::enter, "abc", key::enter}), "LOGS.V1/ABC.LOG", "C:\\LOGS.V1\\ABC.LOG"},
    };
    for (const Case& c : cases) {
        LogEnv e;
        for (const char* d : {"WORK", "LOGS", "LOGS.V1"}) e.dir(d);
        e.Z().startup_directory = "C:\\WORK\\";
        std::strcpy(e.Z().current_file, "C:\\WORK\\NOFILE.LOG");
        e.fill(2);
        EXPECT_EQ(save(e, c.keys), 2) << c.file << e.screen();
        EXPECT_TRUE(e.has(c.file)) << c.file;
        EXPECT_STREQ(e.Z().current_file, c.current);
    }
}

TEST(LogSave, AnExistingFileIsReplacedOnlyOnYes) {
    const Bytes old = image(3).bytes();
    struct Case {
        int answer;
        int result;
    };
    for (const Case c : {Case{'n', 0}, Case{key::esc, 0}, Case{'y', 2}}) {
        LogEnv e;
        e.put("OLD.LOG", old);
        std::strcpy(e.Z().current_file, "C:\\OLD.LOG");
        e.fill(2);
        e.Z().set_modified();
        e.keys(keep_both);
        ASSERT_EQ(e.run([&] { zemra::log_save_command(*e.z, 2); }), Ran::keys_ran_out);
        EXPECT_EQ(e.at(18, 21, 22), "Replace existing file?") << e.screen();
        EXPECT_EQ(save(e, ks({key::enter, key::enter, c.answer})), c.result);
        EXPECT_EQ(e.get("OLD.LOG"), c.result ? saved_image(e) : old);
        EXPECT_EQ(e.Z().modified(), c.result == 0);
    }
}

TEST(LogSave, RefusalsWriteNothing) {
    LogEnv e;
    e.Z().set_modified();
    EXPECT_EQ(save(e, {}), -99);
    EXPECT_EQ(e.message(), "Can't SAVE an empty file!...");
    EXPECT_EQ(save(e, {' '}), 0);
    EXPECT_EQ(save(e, {key::enter, key::esc}), 0) << "File Name cancelled";
    EXPECT_TRUE(e.names().empty());
    EXPECT_TRUE(e.Z().modified());
}

TEST(LogSave, TheDiskMustHoldMoreThanTheFile) {
    LogEnv e;
    const Bytes old = image(1).bytes();
    e.put("F.LOG", old);
    std::strcpy(e.Z().current_file, "C:\\F.LOG");
    e.fill(4);
    e.Z().set_modified();
    e.host.free_bytes = zemra::log_file_size(4);
    EXPECT_EQ(save(e, ks({key::enter, key::enter, 'y'})), -99);
    EXPECT_EQ(e.message(), "Disk nearly full. Use another.");
    EXPECT_EQ(save(e, ks({key::enter, key::enter, 'y', ' '})), 0);
    EXPECT_EQ(e.get("F.LOG"), old);
    EXPECT_TRUE(e.Z().modified());
    e.host.free_bytes = zemra::log_file_size(4) + 1;
    EXPECT_EQ(save(e, ks({key::enter, key::enter, 'y'})), 4);
}

// Every host call of a save failing in turn: the old file stays byte for byte (the only step
// after which the new file is in place is the directory's flush), no temporary file is left, the
// user reads "Error writing file.", and the list stays unsaved under its old name.
TEST(LogSave, AFailureAtAnyStepKeepsTheOldFile) {
    struct Step {
        host::DosFaultOp op;
        int nth;
    };
    std::vector<Step> steps;
    for (int i = 1; i <= 2 + 5; ++i) steps.push_back({host::DosFaultOp::write, i});  // header, reel, 5 scenes
    steps.push_back({host::DosFaultOp::fsync, 1});
    steps.push_back({host::DosFaultOp::rename, 1});
    steps.push_back({host::DosFaultOp::fsync, 2});  // the directory, after the rename
    const Bytes old = image(3).bytes();
    for (const Step& s : steps) {
        for (const int err : {EIO, ENOSPC, EFBIG}) {
            SCOPED_TRACE(testing::Message() << "call " << static_cast<int>(s.op) << " #" << s.nth << " errno " << err);
            LogEnv e;
            e.put("REEL.LOG", old);
            std::strcpy(e.Z().current_file, "C:\\REEL.LOG");
            e.fill(5);
            e.Z().set_modified();
            zemra::status_line_draw(e.Z());
            const auto before = e.host.display.cells();

            e.host.dos.test_fail_nth(s.op, s.nth, err);
            ASSERT_EQ(save(e, ks({key::enter, "OTHER", key::enter})), -99);
            EXPECT_EQ(e.row(20),
                      std::string(19, ' ') + "┌───────────────────────────────────────┐" + std::string(20, ' '));
            EXPECT_EQ(e.row(21),
                      std::string(19, ' ') + "│Error writing file.                    │" + std::string(20, ' '));
            EXPECT_EQ(e.row(22),
                      std::string(19, ' ') + "└────────────Press any key──────────────┘" + std::string(20, ' '));
            for (int y = 1; y <= 19; ++y)
                EXPECT_EQ(e.row(y), zmtest::row_text(
                                        [&] {
                                            host::Display d;
                                            for (int i = 0; i < 2000; ++i) d.put(i, before[i]);
                                            return d;
                                        }(),
                                        y))
                    << y;
            EXPECT_EQ(e.row(25).substr(0, 16), " Saving file ...");
            const bool in_place = s.op == host::DosFaultOp::fsync && s.nth == 2;
            EXPECT_EQ(e.has("OTHER.LOG"), in_place);

            e.host.dos.test_fail_nth(s.op, s.nth, err);
            EXPECT_EQ(save(e, ks({key::enter, "REEL", key::enter, 'y', ' '})), 0);
            EXPECT_EQ(e.get("REEL.LOG"), in_place ? saved_image(e) : old);
            std::vector<std::string> want{"REEL.LOG"};
            if (in_place) want.insert(want.begin(), "OTHER.LOG");
            EXPECT_EQ(e.names(), want);
            EXPECT_TRUE(e.Z().modified());
            EXPECT_STREQ(e.Z().current_file, "C:\\REEL.LOG");
            EXPECT_EQ(e.at(59, 24, 2), "* ");
            EXPECT_EQ(std::string(e.Z().scr.question_text) == "DISK ERROR on drive C", err == EIO);
        }
    }
}

TEST(LogSave, TheDiskErrorTextIsShownInPlaceOfAnOperationsMessage) {
    LogEnv e;
    e.fill(1);
    e.host.dos.test_fail_nth(host::DosFaultOp::write, 1, EIO);
    EXPECT_EQ(save(e, ks({key::enter, "A", key::enter, ' '})), 0);
    EXPECT_STREQ(e.Z().scr.question_text, "DISK ERROR on drive C");
    bool shown = false;
    ASSERT_EQ(e.run([&] { shown = zemra::critical_error_show(e.Z().scr); }), Ran::keys_ran_out);
    EXPECT_EQ(e.message(), "DISK ERROR on drive C");
    e.keys({' '});
    e.run([&] { shown = zemra::critical_error_show(e.Z().scr); });
    EXPECT_TRUE(shown);
    EXPECT_STREQ(e.Z().scr.question_text, "");
    screen::question_set(e.Z().scr, "Replace existing file?");
    EXPECT_FALSE(zemra::critical_error_show(e.Z().scr)) << "a question is no error text";
}

TEST(LogSave, QuickSaveWritesTheCurrentFileAskingNothing) {
    LogEnv e;
    e.dir("LOGS");
    e.put("LOGS/R1.LOG", image(1).bytes());
    std::strcpy(e.Z().current_file, "C:\\LOGS\\R1.LOG");
    e.fill(3);
    e.Z().set_modified();
    ASSERT_EQ(e.run([&] { zemra::log_quick_save(e.Z()); }), Ran::returned);
    EXPECT_EQ(e.get("LOGS/R1.LOG"), saved_image(e));
    EXPECT_FALSE(e.Z().modified());
}

TEST(BlockSave, WritesTheBlockWithoutItsBitAndDissolvesIt) {
    LogEnv e;
    e.dir("LOGS");
    std::strcpy(e.Z().current_file, "C:\\LOGS\\MAIN.LOG");
    e.fill(6);
    for (int i : {1, 2, 4}) e.L().scenes[i].scene_flags |= model::flag_in_block;
    const auto flags_of = [&](int i) { return e.L().scenes[i].scene_flags; };
    const uint8_t flags1 = flags_of(1) & static_cast<uint8_t>(~model::flag_in_block);
    zemra::status_line_draw(e.Z());
    const std::string status = e.row(24);

    e.keys(ks({key::enter, "part", key::enter}));
    ASSERT_EQ(e.run([&] { zemra::block_save(e.Z(), e.L().scene_count, model::flag_in_block); }), Ran::returned)
        << e.screen();
    const Bytes b = e.get("LOGS/PART.LOG");
    ASSERT_EQ(b.size(), 158u + 3u * 83u);
    EXPECT_EQ(b[3], 3);
    EXPECT_EQ(b[4], 0);
    int k = 0;
    for (int i : {1, 2, 4}) {
        model::SceneRecord want = e.L().scenes[i];
        EXPECT_EQ(0, std::memcmp(b.data() + 158 + 83 * k++, &want, 83)) << i;
        EXPECT_FALSE(flags_of(i) & model::flag_in_block) << i;
    }
    EXPECT_EQ(flags_of(1), flags1);
    EXPECT_STREQ(e.Z().current_file, "C:\\LOGS\\MAIN.LOG");
    EXPECT_FALSE(e.Z().modified());
    EXPECT_EQ(e.row(24), status);

    // Nothing is left in the block: a second save would only write an empty file.
    e.keys({});
    ASSERT_EQ(e.run([&] { zemra::block_save(e.Z(), e.L().scene_count, model::flag_in_block); }), Ran::keys_ran_out);
    EXPECT_EQ(e.message(), "Can't SAVE an empty file!...");
}

TEST(BlockSave, AFailedWriteKeepsTheBlockAndTheOldFile) {
    LogEnv e;
    const Bytes old = image(2).bytes();
    e.put("PART.LOG", old);
    e.fill(4);
    e.L().scenes[3].scene_flags |= model::flag_in_block;
    e.host.dos.test_fail_nth(host::DosFaultOp::write, 3, ENOSPC);
    e.keys(ks({key::enter, "part", key::enter, 'y'}));
    ASSERT_EQ(e.run([&] { zemra::block_save(e.Z(), 4, model::flag_in_block); }), Ran::keys_ran_out);
    EXPECT_EQ(e.message(), "Error writing file.");
    EXPECT_EQ(e.get("PART.LOG"), old);
    EXPECT_TRUE(e.L().scenes[3].scene_flags & model::flag_in_block);
}

TEST(Recovery, UnsavedChangesGoToANewFileBesideTheCurrentOne) {
    LogEnv e;
    e.dir("LOGS");
    const Bytes mine = image(1).bytes();
    e.put("LOGS/REEL1.$01", mine);  // a user's file of that name is never touched
    e.put("LOGS/REEL1.LOG", image(2).bytes());
    std::strcpy(e.Z().current_file, "C:\\LOGS\\REEL1.LOG");
    e.fill(3);
    const zemra::RecoverySave none = zemra::log_recovery_save(e.Z());
    EXPECT_EQ(none.outcome, zemra::RecoverySave::Outcome::nothing_unsaved) << "nothing unsaved";
    EXPECT_EQ(zemra::log_recovery_notice(none), "");
    e.Z().set_modified();
    const auto screen_before = e.host.display.cells();
    const zemra::RecoverySave saved = zemra::log_recovery_save(e.Z());
    ASSERT_EQ(saved.outcome, zemra::RecoverySave::Outcome::written);
    const std::string where = saved.path;
    EXPECT_EQ(where, e.host_path("LOGS/REEL1.$02"));
    EXPECT_EQ(e.get("LOGS/REEL1.$02"), saved_image(e));
    EXPECT_EQ(e.get("LOGS/REEL1.$01"), mine);
    EXPECT_TRUE(e.Z().modified()) << "the list itself is still unsaved";
    EXPECT_STREQ(e.Z().current_file, "C:\\LOGS\\REEL1.LOG");
    EXPECT_EQ(e.host.display.cells(), screen_before) << "shows nothing";
    EXPECT_EQ(zemra::log_recovery_notice(saved), "zemra: the unsaved list was written to " + where + "\n");

    // The current file's directory is gone: the start-up directory takes it.
    std::strcpy(e.Z().current_file, "C:\\GONE\\NOFILE.LOG");
    EXPECT_EQ(zemra::log_recovery_save(e.Z()).path, e.host_path("NOFILE.$01"));
}

}  // namespace
