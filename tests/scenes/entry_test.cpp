/*
 * Drives the time-code field and the entering, editing, trimming, record-mode and hour commands
 * with scripted keys, then compares stored scenes, preferences and screen cells with expected
 * values. Keys are queued before the call that reads them, or handed to the editor as one script.
 * A script that runs out stops the call where it stands, so a test can look at a half-finished
 * entry or an open message; a script that ends the call shows what was stored. Tests that need
 * both views build a second environment, since list, preferences and display belong to the
 * environment. Digits are typed frames first: 10200501 means 01:05:20:10.
 */
#include <gtest/gtest.h>

#include <optional>

#include "scenes/entry.h"
#include "screen/dialogs.h"
#include "support/scene_env.h"

using namespace scntest;
using model::timecode_text;

namespace {

// The trim direction shares one value with the choice of entry fields. The modes below carry it
// too, because the F6 test compares whole mode values, not just the field choice.
constexpr model::EntryMode trim_add{model::EntryFlag::trim_add};
constexpr model::EntryMode in_out = model::entry_in_out | trim_add;
constexpr model::EntryMode in_duration = model::entry_in_duration | trim_add;
constexpr model::EntryMode duration_out = model::entry_duration_out | trim_add;

// The text cursor, 1-based.
std::pair<int, int> cursor(SceneEnv& env) {
    // The display counts from 0 while at(), attr() and row() count from 1; with the shift, a
    // cursor of (14, 3) is the cell that attr(14, 3) reads.
    return {env.host.display.cursor_col() + 1, env.host.display.cursor_row() + 1};
}

// Compares the points as text, so a failure prints readable time codes. The duration is checked by
// itself because the record stores it next to the points, and a change to one point must update it
// too.
void expect_scene(const SceneRecord& r, const Timecode& in, const Timecode& out, const Timecode& dur) {
    EXPECT_EQ(timecode_text(r.in_point), timecode_text(in));
    EXPECT_EQ(timecode_text(r.out_point), timecode_text(out));
    EXPECT_EQ(timecode_text(r.duration), timecode_text(dur));
}

// --- the time-code field editor ---

struct EditCase {
    const char* name;
    Timecode start;
    // Becomes the preference flags handed to the editor for this one call, whereas sound_off is
    // set in the environment's own preferences.
    uint16_t g;
    bool sound_off;
    std::vector<int> keys;
    zemra::TimecodeEnd result;
    // The value left in the edited variable when the editor ends, checked after Esc and F2 as well
    // as after an accepted entry.
    Timecode want;
    int beeps;
};

class TimecodeEdit : public ::testing::TestWithParam<EditCase> {};

// Runs the field editor alone, at column 5 of row 2, without the scene editor around it. The
// variable t is both the starting value and the place where the result is left.
TEST_P(TimecodeEdit, EditsPartByPartFromTheFrames) {
    const auto& c = GetParam();
    SceneEnv env;
    if (c.sound_off) env.Z().prefs.flags.set(model::Preference::sound_off);
    screen::text_put(env.Z().scr, timecode_text(c.start).c_str(), 5, 2, env.Z().scr.colours.normal);
    Timecode t = c.start;
    zemra::TimecodeEnd r{};
    env.keys(c.keys);
    // An assertion that stops the case: if the editor still waits for keys, r and t are not final
    // and the checks below would mislead.
    ASSERT_EQ(run_keys([&] { r = zemra::timecode_edit(env.Z(), t, model::Preferences::from_word(c.g), 5, 2); }),
              Ran::returned)
        << "keys ran out";
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(timecode_text(t), timecode_text(c.want));
    // The count is compared before the tones themselves, since the loop below also passes when no
    // tone was sounded at all.
    EXPECT_EQ(static_cast<int>(env.host.tones.size()), c.beeps);
    for (const auto& tone : env.host.tones) EXPECT_EQ(tone, (host::Tone{1100, 300}));
    // The eleven cells of the text, columns 5 to 15, must be back in the normal colour, so no
    // highlight of a part may remain after the editor ends.
    for (int x = 5; x < 16; ++x) EXPECT_EQ(env.attr(x, 2), env.Z().scr.colours.normal) << "column " << x;
}

constexpr auto auto_hour = static_cast<uint16_t>(model::Preference::auto_hour);
constexpr auto accepted = zemra::TimecodeEnd::accepted;

// Two digits complete a part and move on to the next, and completing the last part ends the entry
// without ENTER. With auto_hour the last part is the minutes, so 010203 ends as 07:03:02:01. A
// part out of range beeps and is typed again: in 056059 the frames take 05, 60 is refused for the
// seconds and 59 replaces it. ENTER on a refused 30 beeps a second time. A part with one digit
// typed is dropped when F2 ends the field, which leaves 01:02:03:04 untouched.
INSTANTIATE_TEST_SUITE_P(
    Keys, TimecodeEdit,
    ::testing::Values(
        EditCase{"HoursCompleteTheEntry", tc(0, 0, 0, 0), 0, false, ks({"01020304"}), accepted, tc(4, 3, 2, 1), 0},
        EditCase{"AutoHourEndsOnMinutes", tc(7, 0, 0, 0), auto_hour, false, ks({"010203"}), accepted, tc(7, 3, 2, 1),
                 0},
        EditCase{"Frames30BeepsAnd29IsTaken", tc(0, 0, 0, 0), 0, false, ks({"3029", 13}), accepted, tc(0, 0, 0, 29), 1},
        EditCase{"EnterIsNotTakenWhileRejected", tc(0, 0, 0, 0), 0, false, ks({"30", 13, "29", 13}), accepted,
                 tc(0, 0, 0, 29), 2},
        EditCase{"Seconds60Rejected", tc(0, 0, 0, 0), 0, false, ks({"056059", 13}), accepted, tc(0, 0, 59, 5), 1},
        EditCase{"Minutes75RejectedWithAutoHour", tc(7, 0, 0, 0), auto_hour, false, ks({"00007512"}), accepted,
                 tc(7, 12, 0, 0), 1},
        EditCase{"NoBeepWhenSoundIsOff", tc(0, 0, 0, 0), 0, true, ks({"3029", 13}), accepted, tc(0, 0, 0, 29), 0},
        EditCase{"LeftAndRightMoveBetweenParts", tc(1, 2, 3, 4), 0, false, ks({key::right, key::left, "15", 13}),
                 accepted, tc(1, 2, 15, 4), 0},
        EditCase{"RightLeavesTheHoursForTheMinutes", tc(0, 0, 0, 0), 0, false, ks({"010203", key::right, "4506"}),
                 accepted, tc(6, 45, 2, 1), 0},
        EditCase{"MinusAdjustsThePart", tc(0, 0, 0, 5), 0, false, ks({"-", 13}), accepted, tc(0, 0, 0, 4), 0},
        EditCase{"EscKeepsTheCompletedParts", tc(1, 2, 3, 4), 0, false, ks({"09", key::esc}),
                 zemra::TimecodeEnd::escape, tc(1, 2, 3, 9), 0},
        // ALT ] is the extended key of scan code 27: the part stays, as for any other such key.
        EditCase{"AltRightBracketIsNoEsc", tc(1, 2, 3, 4), 0, false, ks({key::ext(27), "15", 13}), accepted,
                 tc(1, 2, 3, 15), 0},
        EditCase{"F2EndsAtOnce", tc(1, 2, 3, 4), 0, false, ks({"1", key::f2}), zemra::TimecodeEnd::tag, tc(1, 2, 3, 4),
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- appending in the three entry modes ---

struct AppendEnv : SceneEnv {
    // Replaces the whole mode value, trim direction included, so the test does not depend on the
    // mode the environment starts with.
    explicit AppendEnv(model::EntryMode mode) { Z().prefs.entry_mode = mode; }
    // A on the editor, then the given keys.
    std::optional<zemra::MenuExit> append(const std::vector<int>& k) {
        // After a scene is stored the editor opens the entry of the next one. Scripts that are to
        // finish therefore end with two Escs, one to leave that next entry and one to leave the
        // editor; otherwise the result stays empty.
        std::vector<int> all{'A'};
        all.insert(all.end(), k.begin(), k.end());
        return editor(all);
    }
};

// The eighth digit completes the in point without ENTER. The out field starts at column 5 of row
// 3, so its frames are at column 14, where both the cursor and the selection colour must be.
TEST(Append, InOutTypingGivesTheInPointAndOpensTheOutPointOnItsFrames) {
    AppendEnv env(in_out);
    env.show();
    env.append(ks({"10200501"}));
    EXPECT_EQ(env.Z().view.entry_record.in_point, tc(1, 5, 20, 10));
    EXPECT_EQ(env.at(5, 2, 11), "01:05:20:10") << env.screen();
    EXPECT_EQ(cursor(env), std::make_pair(14, 3));
    EXPECT_EQ(env.attr(14, 3), env.Z().scr.colours.selection);
    EXPECT_EQ(env.at(1, 25, 11), " TIME CODE:");
}

// Follows one scene from the keys to the list. From 01:05:20:10 to 01:06:00:00 is 39 seconds and
// 20 frames at 30 frames a second. A scene takes two rows, the first with number, in point and
// description, the second with out point, duration and tracks, so scene 1 fills rows 2 and 3.
TEST(Append, AScenesTypedAndStored) {
    AppendEnv env(in_out);
    env.show();
    EXPECT_EQ(env.append(ks({"10200501", "00000601", "Pan left", 13, key::esc, key::esc})), zemra::MenuExit::back);
    ASSERT_EQ(env.L().count(), 1);
    const SceneRecord& s = env.L().scenes[0];
    expect_scene(s, tc(1, 5, 20, 10), tc(1, 6, 0, 0), tc(0, 0, 39, 20));
    EXPECT_STREQ(s.description, "Pan left");
    EXPECT_EQ(s.scene_flags, model::default_record_mode);
    EXPECT_TRUE(env.Z().modified());
    EXPECT_EQ(env.row(2), pad80("  1 01:05:20:10   Pan left"));
    EXPECT_EQ(env.row(3), pad80("    01:06:00:00   -00:00:39:20-    V A1 A2            "));
    EXPECT_EQ(env.at(1, 24, 6), "    1 ");
    EXPECT_EQ(env.at(59, 24, 2), "* ");
}

// The status row has to be brought up to date when the scene is stored. The script stops inside
// the next entry, so an update made only on leaving the editor would not be seen here.
TEST(Append, CountAndChangeMarkShowWhileTheNextSceneIsTyped) {
    AppendEnv env(in_out);
    env.show();
    env.append(ks({"10200501", "00000601", "Pan left", 13}));  // the keys run out in the next scene
    EXPECT_EQ(env.at(1, 24, 6), "    1 ") << env.screen();
    EXPECT_EQ(env.at(59, 24, 2), "* ");
}

// Looks at three stages in separate environments: the entry just opened, the in point typed, and a
// scene stored. The hour comes from timecode_hour, so six digits fill a point: 001020 gives
// 03:20:10:00 and moves on to the out point.
TEST(Append, AutoHourShowsTheHourAndNeverEditsIt) {
    AppendEnv env(in_out);
    env.Z().prefs.flags.set(model::Preference::auto_hour);
    env.Z().prefs.timecode_hour = 3;
    env.show();
    env.append({});
    EXPECT_EQ(env.row(2), pad80("    03:00:00:00")) << env.screen();
    EXPECT_EQ(env.row(3), pad80("    03:00:00:00   -00:00:00:00-    V A1 A2"));

    AppendEnv env2(in_out);
    env2.Z().prefs.flags.set(model::Preference::auto_hour);
    env2.Z().prefs.timecode_hour = 3;
    env2.show();
    env2.append(ks({"001020"}));
    EXPECT_EQ(env2.Z().view.entry_record.in_point, tc(3, 20, 10, 0));
    EXPECT_EQ(cursor(env2), std::make_pair(14, 3));

    AppendEnv env3(in_out);
    env3.Z().prefs.flags.set(model::Preference::auto_hour);
    env3.Z().prefs.timecode_hour = 3;
    env3.append(ks({"001020", "001520", 13, key::esc, key::esc}));
    ASSERT_EQ(env3.L().count(), 1);
    expect_scene(env3.L().scenes[0], tc(3, 20, 10, 0), tc(3, 20, 15, 0), tc(0, 0, 5, 0));
}

// The second scene starts at row 4, where its in point must already show the out point of the
// scene before it.
TEST(Append, AutoTagOpensBothPointsOnThePreviousOutPoint) {
    AppendEnv env(in_out);
    env.Z().prefs.flags.set(model::Preference::auto_tag);
    env.add(tc(0, 9, 0, 0), tc(0, 10, 0, 15));
    env.show();
    env.append({});
    EXPECT_EQ(env.at(5, 4, 11), "00:10:00:15") << env.screen();

    // Three ENTERs take the in point, the out point and an empty description unchanged. Both
    // points are then 00:10:00:15, which also shows that a scene of zero length is accepted.
    AppendEnv env2(in_out);
    env2.Z().prefs.flags.set(model::Preference::auto_tag);
    env2.add(tc(0, 9, 0, 0), tc(0, 10, 0, 15));
    env2.show();
    EXPECT_EQ(env2.append(ks({13, 13, 13, key::esc, key::esc})), zemra::MenuExit::back);
    ASSERT_EQ(env2.L().count(), 2);
    expect_scene(env2.L().scenes[1], tc(0, 10, 0, 15), tc(0, 10, 0, 15), tc(0, 0, 0, 0));
}

struct TagCase {
    const char* name;
    model::EntryMode mode;
    std::vector<int> keys;  // after A, up to the description
    // The stored record expected for the new scene, including the value that the mode computes and
    // the script does not type.
    Timecode in, out, dur;
};

class TagKey : public ::testing::TestWithParam<TagCase> {};

// The list holds one scene that ends at 00:10:00:15.
TEST_P(TagKey, F2CopiesTheTag) {
    const auto& c = GetParam();
    AppendEnv env(c.mode);
    env.add(tc(0, 9, 0, 0), tc(0, 10, 0, 15));
    env.show();
    std::vector<int> k = c.keys;
    // ENTER takes the empty description and stores the scene, then one Esc leaves the next entry
    // and another leaves the editor.
    for (int x : {13, key::esc, key::esc}) k.push_back(x);
    EXPECT_EQ(env.append(k), zemra::MenuExit::back) << env.screen();
    ASSERT_EQ(env.L().count(), 2);
    expect_scene(env.L().scenes[1], c.in, c.out, c.dur);
}

// F2 fills a field but leaves it open, so ENTER has to follow, while eight digits close a field by
// themselves. What F2 copies depends on the field: the in point takes 00:10:00:15 from the
// previous scene, but the out point of an in-out entry takes the in point just entered. In
// duration-out mode the out point takes the previous out, and a duration of 5 seconds puts the in
// point at 00:09:55:15. On a duration F2 is ignored, and the digits typed next count as usual.
INSTANTIATE_TEST_SUITE_P(
    Modes, TagKey,
    ::testing::Values(TagCase{"InOutInPointTakesThePreviousOut", in_out, ks({key::f2, 13, "00003000"}),
                              tc(0, 10, 0, 15), tc(0, 30, 0, 0), tc(0, 19, 59, 15)},
                      TagCase{"InOutOutPointTakesTheInJustTyped", in_out, ks({"00002000", key::f2, 13}),
                              tc(0, 20, 0, 0), tc(0, 20, 0, 0), tc(0, 0, 0, 0)},
                      TagCase{"InDurationF2DoesNothingOnTheDuration", in_duration,
                              ks({key::f2, 13, key::f2, "00200000"}), tc(0, 10, 0, 15), tc(0, 10, 20, 15),
                              tc(0, 0, 20, 0)},
                      TagCase{"DurationOutOutPointTakesThePreviousOut", duration_out, ks({"00050000", key::f2, 13}),
                              tc(0, 9, 55, 15), tc(0, 10, 0, 15), tc(0, 0, 5, 0)},
                      TagCase{"F2AfterTypingReplacesTheTypedValue", in_out, ks({"12", key::f2, 13, key::f2, 13}),
                              tc(0, 10, 0, 15), tc(0, 10, 0, 15), tc(0, 0, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// With no scene before it there is no previous out point to copy, so F2 falls back on the new
// scene's own in point, which the automatic hour has set to 02:00:00:00.
TEST(Append, F2OnTheFirstSceneCopiesItsOwnInPoint) {
    AppendEnv env(duration_out);
    env.Z().prefs.flags.set(model::Preference::auto_hour);
    env.Z().prefs.timecode_hour = 2;
    // duration 00:00:05:00 (no hour part with automatic hour), then 11 typed over the out frames
    // and replaced by the tag
    EXPECT_EQ(env.append(ks({"000500", "11", key::f2, 13, 13, key::esc, key::esc})), zemra::MenuExit::back)
        << env.screen();
    ASSERT_EQ(env.L().count(), 1);
    // The automatic hour holds for what is typed, not for what is computed: 02:00:00:00 less 5
    // seconds gives an in point in hour 1.
    expect_scene(env.L().scenes[0], tc(1, 59, 55, 0), tc(2, 0, 0, 0), tc(0, 0, 5, 0));
}

// The duration field starts at column 20, which puts its frames at column 29. In the second run
// 00:59:50:00 plus 20 seconds must carry through both minutes and hours to reach 01:00:10:00.
TEST(Append, InDurationComputesTheOutPoint) {
    AppendEnv env(in_duration);
    env.append(ks({"00505900"}));
    EXPECT_EQ(cursor(env), std::make_pair(29, 3));  // the duration field opens on its frames
    EXPECT_EQ(env.at(1, 25, 10), " DURATION:");

    AppendEnv env2(in_duration);
    EXPECT_EQ(env2.append(ks({"00505900", "00200000", 13, key::esc, key::esc})), zemra::MenuExit::back);
    ASSERT_EQ(env2.L().count(), 1);
    expect_scene(env2.L().scenes[0], tc(0, 59, 50, 0), tc(1, 0, 10, 0), tc(0, 0, 20, 0));
}

struct RetryCase {
    const char* name;
    model::EntryMode mode;
    std::vector<int> first;  // after A: the entry that is refused
    // Compared with the beginning of the message only, so the text that follows it is left open.
    const char* message;
    std::vector<int> retry;  // after the message's key, up to the description
    Timecode in, out, dur;
};

class InvalidEntry : public ::testing::TestWithParam<RetryCase> {};

// Runs the refused entry twice. The first script ends on the message, so its text can be read and
// the list seen to be still empty; the second answers the message and corrects the entry until it
// is stored.
TEST_P(InvalidEntry, ShowsTheMessageAndOffersTheEntryAgain) {
    const auto& c = GetParam();
    AppendEnv shown(c.mode);
    shown.append(c.first);
    EXPECT_EQ(shown.message().substr(0, std::strlen(c.message)), c.message) << shown.screen();
    EXPECT_EQ(shown.L().count(), 0);

    AppendEnv env(c.mode);
    std::vector<int> k = c.first;
    // This key answers the message. Without it the message would take the first key of the retry
    // and the correction would be one key short.
    k.push_back(' ');
    k.insert(k.end(), c.retry.begin(), c.retry.end());
    for (int x : {13, key::esc, key::esc}) k.push_back(x);
    EXPECT_EQ(env.append(k), zemra::MenuExit::back) << env.screen();
    ASSERT_EQ(env.L().count(), 1);
    expect_scene(env.L().scenes[0], c.in, c.out, c.dur);
}

// In the first case 01:00:10:10 lies before 01:00:10:20, and the retry keeps the in point and
// changes the out frames to 25, leaving 5 frames. In the second, an out point at 5 seconds less a
// duration of 6 would fall below zero, so the duration becomes 4 and the in point 1 second. In the
// third, 99 hours plus 1 is too far, but 99 hours and 30 minutes still fits. ENTER in a retry
// keeps the value typed before, as the entry comes back filled in.
INSTANTIATE_TEST_SUITE_P(
    Modes, InvalidEntry,
    ::testing::Values(
        // IN-OUT, out point before the in point: the typed points come back, the out frames are corrected.
        RetryCase{"OutBeforeIn", in_out, ks({"20100001", "10100001"}), "Invalid Duration", ks({13, "25", 13}),
                  tc(1, 0, 10, 20), tc(1, 0, 10, 25), tc(0, 0, 0, 5)},
        // DURATION-OUT, duration longer than the out point allows.
        RetryCase{"DurationLongerThanOut", duration_out, ks({"00060000", "00050000"}), "Invalid IN Point",
                  ks({"0004", 13, 13}), tc(0, 0, 1, 0), tc(0, 0, 5, 0), tc(0, 0, 4, 0)},
        // IN-DURATION whose out point would pass 99 hours.
        RetryCase{"OutPointPast99Hours", in_duration, ks({"00000099", "00000001"}), "Invalid Duration",
                  ks({13, "00003000"}), tc(99, 0, 0, 0), tc(99, 30, 0, 0), tc(0, 30, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// Both points are complete here, yet nothing may reach the list, the change mark or the count
// until ENTER takes the description.
TEST(Append, EscOnTheDescriptionAddsNothing) {
    AppendEnv env(in_out);
    env.show();
    EXPECT_EQ(env.append(ks({"10200501", "00000601", "Pan", key::esc, key::esc})), zemra::MenuExit::back);
    EXPECT_EQ(env.L().count(), 0);
    EXPECT_FALSE(env.Z().modified());
    EXPECT_TRUE(env.shows_from(0));
    EXPECT_EQ(env.at(1, 24, 6), "    0 ");
}

// The in point is already complete and the out point half typed when Esc comes; both are dropped,
// and the two scenes already in the list stay as they were.
TEST(Append, EscInAPointAddsNothing) {
    AppendEnv env(in_out);
    env.fill(2);
    env.show();
    EXPECT_EQ(env.append(ks({"10200501", "0000", key::esc, key::esc})), zemra::MenuExit::back);
    EXPECT_EQ(env.L().count(), 2);
    EXPECT_FALSE(env.Z().modified());
    EXPECT_EQ(env.L().cursor_row(), 2);
    EXPECT_TRUE(env.shows_from(0));
}

// --- edit ---

struct EditEnv : SceneEnv {
    // Automatic tag is switched on so that a scene's own in point can be told from the tag: for
    // the second scene the tag would be 00:02:00:00 instead of 00:05:00:00. Building the list must
    // leave modified() false, since the Esc test relies on it.
    EditEnv() {
        Z().prefs.flags.set(model::Preference::auto_tag);
        add(tc(0, 1, 0, 0), tc(0, 2, 0, 0), "first");
        add(tc(0, 5, 0, 0), tc(0, 6, 0, 0), "second");
        // The row counts from 1, so this stands on scenes[1]; the test of the first scene passes
        // 1.
        L().place(L().top(), 2);
        show();
    }
};

// Three ENTERs take the in point, the out point and the description as offered. One Esc is enough
// afterwards, because an edit does not go on to another scene as appending does.
TEST(Edit, StartsFromTheScenesOwnValuesNotTheTag) {
    EditEnv env;
    EXPECT_EQ(env.editor(ks({"e", 13, 13, 13, key::esc})), zemra::MenuExit::back);
    expect_scene(env.L().scenes[1], tc(0, 5, 0, 0), tc(0, 6, 0, 0), tc(0, 1, 0, 0));
    EXPECT_STREQ(env.L().scenes[1].description, "second");
    EXPECT_TRUE(env.Z().modified());  // also when nothing changed
}

// Only the in point changes, so the duration must be worked out again: 00:06:00:00 less
// 00:02:00:00 is 4 minutes.
TEST(Edit, F2StillCopiesThePreviousOutPoint) {
    EditEnv env;
    EXPECT_EQ(env.editor(ks({"E", key::f2, 13, 13, 13, key::esc})), zemra::MenuExit::back);
    expect_scene(env.L().scenes[1], tc(0, 2, 0, 0), tc(0, 6, 0, 0), tc(0, 4, 0, 0));
    EXPECT_EQ(env.at(5, 4, 11), "00:02:00:00");
}

// The first typed letter replaces the selected text, so New does not end up attached to the old
// description. Typing 05 for the frames also shortens the scene by 5 frames, to 59 seconds and 25
// frames.
TEST(Edit, TheDescriptionIsOfferedSelected) {
    EditEnv env;
    EXPECT_EQ(env.editor(ks({"E", "05", 13, 13, "New", 13, key::esc})), zemra::MenuExit::back);
    expect_scene(env.L().scenes[1], tc(0, 5, 0, 5), tc(0, 6, 0, 0), tc(0, 0, 59, 25));
    EXPECT_STREQ(env.L().scenes[1].description, "New");
    EXPECT_EQ(env.row(4), pad80("  2 00:05:00:05   New"));
}

// A description a file filled to its 58th byte is offered whole and kept when ENTER takes it; the
// field, full, takes no more; a letter removed is gone for good and the text ends within the field.
TEST(Edit, ADescriptionFillingItsFieldIsOfferedAndKeptWhole) {
    EditEnv env;
    // 55 letters and END make 58 bytes. The copy brings no terminating zero with it, so the checks
    // below read exactly 58 bytes instead of treating the description as a C string.
    const std::string full = std::string(55, 'w') + "END";
    std::memcpy(env.L().scenes[1].description, full.data(), full.size());
    env.show();
    EXPECT_EQ(env.editor(ks({"E", 13, 13, key::end, "x", 13, key::esc})), zemra::MenuExit::back);
    EXPECT_EQ(std::string(env.L().scenes[1].description, 58), full);
    EXPECT_EQ(env.row(4), pad80("  2 00:05:00:00   " + full));
    EXPECT_EQ(env.tones_of(500), 1) << "the full field beeps";
    EXPECT_EQ(env.editor(ks({"E", 13, 13, key::end, key::backspace, 13, key::esc})), zemra::MenuExit::back);
    // With the last letter removed, 57 bytes of text remain and the 58th must be zero; a D left
    // there would bring the letter back.
    EXPECT_EQ(std::string(env.L().scenes[1].description, 58), full.substr(0, 57) + '\0');
}

// The in point has been accepted as 00:05:10:05 and the out field is open when Esc comes. An
// accepted field must therefore not reach the stored scene before the whole edit is taken, and
// both rows have to be drawn again from the old values.
TEST(Edit, EscLeavesTheSceneAndRedrawsIt) {
    EditEnv env;
    EXPECT_EQ(env.editor(ks({"E", "0510", 13, "x", key::esc, key::esc})), zemra::MenuExit::back);
    expect_scene(env.L().scenes[1], tc(0, 5, 0, 0), tc(0, 6, 0, 0), tc(0, 1, 0, 0));
    EXPECT_STREQ(env.L().scenes[1].description, "second");
    EXPECT_FALSE(env.Z().modified());
    EXPECT_EQ(env.row(4), pad80("  2 00:05:00:00   second"));
    EXPECT_EQ(env.row(5), pad80("    00:06:00:00   -00:01:00:00-    V A1 A2"));
}

// There is no scene before this one, so F2 restores the scene's own in point and discards the 10
// typed over its frames.
TEST(Edit, F2OnTheFirstSceneCopiesItsOwnInPoint) {
    EditEnv env;
    env.L().place(env.L().top(), 1);
    EXPECT_EQ(env.editor(ks({"E", "10", key::f2, 13, 13, 13, key::esc})), zemra::MenuExit::back);
    expect_scene(env.L().scenes[0], tc(0, 1, 0, 0), tc(0, 2, 0, 0), tc(0, 1, 0, 0));
}

// --- trim ---

struct TrimCase {
    const char* name;
    Timecode in, out;
    bool plus;
    // The key that chooses the in or the out point; the table uses both capital and small letters,
    // as either is accepted.
    char point;
    std::vector<int> amount;
    // Whether the trim is carried out. When it is false the two wanted points below are not read
    // and may stay empty.
    bool ok;
    Timecode want_in, want_out;
};

class Trim : public ::testing::TestWithParam<TrimCase> {};

// Frames and seconds are typed and ENTER takes the rest as zero. The hour below needs all eight
// digits, which end the field by themselves, so it has no ENTER.
const std::vector<int> one_second = ks({"0001", 13});
const std::vector<int> one_hour = ks({"00000001"});

// An accepted trim is checked in the first environment. A refused one stops there on its message,
// so a second environment, prepared the same way, answers the message and shows that the scene is
// unchanged.
TEST_P(Trim, ChangesOnePointAndTheDurationOrRefuses) {
    const auto& c = GetParam();
    auto prepare = [&](SceneEnv& env) {
        env.add(c.in, c.out, "trimmed");
        // The direction is taken from the preferences and not from the keys, so it is set or
        // cleared explicitly before the trim starts.
        if (c.plus)
            env.Z().prefs.entry_mode.set(model::EntryFlag::trim_add);
        else
            env.Z().prefs.entry_mode.clear(model::EntryFlag::trim_add);
        env.show();
        std::vector<int> k{c.point};
        k.insert(k.end(), c.amount.begin(), c.amount.end());
        env.keys(k);
    };
    SceneEnv first;
    prepare(first);
    // A copy, not a reference, so it keeps the values from before the trim. It also serves the
    // second environment, which starts from the same scene.
    const SceneRecord before = first.L().scenes[0];
    const Ran ran = first.run([&] { zemra::scene_trim(first.Z(), 0); });
    if (!c.ok) {
        ASSERT_EQ(ran, Ran::keys_ran_out);
        EXPECT_EQ(first.message().substr(0, 19), "Invalid Trim Amount") << first.screen();
        SceneEnv env;
        prepare(env);
        env.keys({' '});
        ASSERT_EQ(run_keys([&] { zemra::scene_trim(env.Z(), 0); }), Ran::returned);
        const SceneRecord& s = env.L().scenes[0];
        expect_scene(s, before.in_point, before.out_point, before.duration);
        EXPECT_FALSE(env.Z().modified());
        // The scene is shown selected during the trim, so a refusal has to give back its normal
        // colour both in the list's state and on the screen.
        EXPECT_EQ(zemra::scene_attr(env.Z(), 0), env.Z().scr.colours.normal);
        EXPECT_EQ(env.attr(1, 2), env.Z().scr.colours.normal);
    } else {
        ASSERT_EQ(ran, Ran::returned) << first.screen();
        const SceneRecord& s = first.L().scenes[0];
        SceneRecord want;
        want.in_point = c.want_in;
        want.out_point = c.want_out;
        // The expected duration is derived from the two wanted points, which saves writing it in
        // the table; the assertion stops a case whose wanted points do not form a valid scene.
        ASSERT_TRUE(model::duration_from_points(want));
        expect_scene(s, c.want_in, c.want_out, want.duration);
        EXPECT_STREQ(s.description, "trimmed");
        EXPECT_TRUE(first.Z().modified());
        EXPECT_EQ(zemra::scene_attr(first.Z(), 0), first.Z().scr.colours.normal);
        EXPECT_EQ(first.at(5, 2, 11), timecode_text(c.want_in));
        EXPECT_EQ(first.at(5, 3, 11), timecode_text(c.want_out));
    }
}

// The limits are tried from both sides. Taking 1 second from an out point of 10 seconds and 20
// frames puts it before the in point at 10 seconds, while adding 1 second gives 11 seconds and 20
// frames. An hour added to 99:00:10:00 is refused, but 98:40:00:00 may move to 99:40:00:00, the
// hour 99 itself being allowed.
INSTANTIATE_TEST_SUITE_P(
    Table, Trim,
    ::testing::Values(
        TrimCase{"MinusOnOutBeforeIn", tc(0, 0, 10, 0), tc(0, 0, 10, 20), false, 'O', one_second, false, {}, {}},
        TrimCase{"PlusOnInPastOut", tc(0, 0, 10, 0), tc(0, 0, 10, 20), true, 'i', one_second, false, {}, {}},
        TrimCase{"PlusOnOutLengthens", tc(0, 0, 10, 0), tc(0, 0, 10, 20), true, 'o', one_second, true, tc(0, 0, 10, 0),
                 tc(0, 0, 11, 20)},
        TrimCase{"MinusOnInLengthens", tc(0, 0, 10, 0), tc(0, 0, 10, 20), false, 'I', one_second, true, tc(0, 0, 9, 0),
                 tc(0, 0, 10, 20)},
        TrimCase{"PlusOnInShortens", tc(0, 0, 10, 0), tc(0, 0, 15, 0), true, 'I', one_second, true, tc(0, 0, 11, 0),
                 tc(0, 0, 15, 0)},
        TrimCase{"MinusOnInBelowHourZero", tc(0, 0, 10, 0), tc(0, 0, 10, 20), false, 'I', one_hour, false, {}, {}},
        TrimCase{"PlusOnOutPast99Hours", tc(99, 0, 0, 0), tc(99, 0, 10, 0), true, 'O', one_hour, false, {}, {}},
        TrimCase{"PlusOnOutTo99Hours", tc(98, 30, 0, 0), tc(98, 40, 0, 0), true, 'O', one_hour, true, tc(98, 30, 0, 0),
                 tc(99, 40, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// The scene is marked, so its colour must return to marked and not simply to normal. Comparing the
// whole screen also shows that the choice and the amount box leave nothing behind.
TEST(Trim, EscAtTheChoiceOrTheAmountChangesNothing) {
    for (const auto& k : {ks({key::esc}), ks({"O", key::esc}), ks({"I", "05", key::esc})}) {
        SceneEnv env;
        env.add(tc(0, 0, 10, 0), tc(0, 0, 20, 0), "marked", true);
        env.show();
        const std::string before = env.screen();
        env.keys(k);
        ASSERT_EQ(run_keys([&] { zemra::scene_trim(env.Z(), 0); }), Ran::returned);
        EXPECT_EQ(zemra::scene_attr(env.Z(), 0), env.Z().scr.colours.marked);
        EXPECT_EQ(env.L().scenes[0].out_point, tc(0, 0, 20, 0));
        EXPECT_EQ(env.L().scenes[0].in_point, tc(0, 0, 10, 0));
        EXPECT_FALSE(env.Z().modified());
        EXPECT_EQ(env.screen(), before);
    }
}

// The script ends once the point is chosen, which leaves the amount box open to be looked at. Its
// field starts at column 20, so the cursor stands on the frames at column 29.
TEST(Trim, ShowsTheSceneSelectedAndTheAmountBox) {
    SceneEnv env;
    env.add(tc(0, 0, 10, 0), tc(0, 0, 20, 0));
    env.show();
    env.keys({'O'});
    env.run([&] { zemra::scene_trim(env.Z(), 0); });
    EXPECT_EQ(env.attr(1, 2), env.Z().scr.colours.selection);
    EXPECT_EQ(env.at(20, 9, 21), "Enter amount to trim:") << env.screen();
    EXPECT_EQ(env.at(20, 10, 11), "00:00:00:00");
    EXPECT_EQ(cursor(env), std::make_pair(29, 10));
}

// --- record modes ---

TEST(RecordMode, ChoiceBoxAndCancel) {
    SceneEnv env;
    // The prompt is both recorded as current and drawn, so that the cancelled choice further down
    // can be compared with a complete screen, prompt included.
    env.Z().scr.current_prompt = 12;
    env.show();
    screen::prompt_show(env.Z().scr, 12);
    env.keys({'v'});
    env.run([&] { zemra::record_mode_choose(env.Z(), model::default_record_mode); });
    EXPECT_EQ(env.at(16, 11, 21), "Record Mode:  A1 A2  ") << env.screen();
    EXPECT_EQ(env.attr(30, 11), env.Z().scr.colours.field_bar);
    EXPECT_EQ(env.at(1, 25, 7), " press:");

    SceneEnv env2;
    env2.Z().scr.current_prompt = 12;
    env2.show();
    screen::prompt_show(env2.Z().scr, 12);
    const std::string before = env2.screen();
    env2.keys({'V', '2', key::f1, key::esc});
    std::optional<uint8_t> r;
    // The mark is passed in together with the tracks, since both share one flag byte. Cancelling
    // returns no value, which differs from returning the old flags.
    env2.run([&] { r = zemra::record_mode_choose(env2.Z(), model::default_record_mode | model::flag_marked); });
    EXPECT_EQ(r, std::nullopt);
    EXPECT_EQ(env2.screen(), before);

    SceneEnv env3;
    env3.keys({'V', '2', key::enter});
    env3.run([&] { r = zemra::record_mode_choose(env3.Z(), model::default_record_mode | model::flag_marked); });
    // V and 2 switch off video and the second audio track, leaving the first; the mark is no track
    // and comes through unchanged.
    EXPECT_EQ(r, model::flag_audio1 | model::flag_marked);
}

// The range 1 to 3 leaves out its end, so scenes 1 and 2 change and scene 3 does not. Scene 2 held
// video only, yet ends with video and the second audio track: the choice starts from all tracks,
// and the key 1 takes the first audio track away.
TEST(RecordMode, SetRangeStartsFromAllTracksAndKeepsMarks) {
    SceneEnv env;
    env.fill(4);
    env.L().scenes[1].scene_flags |= model::flag_marked;
    env.L().scenes[2].scene_flags = model::flag_video;
    env.keys({'1', key::enter});
    bool changed = false;
    env.run([&] { changed = zemra::record_mode_set_range(env.Z(), 1, 3); });
    EXPECT_TRUE(changed);
    const uint8_t va2 = model::flag_video | model::flag_audio2;
    EXPECT_EQ(env.L().scenes[0].scene_flags, model::default_record_mode);
    EXPECT_EQ(env.L().scenes[1].scene_flags, va2 | model::flag_marked);
    EXPECT_EQ(env.L().scenes[2].scene_flags, va2);
    EXPECT_EQ(env.L().scenes[3].scene_flags, model::default_record_mode);

    env.keys({'1', key::esc});
    env.run([&] { changed = zemra::record_mode_set_range(env.Z(), 0, 4); });
    EXPECT_FALSE(changed);
    EXPECT_EQ(env.L().scenes[0].scene_flags, model::default_record_mode);

    // Empty ranges ask nothing.
    EXPECT_EQ(run_keys([&] { changed = zemra::record_mode_set_range(env.Z(), 0, 0); }), Ran::returned);
    EXPECT_FALSE(changed);
    EXPECT_EQ(run_keys([&] { changed = zemra::record_mode_set_range(env.Z(), 3, 3); }), Ran::returned);
    EXPECT_FALSE(changed);
}

// --- hours ---

struct HourEnv : SceneEnv {
    // The current hour 5 occurs in none of the scenes, so a changed scene cannot be mistaken for
    // an untouched one. The third scene crosses from hour 1 into hour 2 to test that the two
    // points keep their distance.
    HourEnv() {
        Z().prefs.flags.set(model::Preference::auto_hour);
        Z().prefs.timecode_hour = 5;
        add(tc(0, 1, 0, 0), tc(0, 2, 0, 0));
        add(tc(1, 3, 0, 0), tc(1, 4, 0, 0));
        add(tc(1, 59, 0, 0), tc(2, 1, 0, 0));
        add(tc(0, 7, 0, 0), tc(0, 8, 0, 0));
    }
    // The end is the index after the last scene to change, so set(1, 3, ...) covers scenes 1 and
    // 2.
    bool set(int first, int end, const std::vector<int>& k) {
        keys(k);
        bool r = false;
        run([&] { r = zemra::hour_set_range(Z(), first, end); });
        return r;
    }
};

// The hour of the in point becomes 2 and the out point moves with it: 01:59 to 02:01 turns into
// 02:59 to 03:01. The typed hour also becomes the current one in the preferences.
TEST(Hour, SetOverABlockChangesBothPointsOfItsScenes) {
    HourEnv env;
    EXPECT_TRUE(env.set(1, 3, ks({"02", 13})));
    EXPECT_EQ(env.Z().prefs.timecode_hour, 2);
    expect_scene(env.L().scenes[0], tc(0, 1, 0, 0), tc(0, 2, 0, 0), tc(0, 1, 0, 0));
    expect_scene(env.L().scenes[1], tc(2, 3, 0, 0), tc(2, 4, 0, 0), tc(0, 1, 0, 0));
    // a scene that runs past the end of an hour keeps its length
    expect_scene(env.L().scenes[2], tc(2, 59, 0, 0), tc(3, 1, 0, 0), tc(0, 2, 0, 0));
    expect_scene(env.L().scenes[3], tc(0, 7, 0, 0), tc(0, 8, 0, 0), tc(0, 1, 0, 0));
}

TEST(Hour, AskOffersTheCurrentHourAndReadsTheNumberAtTheStart) {
    struct Case {
        std::vector<int> keys;
        bool ok;
        int hour;
    };
    // Reading stops at the first character that is no digit, so 4x gives 4 and x gives 0. The
    // third digit of 123 does not count, ENTER alone keeps the offered 5, and a field emptied with
    // the two backspaces reads as 0.
    const Case cases[] = {
        {ks({key::esc}), false, 5},          {ks({"7", 13}), true, 7}, {ks({"x", 13}), true, 0},
        {ks({"4x", 13}), true, 4},           {ks({13}), true, 5},      {ks({"123", 13}), true, 12},
        {ks({key::end, 8, 8, 13}), true, 0},
    };
    for (const auto& c : cases) {
        HourEnv env;
        EXPECT_EQ(env.set(0, 4, c.keys), c.ok);
        EXPECT_EQ(env.Z().prefs.timecode_hour, c.hour);
        // The scene chosen lies within one hour, so both its points show the new hour; after Esc
        // they keep their original 1.
        EXPECT_EQ(env.L().scenes[1].in_point.hours, c.ok ? c.hour : 1);
        EXPECT_EQ(env.L().scenes[1].out_point.hours, c.ok ? c.hour : 1);
    }
}

// The first run leaves the message open to be read. The second answers it with a space and must
// end without asking for an hour or touching the scenes.
TEST(Hour, AutoHourMustBeOn) {
    HourEnv shown;
    shown.Z().prefs.flags.clear(model::Preference::auto_hour);
    shown.set(0, 4, {});
    EXPECT_EQ(shown.message().substr(0, 22), " AUTO-HOUR must be ON.") << shown.screen();

    HourEnv env;
    env.Z().prefs.flags.clear(model::Preference::auto_hour);
    EXPECT_FALSE(env.set(0, 4, {' '}));
    EXPECT_EQ(env.Z().prefs.timecode_hour, 5);
    EXPECT_EQ(env.L().scenes[1].in_point.hours, 1);
}

TEST(Hour, EmptyRangeAsksNothing) {
    HourEnv env;
    EXPECT_FALSE(env.set(0, 0, {}));
    EXPECT_FALSE(env.set(2, 2, {}));
    EXPECT_TRUE(env.host.tones.empty());
}

// Hour 99 would suit the other scenes, but the third would run from 99:59 to 100:01. The whole
// list must be checked before anything is written, or the scenes ahead of it would already have
// changed.
TEST(Hour, RefusedWhenAScenesOutPointWouldPass99Hours) {
    HourEnv env;
    EXPECT_FALSE(env.set(0, 4, ks({"99", 13, ' '})));
    EXPECT_EQ(env.L().scenes[2].in_point.hours, 1);
    EXPECT_EQ(env.L().scenes[0].in_point.hours, 0);
    // The refused hour is not kept for new scenes, nor offered again.
    EXPECT_EQ(env.Z().prefs.timecode_hour, 5);
    EXPECT_TRUE(env.set(0, 4, ks({13})));
    EXPECT_EQ(env.Z().prefs.timecode_hour, 5);
}

// The commands from the set menu cover all four scenes, where the tests above pass a range. The
// scene that crosses an hour ends in hour 4 when the rest are set to 3.
TEST(SetMenu, HourAndRecordModeWorkOnTheWholeList) {
    HourEnv env;
    env.show();
    EXPECT_EQ(env.editor(ks({key::f5, "H", "03", 13, key::esc})), zemra::MenuExit::back) << env.screen();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(env.L().scenes[i].in_point.hours, 3) << i;
    EXPECT_EQ(env.L().scenes[2].out_point.hours, 4);
    EXPECT_TRUE(env.Z().modified());
    EXPECT_EQ(env.at(5, 4, 2), "03");  // the list is drawn again

    HourEnv env2;
    env2.show();
    EXPECT_EQ(env2.editor(ks({key::f5, "R", "V", 13, key::esc})), zemra::MenuExit::back) << env2.screen();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(env2.L().scenes[i].scene_flags, model::flag_audio1 | model::flag_audio2);
    // Without video the remaining tracks move left to column 36, where V stood, and blanks must
    // cover the end of the longer old text.
    EXPECT_EQ(env2.at(36, 3, 7), "A1 A2  ");
}

// --- F6 and F7 ---

TEST(Modes, F6CyclesTheEntryModeAndF7TheTrimDirection) {
    SceneEnv env;
    // The names are padded to 15 characters, so that a shorter one wipes out what is left of a
    // longer one before it.
    const char* names[] = {"IN-DURATION    ", "DURATION-OUT   ", "IN-OUT         "};
    // The environment starts in the in-out mode, so the third step comes back to where the cycle
    // began.
    const model::EntryMode modes[] = {in_duration, duration_out, in_out};
    for (int i = 0; i < 3; ++i) {
        zemra::entry_mode_next(env.Z());
        EXPECT_EQ(env.Z().prefs.entry_mode, modes[i]);
        EXPECT_EQ(env.at(34, 24, 15), names[i]);
    }
    zemra::trim_sign_toggle(env.Z());
    EXPECT_EQ(env.at(49, 24, 10), "Trim -    ");
    EXPECT_FALSE(env.Z().prefs.entry_mode.has(model::EntryFlag::trim_add));
    zemra::entry_mode_next(env.Z());  // the trim direction is kept
    // Equal to the plain mode without trim_add: moving to the next mode must change the field
    // choice and leave the cleared trim direction alone.
    EXPECT_EQ(env.Z().prefs.entry_mode, model::entry_in_duration);
    zemra::trim_sign_toggle(env.Z());
    EXPECT_EQ(env.at(49, 24, 10), "Trim +    ");
}

}  // namespace
