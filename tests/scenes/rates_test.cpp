// Typing, trimming and totalling time codes at a list's frame rate: the frame limit of 25 and 24,
// drop-frame's skipped labels refused, and drop-frame shown with ';' before the frames.
#include <gtest/gtest.h>

#include "scenes/entry.h"
#include "support/scene_env.h"

using namespace scntest;
using model::FrameRate;

namespace {

// Sets a frame rate on a fresh scene environment, feeds scripted keys to the time code editor, the
// scene entry or the trim, and compares the resulting labels. Scene totals are checked through the
// message they leave. The rate is set on the document before any scene is added or key handled,
// since labels are read and counted at it. Digits are typed frames first, then seconds, minutes
// and hours, so "28590000" means 00:00:59;28.
struct RateEdit {
    const char* name;
    FrameRate rate;
    Timecode start;
    std::vector<int> keys;
    Timecode want;
    // Counts every tone whatever its pitch. Plus and minus stop at the limit silently, so those
    // cases expect 0.
    int beeps;
};

TEST(RateEntry, TheEditorTakesOnlyLabelsTheRateHas) {
    // In "2524" the 25 is refused with a beep, the 24 then fills the same part, and 13 accepts the
    // field. Cases refused on acceptance need a second 13, or the keys would run out inside the
    // editor.
    const RateEdit cases[] = {
        {"25 ends its seconds at 24", FrameRate::fps25, tc(0, 0, 0, 0), ks({"2524", 13}), tc(0, 0, 0, 24), 1},
        {"24 ends its seconds at 23", FrameRate::fps24, tc(0, 0, 0, 0), ks({"2423", 13}), tc(0, 0, 0, 23), 1},
        {"plus stops at frame 24 at 25", FrameRate::fps25, tc(0, 0, 0, 23), ks({"+", "+", 13}), tc(0, 0, 0, 24), 0},
        {"plus stops at frame 23 at 24", FrameRate::fps24, tc(0, 0, 0, 22), ks({"+", "+", 13}), tc(0, 0, 0, 23), 0},
        {"minus steps down to frame 0", FrameRate::fps24, tc(0, 0, 0, 1), ks({"-", "-", 13}), tc(0, 0, 0, 0), 0},
        {"30 takes frame 0 of any minute", FrameRate::fps30, tc(0, 1, 0, 2), ks({"00", 13}), tc(0, 1, 0, 0), 0},
        // Drop-frame checks the whole label when the field is accepted: a skipped one beeps and
        // the field stays, on its frames; the parts may be typed frames first over a filled field.
        {"drop-frame refuses frame 0 of minute 1 when accepted", FrameRate::fps2997df, tc(0, 1, 0, 2),
         ks({"00", 13, "05", 13}), tc(0, 1, 0, 5), 1},
        {"drop-frame refuses minute 1 on frame 0 when accepted", FrameRate::fps2997df, tc(0, 0, 0, 0),
         ks({"000001", 13, "02", 13}), tc(0, 1, 0, 2), 1},
        {"drop-frame refuses second 0 on frame 0 when accepted", FrameRate::fps2997df, tc(0, 1, 5, 0),
         ks({"0000", 13, "04", 13}), tc(0, 1, 0, 4), 1},
        {"drop-frame takes frames first over a filled field", FrameRate::fps2997df, tc(0, 3, 0, 5),
         ks({"00", "15", "03", 13}), tc(0, 3, 15, 0), 0},
        {"drop-frame takes frame 0 of every tenth minute", FrameRate::fps2997df, tc(0, 20, 0, 2), ks({"00", 13}),
         tc(0, 20, 0, 0), 0},
    };
    for (const RateEdit& c : cases) {
        // A new environment for each case keeps tones and leftover keys from reaching the next
        // one.
        SceneEnv env;
        env.Z().doc.rate = c.rate;
        Timecode t = c.start;
        env.keys(c.keys);
        // A failed assertion here ends the whole test, so later cases are not run.
        ASSERT_EQ(run_keys([&] { zemra::timecode_edit(env.Z(), t, {}, 5, 2); }), Ran::returned) << c.name;
        EXPECT_EQ(model::timecode_text(t), model::timecode_text(c.want)) << c.name;
        EXPECT_EQ(static_cast<int>(env.host.tones.size()), c.beeps) << c.name;
    }
}

TEST(RateEntry, DropFrameScenesAreComputedAndShownWithASemicolon) {
    SceneEnv env;
    env.Z().doc.rate = FrameRate::fps2997df;
    // With entry in duration the second typed field is a length, so "04000000" is 4 frames and the
    // out point is computed.
    env.Z().prefs.entry_mode = model::entry_in_duration | model::EntryMode{model::EntryFlag::trim_add};
    env.show();
    // in 00:00:59;28 and a duration of 4 frames: the out point skips the two labels of minute 1
    EXPECT_EQ(env.editor(ks({'A', "28590000", "04000000", "Dissolve", 13, key::esc, key::esc})), zemra::MenuExit::back);
    ASSERT_EQ(env.L().count(), 1);
    // 00:00:59;28 is frame 1798; 4 more give 1802. Minute 1 begins at frame 1800 with label ;02,
    // so 1802 is ;04.
    EXPECT_EQ(env.L().scenes[0].out_point, tc(0, 1, 0, 4));
    EXPECT_EQ(env.row(2), pad80("  1 00:00:59;28   Dissolve"));
    EXPECT_EQ(env.row(3), pad80("    00:01:00;04   -00:00:00;04-    V A1 A2            "));
}

TEST(RateEntry, TrimsAndTotalsCountTheRatesFrames) {
    {
        SceneEnv env;
        env.Z().doc.rate = FrameRate::fps25;
        env.add(tc(0, 0, 10, 0), tc(0, 0, 10, 20), "trimmed");
        env.Z().prefs.entry_mode.set(model::EntryFlag::trim_add);
        env.show();
        env.keys(ks({'o', "10", 13}));
        ASSERT_EQ(run_keys([&] { zemra::scene_trim(env.Z(), 0); }), Ran::returned) << env.screen();
        // The typed 10 is added to the out point: 270 + 10 = 280 frames, which is 11 × 25 + 5.
        EXPECT_EQ(env.L().scenes[0].out_point, tc(0, 0, 11, 5));
        EXPECT_EQ(env.L().scenes[0].duration, tc(0, 0, 1, 5));
    }
    {
        SceneEnv env;
        env.Z().doc.rate = FrameRate::fps2997df;
        env.add(tc(0, 0, 0, 0), tc(0, 5, 0, 2), "", true);
        env.add(tc(0, 5, 0, 2), tc(0, 10, 0, 0));
        // Real frames are subtracted: 17982 - 8992 = 8990, labelled 00:04:59;28.
        EXPECT_EQ(env.L().scenes[1].duration, tc(0, 4, 59, 28));
        env.run([&] { zemra::durations_total(env.Z(), 0, 2); });
        EXPECT_EQ(env.message().substr(0, 35), "ALL 00:10:00;00  MARKED 00:05:00;02") << env.screen();
    }
    {
        SceneEnv env;
        env.Z().doc.rate = FrameRate::fps24;
        env.add(tc(0, 0, 0, 0), tc(0, 0, 0, 20));
        env.add(tc(0, 0, 0, 0), tc(0, 0, 0, 10));
        env.run([&] { zemra::durations_total(env.Z(), 0, 2); });
        // Durations are summed even though the scenes overlap: 20 + 10 = 30 frames, or 1 second
        // and 6 frames at 24. With no scene marked, the second total is zero.
        EXPECT_EQ(env.message().substr(0, 35), "ALL 00:00:01:06  MARKED 00:00:00:00") << env.screen();
    }
}

}  // namespace
