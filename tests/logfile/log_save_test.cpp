/*
 * Tests how the held list gets to disk: through the save commands, the block save and the two
 * recovery writes. A test builds a LogEnv, scripts keys and runs a command through run(), which
 * tells a command that returned from one still waiting when the keys ran out, so a message or
 * question is read from the screen after such a run. The files found are compared with
 * saved_image, which rebuilds the expected bytes from the list in memory and so must be called
 * while that list still holds what was written. Faults set on host calls show what survives a
 * failed write.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "formats/log_format.h"
#include "host/emergency_file.h"
#include "logfile/log_io.h"
#include "logfile/logfile.h"
#include "screen/dialogs.h"
#include "shell/shell.h"
#include "state/status.h"
#include "support/log_env.h"
#include "support/tiny_disk.h"

using namespace logtest;
using zmtest::Ran;

namespace {

// The bytes a save of the held list writes: each record as held, its colour byte the colour it
// is shown in (none is shown selected here).
Bytes saved_image(LogEnv& e) {
    Bytes r = e.records();
    const screen::ColourSet& c = e.Z().scr.colours;
    // Records lie back to back, 83 bytes each, so the loop steps from record to record. Byte 13 of
    // a record is its colour; it is worked out again from the marked flag because the file gets
    // the colour for that flag, whatever the held byte says.
    for (size_t at = 0; at < r.size(); at += 83)
        r[at + 13] = (r[at + offsetof(model::SceneRecord, scene_flags)] & model::flag_marked) ? c.marked : c.normal;
    // The layout is 20 header bytes, the 138-byte reel, then the records, so record i starts at
    // 158 + 83 * i. Header bytes not set below stay zero, and the comparison covers them too.
    Bytes b(20 + 138 + r.size(), 0);
    b[0] = 3;
    b[1] = 1;
    b[2] = e.Z().doc.is_log() ? 26 : 53;
    // The count is stored low byte first: 500 scenes is 0x1F4, so byte 3 is 0xF4 and byte 4 is 1.
    b[3] = static_cast<uint8_t>(e.L().count() & 0xFF);
    b[4] = static_cast<uint8_t>(e.L().count() >> 8);
    std::memcpy(b.data() + 20, &e.Z().doc.reel, 138);
    std::copy(r.begin(), r.end(), b.begin() + 20 + 138);
    return b;
}

// File > Save on keys; the number of scenes saved (0 when it answered not saved), or -99 when the
// keys ran out.
int save(LogEnv& e, const std::vector<int>& keys) {
    e.keys(keys);
    // Stays -99 unless the command returns, since the assignment in the lambda comes after the
    // call. A dialog or message still waiting for a key is thus told apart from a refusal, which
    // gives 0.
    int r = -99;
    e.run([&] { r = zemra::log_save_command(*e.z, e.L().count()) ? e.L().count() : 0; });
    return r;
}

// The first Enter accepts the directory offered and the second the file name offered, so the save
// goes to the current file.
const std::vector<int> keep_both = {key::enter, key::enter};

TEST(LogSave, WritesTheHeaderReelAndScenesByteForByte) {
    // 500 is the size that needs the second count byte; 1 and 7 leave it zero.
    for (const int n : {1, 7, 500}) {
        for (const uint8_t kind : {uint8_t{26}, uint8_t{53}}) {
            LogEnv e;
            e.hold(image(n, kind));
            // The block bit on a scene must not be stripped by an ordinary save; only the block
            // save and the recovery writes drop it.
            e.L().scenes[0].scene_flags |= model::flag_in_block;  // written as held
            e.Z().set_modified();
            ASSERT_EQ(save(e, ks({key::enter, "abc", key::enter})), n) << e.screen();
            const char* name = kind == 26 ? "ABC.LOG" : "ABC.PIK";
            const Bytes b = e.get(name);
            // One scene gives 158 + 83 = 241 bytes, 500 scenes give 41658.
            EXPECT_EQ(b.size(), 158u + 83u * static_cast<unsigned>(n));
            // The whole-file comparison rests on saved_image; the header checks after it use plain
            // numbers, so a mistake shared by the helper and the writer would still show there.
            EXPECT_EQ(b, saved_image(e));
            EXPECT_EQ(b[0], 3);
            EXPECT_EQ(b[1], 1);
            EXPECT_EQ(b[2], kind);
            EXPECT_EQ(b[3] | b[4] << 8, n);
            EXPECT_STREQ(e.Z().doc.current_file, kind == 26 ? "C:\\ABC.LOG" : "C:\\ABC.PIK");
            EXPECT_FALSE(e.Z().modified());
            // The first two columns are blank because the list is now saved; an unsaved list shows
            // "* " in them.
            EXPECT_EQ(e.at(59, 24, 22), kind == 26 ? "  Log: ABC.LOG        " : "  Pick: ABC.PIK       ");
            EXPECT_EQ(e.names(), (std::vector<std::string>{name})) << "no temporary file is left";
        }
    }
}

TEST(LogSave, NamesGetTheListsExtensionAndTheStartupDrive) {
    // Each case gives the keys, the file expected on the disk and the full DOS path the list must
    // then carry. An extension is added only where none was typed: abc becomes ABC.LOG, while
    // abc.txt keeps its own.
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
        // The directories are made beforehand, so that the cases test the naming alone.
        for (const char* d : {"WORK", "LOGS", "LOGS.V1"}) e.dir(d);
        e.Z().startup_directory = "C:\\WORK\\";
        std::strcpy(e.Z().doc.current_file, "C:\\WORK\\NOFILE.LOG");
        e.fill(2);
        EXPECT_EQ(save(e, c.keys), 2) << c.file << e.screen();
        EXPECT_TRUE(e.has(c.file)) << c.file;
        EXPECT_STREQ(e.Z().doc.current_file, c.current);
    }
}

TEST(LogSave, AnExistingFileIsReplacedOnlyOnYes) {
    const Bytes old = image(3).bytes();
    struct Case {
        int answer;
        int result;
    };
    // Esc counts as no. Both refusals must leave the old bytes and the modified flag, while yes
    // replaces the file and clears the flag.
    for (const Case c : {Case{'n', 0}, Case{key::esc, 0}, Case{'y', 2}}) {
        LogEnv e;
        e.put("OLD.LOG", old);
        std::strcpy(e.Z().doc.current_file, "C:\\OLD.LOG");
        e.fill(2);
        e.Z().set_modified();
        e.keys(keep_both);
        // The keys stop one short of the answer, which leaves the question on the screen to be
        // read. The save below then starts again from the first dialog and does answer it.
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
    // With no keys the message is left waiting, so the result is -99; the space in the next call
    // dismisses it and the command returns not saved.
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
    std::strcpy(e.Z().doc.current_file, "C:\\F.LOG");
    e.fill(4);
    e.Z().set_modified();
    // Free space equal to the size of the new file is still refused, and one byte more, set
    // further down, is enough. The old file's space is not counted, though it is about to be
    // replaced: 4 scenes need more than 158 + 4 * 83 = 490 free bytes.
    e.host.free_bytes = zemra::log_file_size(4);
    // The 'y' answers the replace question, and the disk message then waits for a key that isn't
    // there. The next call adds a space for it and gets the plain refusal, 0.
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
    // The list has 7 writes and 4 later calls, so 11 steps; with three error codes each that makes
    // 33 saves, each in a fresh environment.
    std::vector<Step> steps;
    for (int i = 1; i <= 2 + 5; ++i) steps.push_back({host::DosFaultOp::write, i});  // header, reel, 5 scenes
    steps.push_back({host::DosFaultOp::fsync, 1});
    steps.push_back({host::DosFaultOp::link, 1});  // the temporary file's name
    steps.push_back({host::DosFaultOp::rename, 1});
    steps.push_back({host::DosFaultOp::fsync, 2});  // the directory, after the rename
    const Bytes old = image(3).bytes();
    for (const Step& s : steps) {
        for (const int err : {EIO, ENOSPC, EFBIG}) {
            SCOPED_TRACE(testing::Message() << "call " << static_cast<int>(s.op) << " #" << s.nth << " errno " << err);
            LogEnv e;
            e.put("REEL.LOG", old);
            std::strcpy(e.Z().doc.current_file, "C:\\REEL.LOG");
            e.fill(5);
            e.Z().set_modified();
            zemra::status_line_draw(e.Z());
            // The cells are kept from before the save, to show later that the dialogs were taken
            // off the screen before the error box was drawn.
            const auto before = e.host.display.cells();

            // The fault is set after the test's own files are in place, just before the save it is
            // meant for.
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
                                            // The kept cells are put into a Display of their own,
                                            // since row_text reads a Display; 2000 cells are 25
                                            // rows of 80.
                                            host::Display d;
                                            for (int i = 0; i < 2000; ++i) d.put(i, before[i]);
                                            return d;
                                        }(),
                                        y))
                    << y;
            EXPECT_EQ(e.row(25).substr(0, 16), " Saving file ...");
            // The second fsync comes after the rename, so when it fails the new file already has
            // its final name. The save is still reported as failed, because the directory entry
            // may not have reached the disk.
            const bool in_place = s.op == host::DosFaultOp::fsync && s.nth == 2;
            EXPECT_EQ(e.has("OTHER.LOG"), in_place);

            // The fault is set again for a second save, this time onto the list's own file. The
            // keys carry a 'y' for the replace question and a space that dismisses the error, so
            // the command returns 0 instead of waiting.
            e.host.dos.test_fail_nth(s.op, s.nth, err);
            EXPECT_EQ(save(e, ks({key::enter, "REEL", key::enter, 'y', ' '})), 0);
            EXPECT_EQ(e.get("REEL.LOG"), in_place ? saved_image(e) : old);
            std::vector<std::string> want{"REEL.LOG"};
            // When the directory flush failed, OTHER.LOG from the first save is there too. It goes
            // in front because it sorts before REEL.LOG.
            if (in_place) want.insert(want.begin(), "OTHER.LOG");
            EXPECT_EQ(e.names(), want);
            EXPECT_TRUE(e.Z().modified());
            // Even with the new file in place the list keeps its old name and its unsaved mark, as
            // a failed save must not look like a finished one.
            EXPECT_STREQ(e.Z().doc.current_file, "C:\\REEL.LOG");
            EXPECT_EQ(e.at(59, 24, 2), "* ");
            // Only EIO leaves the disk error text behind; a full disk or a file too large is
            // reported by the operation's own message alone.
            EXPECT_EQ(std::string(e.Z().scr.question_text) == "DISK ERROR on drive C", err == EIO);
        }
    }
}

TEST(LogSave, TheDiskErrorTextIsShownInPlaceOfAnOperationsMessage) {
    LogEnv e;
    e.fill(1);
    e.host.dos.test_fail_nth(host::DosFaultOp::write, 1, EIO);
    // The last key, the space, dismisses the write error. The disk error text stays in
    // question_text after the command has returned.
    EXPECT_EQ(save(e, ks({key::enter, "A", key::enter, ' '})), 0);
    EXPECT_STREQ(e.Z().scr.question_text, "DISK ERROR on drive C");
    bool shown = false;
    // No keys are left, so this run stops with the text on the screen. The run after it has a key,
    // and only then is the text cleared and true returned.
    ASSERT_EQ(e.run([&] { shown = zemra::critical_error_show(e.Z().scr); }), Ran::keys_ran_out);
    EXPECT_EQ(e.message(), "DISK ERROR on drive C");
    e.keys({' '});
    e.run([&] { shown = zemra::critical_error_show(e.Z().scr); });
    EXPECT_TRUE(shown);
    EXPECT_STREQ(e.Z().scr.question_text, "");
    screen::question_set(e.Z().scr, "Replace existing file?");
    EXPECT_FALSE(zemra::critical_error_show(e.Z().scr)) << "a question is no error text";
}

// A name longer than DOS takes is written cut to 8.3: row 24 and the list's name are the file's
// as written, and the quick save writes that file again (no other).
TEST(LogSave, ALongNameShowsAndKeepsTheNameOfTheFileWritten) {
    struct Case {
        std::vector<int> keys;
        const char* file;
        const char* current;
        const char* shown;
    };
    // Names are cut to 8 characters and extensions to 3: harbour_tape becomes HARBOUR_, and
    // .logfile becomes .LOG. A directory is cut by the same rule, so \archive_2026 finds the
    // ARCHIVE_ made below.
    const Case cases[] = {
        {ks({key::enter, "harbour_tape", key::enter}), "HARBOUR_.LOG", "C:\\HARBOUR_.LOG", "Log: HARBOUR_.LOG   "},
        {ks({key::enter, "harbour_tape.logfile", key::enter}), "HARBOUR_.LOG", "C:\\HARBOUR_.LOG",
         "Log: HARBOUR_.LOG   "},
        {ks({"\\archive_2026", key::enter, "reel1", key::enter}), "ARCHIVE_/REEL1.LOG", "C:\\ARCHIVE_\\REEL1.LOG",
         "Log: REEL1.LOG      "},
    };
    for (const Case& c : cases) {
        LogEnv e;
        e.dir("ARCHIVE_");
        e.fill(2);
        e.Z().set_modified();
        ASSERT_EQ(save(e, c.keys), 2) << c.file << e.screen();
        EXPECT_EQ(e.get(c.file), saved_image(e)) << c.file;
        EXPECT_STREQ(e.Z().doc.current_file, c.current);
        // Reading starts at column 61, past the two columns of the unsaved mark.
        EXPECT_EQ(e.at(61, 24, 20), c.shown) << e.screen();
        // The list is changed so that its bytes differ from the first save; otherwise the
        // comparison after the quick save would pass even if nothing had been written.
        e.L().scenes[0].description[0] = 'X';
        e.Z().set_modified();
        ASSERT_EQ(e.run([&] { zemra::log_quick_save(e.Z()); }), Ran::returned) << e.screen();
        EXPECT_EQ(e.get(c.file), saved_image(e)) << "Ctrl S writes the same file";
        EXPECT_FALSE(e.Z().modified());
    }
    LogEnv e;
    e.fill(1);
    ASSERT_EQ(save(e, ks({key::enter, "harbour_tape", key::enter})), 1);
    EXPECT_EQ(e.names(), std::vector<std::string>{"HARBOUR_.LOG"});
    // Parts that already fit come back as they are, a directory with an extension included. In the
    // next line ".." must survive as a directory step and not be cut up as a name with a dot.
    EXPECT_EQ(zemra::dos_path_written("C:\\LOGS\\SUB.DIR\\A.B"), "C:\\LOGS\\SUB.DIR\\A.B");
    EXPECT_EQ(zemra::dos_path_written("C:\\..\\Longer_name.text"), "C:\\..\\LONGER_N.TEX");
}

TEST(LogSave, QuickSaveWritesTheCurrentFileAskingNothing) {
    LogEnv e;
    e.dir("LOGS");
    e.put("LOGS/R1.LOG", image(1).bytes());
    std::strcpy(e.Z().doc.current_file, "C:\\LOGS\\R1.LOG");
    e.fill(3);
    e.Z().set_modified();
    // No keys were scripted, so a run that returns proves that the quick save asked nothing.
    ASSERT_EQ(e.run([&] { zemra::log_quick_save(e.Z()); }), Ran::returned);
    EXPECT_EQ(e.get("LOGS/R1.LOG"), saved_image(e));
    EXPECT_FALSE(e.Z().modified());
}

// File > Load of path as the File menu does it: the list, its name, its count.
void load(LogEnv& e, const char* path) {
    // log_load hands back the count or nothing; -1 stands for nothing, so that an empty list of 0
    // scenes still passes as loaded. The name and the count are then set here, since the caller of
    // log_load has to do that.
    const int n = zemra::log_load(e.Z(), path).value_or(-1);
    ASSERT_GE(n, 0) << e.screen();
    std::strcpy(e.Z().doc.current_file, path);
    e.L().set_count(n);
}

// Another program writes the file: other bytes of another size, or the same size with only the
// modification time moved on.
void second_writer(LogEnv& e, const char* rel, const Bytes& bytes, bool same_size) {
    // With same_size the caller must pass as many bytes as the file had; nothing here checks it.
    e.put(rel, bytes);
    if (!same_size) return;
    struct stat st {};
    ASSERT_EQ(::stat(e.host_path(rel).c_str(), &st), 0);
    // The time is moved on 10 seconds because two writes close together could carry the same
    // modification time, and then nothing would tell them apart. The access time is kept.
    const timespec later[2] = {st.st_atim, {st.st_mtim.tv_sec + 10, st.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, e.host_path(rel).c_str(), later, 0), 0);
}

// A save onto the list's own file, when another program wrote that file since the list was
// loaded or last saved, asks first: yes replaces it; anything else keeps both the file and the
// unsaved list. So it is for File > Save (after its "Replace existing file?"), the quick save and
// the save before leaving.
TEST(LogSave, AFileChangedOnDiskSinceItWasLoadedOrSavedIsReplacedOnlyOnYes) {
    enum class Way { file_save, quick_save, before_leaving };
    struct WaySteps {
        Way way;
        std::vector<int> to_question;  // the keys up to the new question
    };
    // File > Save and the save before leaving pass the replace question first, hence their last
    // 'y'; leaving also asks whether to save at all, hence its first one. The quick save comes
    // straight to the new question.
    const WaySteps ways[] = {
        {Way::file_save, {key::enter, key::enter, 'y'}},
        {Way::quick_save, {}},
        {Way::before_leaving, {'y', key::enter, key::enter, 'y'}},
    };
    const Image loaded = image(2);
    // This has the size of the loaded file but another project text, so only the modification time
    // gives the other writer away.
    Image same_size = image(2);
    screen::copy_field(same_size.info.project, "Theirs");
    for (const WaySteps& w : ways) {
        for (const bool since_saved : {false, true}) {
            for (const bool size_kept : {false, true}) {
                for (const int answer : {int{'y'}, int{'n'}, int{key::esc}}) {
                    SCOPED_TRACE(testing::Message()
                                 << "way " << static_cast<int>(w.way) << (since_saved ? " saved" : " loaded")
                                 << (size_kept ? " time only" : " size") << " answer " << answer);
                    LogEnv e;
                    e.put("REEL.LOG", loaded.bytes());
                    load(e, "C:\\REEL.LOG");
                    // A save must renew what the list knows of its file. Without that, the list's
                    // own write would later look like another program's.
                    if (since_saved) {
                        ASSERT_EQ(e.run([&] { zemra::log_quick_save(e.Z()); }), Ran::returned)
                            << "unchanged: nothing asked";
                    }
                    // The list now holds 3 scenes, the other program's file 2 or 4, so the file
                    // found at the end shows whose bytes won.
                    e.fill(1);
                    e.Z().set_modified();
                    const Bytes theirs = size_kept ? same_size.bytes() : image(4).bytes();
                    second_writer(e, "REEL.LOG", theirs, size_kept);

                    bool left = false;
                    // This lambda hides the file's save() within the loop. It is run twice: once
                    // up to the question and once with the answer.
                    auto save = [&] {
                        switch (w.way) {
                            case Way::file_save: zemra::log_save_command(e.Z(), e.L().count()); break;
                            case Way::quick_save: zemra::log_quick_save(e.Z()); break;
                            case Way::before_leaving:
                                left = zemra::save_before_leaving(e.Z()) != zemra::Leaving::stay;
                                break;
                        }
                    };
                    // The first run ends at the question, so it must leave the file, the list and
                    // left untouched for the second, which goes through the same keys from the
                    // start.
                    e.keys(w.to_question);
                    ASSERT_EQ(e.run(save), Ran::keys_ran_out);
                    EXPECT_EQ(e.at(18, 21, 33), "File changed on disk. Replace it?") << e.screen();
                    std::vector<int> keys = w.to_question;
                    keys.push_back(answer);
                    e.keys(keys);
                    ASSERT_EQ(e.run(save), Ran::returned) << e.screen();
                    const bool yes = answer == 'y';
                    EXPECT_EQ(e.get("REEL.LOG"), yes ? saved_image(e) : theirs);
                    EXPECT_EQ(e.Z().modified(), !yes);
                    // Leaving goes ahead only when the save did; a no or Esc at the question means
                    // the user stays with the unsaved list.
                    EXPECT_EQ(left, yes && w.way == Way::before_leaving);
                    EXPECT_STREQ(e.Z().doc.current_file, "C:\\REEL.LOG");
                    EXPECT_EQ(e.names(), (std::vector<std::string>{"REEL.LOG"}));
                    if (yes) {
                        // The list is only marked as modified, not changed, so that the quick save
                        // has something to do; it must return without a key.
                        e.Z().set_modified();
                        EXPECT_EQ(e.run([&] { zemra::log_quick_save(e.Z()); }), Ran::returned)
                            << "the file is as this save left it";
                    }
                }
            }
        }
    }
}

// Only the list's own file is watched: an unchanged one is saved as before, and a save under
// another name that exists asks "Replace existing file?" alone, whoever wrote that file.
TEST(LogSave, AnUnchangedFileOrAnotherNameAsksNothingNew) {
    LogEnv e;
    e.put("REEL.LOG", image(2).bytes());
    e.put("OTHER.LOG", image(1).bytes());
    load(e, "C:\\REEL.LOG");
    // One scene is added to the 2 loaded, so the saves in this test report 3.
    e.fill(1);
    e.Z().set_modified();
    ASSERT_EQ(e.run([&] { zemra::log_quick_save(e.Z()); }), Ran::returned);
    EXPECT_EQ(e.get("REEL.LOG"), saved_image(e));
    e.Z().set_modified();
    // Had the changed-on-disk question come up as well, the keys would have run out and the result
    // would be -99 instead of 3.
    EXPECT_EQ(save(e, {key::enter, key::enter, 'y'}), 3) << "only the question of an existing file";

    // OTHER.LOG is not the list's file yet, so this foreign write must not raise the new question.
    // After the save it is the list's file, and is watched from then on.
    second_writer(e, "OTHER.LOG", image(5).bytes(), false);
    EXPECT_EQ(save(e, ks({key::enter, "other", key::enter, 'y'})), 3);
    EXPECT_EQ(e.get("OTHER.LOG"), saved_image(e));
    EXPECT_STREQ(e.Z().doc.current_file, "C:\\OTHER.LOG");

    // The file another program removed is written again without a question.
    std::filesystem::remove(e.host_path("OTHER.LOG"));
    e.Z().set_modified();
    ASSERT_EQ(e.run([&] { zemra::log_quick_save(e.Z()); }), Ran::returned);
    EXPECT_EQ(e.get("OTHER.LOG"), saved_image(e));
}

TEST(BlockSave, WritesTheBlockWithoutItsBitAndDissolvesIt) {
    LogEnv e;
    e.dir("LOGS");
    std::strcpy(e.Z().doc.current_file, "C:\\LOGS\\MAIN.LOG");
    e.fill(6);
    // The chosen scenes are not adjacent, so the test also shows that scene 3 between them is left
    // out and that the order is kept.
    for (int i : {1, 2, 4}) e.L().scenes[i].scene_flags |= model::flag_in_block;
    const auto flags_of = [&](int i) { return e.L().scenes[i].scene_flags; };
    // Scene 1's flags are noted without the block bit, to show afterwards that its other flags
    // were not touched.
    const uint8_t flags1 = flags_of(1) & static_cast<uint8_t>(~model::flag_in_block);
    zemra::status_line_draw(e.Z());
    // The status row is noted, as saving a block must leave the list's shown name and unsaved mark
    // alone.
    const std::string status = e.row(24);

    e.keys(ks({key::enter, "part", key::enter}));
    ASSERT_EQ(e.run([&] { zemra::block_save(e.Z(), e.L().count(), model::flag_in_block); }), Ran::returned)
        << e.screen();
    const Bytes b = e.get("LOGS/PART.LOG");
    ASSERT_EQ(b.size(), 158u + 3u * 83u);
    EXPECT_EQ(b[3], 3);
    EXPECT_EQ(b[4], 0);
    int k = 0;
    for (int i : {1, 2, 4}) {
        // The record is read after the save, when the list has lost the bit, so equal bytes prove
        // that the file has lost it too. Scenes 1, 2 and 4 are expected at bytes 158, 241 and 324.
        model::SceneRecord want = e.L().scenes[i];
        EXPECT_EQ(0, std::memcmp(b.data() + 158 + 83 * k++, &want, 83)) << i;
        EXPECT_FALSE(flags_of(i) & model::flag_in_block) << i;
    }
    EXPECT_EQ(flags_of(1), flags1);
    EXPECT_STREQ(e.Z().doc.current_file, "C:\\LOGS\\MAIN.LOG");
    EXPECT_FALSE(e.Z().modified());
    EXPECT_EQ(e.row(24), status);

    // Nothing is left in the block: a second save would only write an empty file.
    e.keys({});
    ASSERT_EQ(e.run([&] { zemra::block_save(e.Z(), e.L().count(), model::flag_in_block); }), Ran::keys_ran_out);
    EXPECT_EQ(e.message(), "Can't SAVE an empty file!...");
}

TEST(BlockSave, AFailedWriteKeepsTheBlockAndTheOldFile) {
    LogEnv e;
    const Bytes old = image(2).bytes();
    e.put("PART.LOG", old);
    e.fill(4);
    e.L().scenes[3].scene_flags |= model::flag_in_block;
    // Write 1 is the header and write 2 the reel, so the third is the block's one scene. The block
    // may be dissolved only after the file is written; otherwise this failure would lose the
    // user's choice of scenes.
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
    std::strcpy(e.Z().doc.current_file, "C:\\LOGS\\REEL1.LOG");
    e.fill(3);
    // The list holds 3 scenes but isn't marked modified, so no file is written and the notice is
    // empty.
    const zemra::RecoverySave none = zemra::log_recovery_save(e.Z());
    EXPECT_EQ(none.outcome, zemra::RecoverySave::Outcome::nothing_unsaved) << "nothing unsaved";
    EXPECT_EQ(zemra::log_recovery_notice(none), "");
    e.Z().set_modified();
    const auto screen_before = e.host.display.cells();
    const zemra::RecoverySave saved = zemra::log_recovery_save(e.Z());
    ASSERT_EQ(saved.outcome, zemra::RecoverySave::Outcome::written);
    const std::string where = saved.path;
    // The number goes up until a free name is found: $01 is the user's, so this file becomes $02.
    EXPECT_EQ(where, e.host_path("LOGS/REEL1.$02"));
    EXPECT_EQ(e.get("LOGS/REEL1.$02"), saved_image(e));
    EXPECT_EQ(e.get("LOGS/REEL1.$01"), mine);
    EXPECT_TRUE(e.Z().modified()) << "the list itself is still unsaved";
    EXPECT_STREQ(e.Z().doc.current_file, "C:\\LOGS\\REEL1.LOG");
    EXPECT_EQ(e.host.display.cells(), screen_before) << "shows nothing";
    EXPECT_EQ(zemra::log_recovery_notice(saved), "zemra: the unsaved list was written to " + where + "\n");

    // The current file's directory is gone: the start-up directory takes it.
    std::strcpy(e.Z().doc.current_file, "C:\\GONE\\NOFILE.LOG");
    EXPECT_EQ(zemra::log_recovery_save(e.Z()).path, e.host_path("NOFILE.$01"));
}

// The host's own write of the recovery file, as the program arms it.
struct HostWrite {
    host::EmergencyOutcome outcome;
    std::string line;
};
HostWrite host_write() {
    // The buffer is static and used again by each call, so the text is copied into a string before
    // returning, by its length and not up to a terminator.
    static char line[16384];
    std::size_t len = 0;
    const host::EmergencyOutcome o = host::emergency_write(line, sizeof line, len);
    return {o, std::string(line, len)};
}

// The bytes of a recovery file of the held list: as a save writes them, no scene in a block.
Bytes recovery_image(LogEnv& e) {
    Bytes b = saved_image(e);
    for (int i = 0; i < e.L().count(); ++i) {
        // The flags byte of scene i within the file: past the 158 bytes of header and reel, then i
        // records of 83 bytes, then the field's offset in the record.
        const auto at = static_cast<size_t>(158 + 83 * i + offsetof(model::SceneRecord, scene_flags));
        b[at] &= static_cast<uint8_t>(~model::flag_in_block);
    }
    return b;
}

TEST(Recovery, TheHostWritesTheFileTheProgramWouldWithNoSceneInABlock) {
    // While a block is being chosen, scenes carry the block bit; a recovery file keeps none. The
    // host's write from what the program armed names and fills the file as the program's own.
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*prepare)(LogEnv&);
        const char* file;
    };
    const Case cases[] = {
        {"beside the current file, past a user's file and one in small letters",
         [](LogEnv& e) {
             e.dir("LOGS");
             e.put("LOGS/REEL1.$01", image(1).bytes());
             // The name in small letters counts as taken, as DOS names don't differ by case, so
             // the next free number is 3.
             e.put("LOGS/reel1.$02", image(1).bytes());
             std::strcpy(e.Z().doc.current_file, "C:\\LOGS\\REEL1.LOG");
         },
         "LOGS/REEL1.$03"},
        {"a list without a file", [](LogEnv& e) { std::strcpy(e.Z().doc.current_file, "C:\\NOFILE.LOG"); },
         "NOFILE.$01"},
        {"the current directory gone", [](LogEnv& e) { std::strcpy(e.Z().doc.current_file, "C:\\GONE\\TAKE.LOG"); },
         "TAKE.$01"},
        {"every number taken beside the current file",
         [](LogEnv& e) {
             e.dir("LOGS");
             // With numbers 1 to 99 all used there is no name left in LOGS, and the file goes to
             // the start-up directory under $01.
             for (int n = 1; n <= 99; ++n) e.put("LOGS/" + host::emergency_name("REEL1", ".$", n), {});
             std::strcpy(e.Z().doc.current_file, "C:\\LOGS\\REEL1.LOG");
         },
         "REEL1.$01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both environments are set up by the same steps, so any difference in name or bytes comes
        // from the writer. One environment would not do: the first file would take the number the
        // second is expected to use.
        auto prepare = [&c](LogEnv& e) {
            c.prepare(e);
            e.hold(image(4));
            e.L().scenes[1].scene_flags |= model::flag_in_block;
            e.L().scenes[2].scene_flags |= model::flag_in_block;
            e.Z().set_modified();
        };
        LogEnv own;
        prepare(own);
        const zemra::RecoverySave r = zemra::log_recovery_save(own.Z());
        ASSERT_EQ(r.outcome, zemra::RecoverySave::Outcome::written);
        EXPECT_EQ(r.path, own.host_path(c.file));
        EXPECT_EQ(own.get(c.file), recovery_image(own));
        EXPECT_TRUE(own.L().scenes[1].scene_flags & model::flag_in_block) << "the list keeps its block";

        LogEnv by_host;
        prepare(by_host);
        zemra::RecoveryKeeper keeper(by_host.Z());
        // refresh() hands the host what it will need; host_write() is then called without the
        // list, and works only from what was armed.
        keeper.refresh();
        const HostWrite w = host_write();
        EXPECT_EQ(w.outcome, host::EmergencyOutcome::written);
        EXPECT_EQ(w.line, "zemra: the unsaved list was written to " + by_host.host_path(c.file) + "\n");
        EXPECT_EQ(by_host.get(c.file), recovery_image(by_host));
    }
}

TEST(Recovery, TheHostsFileFollowsTheListAndIsDisarmedWithNothingUnsaved) {
    LogEnv e;
    std::strcpy(e.Z().doc.current_file, "C:\\REEL1.LOG");
    zemra::RecoveryKeeper keeper(e.Z());
    e.fill(2);
    keeper.refresh();
    EXPECT_FALSE(host::emergency_armed()) << "nothing unsaved";
    EXPECT_EQ(host_write().outcome, host::EmergencyOutcome::nothing_armed);
    e.Z().set_modified();
    keeper.refresh();
    e.fill(1);  // after the last wait for a key: not in the host's file
    EXPECT_EQ(host_write().outcome, host::EmergencyOutcome::written);
    // 158 + 2 * 83 = 324 bytes: the scene added after refresh() is missing. The next file, written
    // after another refresh(), has 3 scenes and 407 bytes, and takes $02 because $01 now exists.
    EXPECT_EQ(e.get("REEL1.$01").size(), 158u + 2 * 83u);
    keeper.refresh();
    EXPECT_EQ(host_write().outcome, host::EmergencyOutcome::written);
    EXPECT_EQ(e.get("REEL1.$02").size(), 158u + 3 * 83u);
    // Clearing the flag stands in for a save; the next refresh() must then withdraw what was
    // armed, or a later emergency would write a list that is not unsaved.
    e.Z().doc.flags.clear(model::ListFlag::modified);
    keeper.refresh();
    EXPECT_FALSE(host::emergency_armed()) << "saved since";
}

TEST(Recovery, AFileThatCanNotBeWrittenLeavesNothingAndIsSaidWithWhereAndWhy) {
    LogEnv e;
    e.dir("LOGS");
    std::strcpy(e.Z().doc.current_file, "C:\\LOGS\\REEL1.LOG");
    e.fill(2);
    e.Z().set_modified();
    // Beside the current file the disk is full; in the start-up directory the data never
    // reaches the disk.
    e.host.dos.test_fail_nth(host::DosFaultOp::write, 1, ENOSPC);
    // The first attempt fails at its first write and never gets to a flush, so the first fsync
    // belongs to the second attempt. Each directory thus fails for its own reason, and the notice
    // must pair each path with the right one.
    e.host.dos.test_fail_nth(host::DosFaultOp::fsync, 1, EDQUOT);
    const zemra::RecoverySave r = zemra::log_recovery_save(e.Z());
    EXPECT_EQ(r.outcome, zemra::RecoverySave::Outcome::lost);
    EXPECT_EQ(zemra::log_recovery_notice(r),
              "zemra: the unsaved list is lost: it could not be written to " + e.host_path("LOGS/REEL1.$01") + " (" +
                  std::strerror(ENOSPC) + ") or to " + e.host_path("REEL1.$01") + " (" + std::strerror(EDQUOT) + ")\n");
    EXPECT_TRUE(e.names("LOGS").empty());
    EXPECT_EQ(e.names(), std::vector<std::string>{"LOGS"}) << "no partial or temporary file";
}

TEST(Recovery, OnAFullDiskBothWritesLoseTheListAlikeAndLeaveNothing) {
    LogEnv e;
    zmtest::TinyDisk disk(e.host_path("FULL"), "size=16k");
    // Where the small disk can't be set up the test is skipped, with the reason given, and doesn't
    // fail.
    if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
    std::strcpy(e.Z().doc.current_file, "C:\\FULL\\REEL1.LOG");
    // The start-up directory is the same full one, so there is no second place to try and the
    // notice names a single path.
    e.Z().startup_directory = "C:\\FULL\\";
    // 500 scenes take 41658 bytes, well over the 16k disk, so the write fails partway and not at
    // its start.
    e.hold(image(500));
    e.Z().set_modified();
    const std::string want = "zemra: the unsaved list is lost: it could not be written to " +
                             e.host_path("FULL/REEL1.$01") + " (" + std::strerror(ENOSPC) + ")\n";
    EXPECT_EQ(zemra::log_recovery_notice(zemra::log_recovery_save(e.Z())), want);
    // The failed write must give its space and its name back; the host's write then starts from
    // the same empty disk and has to end in the same line.
    EXPECT_TRUE(e.names("FULL").empty());
    zemra::RecoveryKeeper keeper(e.Z());
    keeper.refresh();
    const HostWrite w = host_write();
    EXPECT_EQ(w.outcome, host::EmergencyOutcome::lost);
    EXPECT_EQ(w.line, want);
    EXPECT_TRUE(e.names("FULL").empty());
}

}  // namespace
