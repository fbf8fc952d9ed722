/*
 * Adds scenes to a scripted environment, runs durations_total over a range of them and reads the
 * two totals back from the message on the screen. The later tests push the sums past 127 and past
 * 9999 hours, where a narrow hour field would wrap or be cut.
 */
#include <gtest/gtest.h>

#include "scenes/entry.h"
#include "support/scene_env.h"

using namespace scntest;

namespace {

// --- Calc duration ---

TEST(DurationsTotal, ShowsAllAndMarkedTotals) {
    SceneEnv env;
    env.add(tc(0, 0, 0, 0), tc(0, 0, 30, 20), "", true);
    env.add(tc(0, 1, 0, 0), tc(0, 2, 0, 15));
    env.add(tc(0, 3, 0, 0), tc(0, 3, 0, 0), "", true);
    env.run([&] { zemra::durations_total(env.Z(), 0, 3); });
    // At 30 frames a second, 30:20 plus 1:00:15 is 90 seconds and 35 frames, which carries to
    // 1:31:05. The marked zero-length scene adds nothing.
    EXPECT_EQ(env.message(), pad80("ALL 00:01:31:05  MARKED 00:00:30:20").substr(0, 39)) << env.screen();

    SceneEnv env2;
    env2.fill(5);
    env2.run([&] { zemra::durations_total(env2.Z(), 2, 2); });
    EXPECT_EQ(env2.message().substr(0, 35), "ALL 00:00:00:00  MARKED 00:00:00:00") << env2.screen();
}

TEST(DurationsTotal, ShowsTrueHoursPastTheByteRange) {
    SceneEnv env;
    env.add(tc(0, 0, 0, 0), tc(65, 0, 0, 0), "", true);
    env.add(tc(0, 0, 0, 0), tc(65, 0, 0, 0));
    ASSERT_EQ(env.L().scenes[0].duration.hours, 65);
    env.run([&] { zemra::durations_total(env.Z(), 0, 2); });
    EXPECT_EQ(env.message().substr(0, 36), "ALL 130:00:00:00  MARKED 65:00:00:00") << env.screen();
    EXPECT_EQ(env.tones_of(1000), 1);
    EXPECT_FALSE(env.Z().modified());
}

TEST(DurationsTotal, TotalsOfTenThousandHoursAndMoreAreShownWhole) {
    SceneEnv env;
    for (int i = 0; i < 500; ++i) env.add(tc(0, 0, 0, 0), tc(99, 0, 0, 0), "", i % 2 == 0);
    env.run([&] { zemra::durations_total(env.Z(), 0, 500); });
    const std::string want = "ALL 49500:00:00:00  MARKED 24750:00:00:00";
    // The text is 41 characters long, so the whole row is searched.
    EXPECT_NE(env.row(21).find(want), std::string::npos) << env.screen();
    EXPECT_NE(env.row(22).find("Press any key"), std::string::npos) << env.screen();
}

}  // namespace
