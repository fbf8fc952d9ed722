/*
 * Checks time code arithmetic, comparison and text, the derivation of a scene's third time code
 * from the other two, and the record mode text. Tables of cases feed two parameterised tests,
 * while plain tests cover the rest. Results are mostly compared as text, so a failure prints
 * readable time codes. A closing test sums 500 long scenes in a wider type whose hours go beyond a
 * signed byte.
 */
#include <gtest/gtest.h>

#include "model/scene.h"
#include "model/timecode.h"

using model::SceneRecord;
using model::Timecode;
using model::timecode_text;

namespace {

// Takes plain ints so the tables stay readable; without the casts the braces would reject the
// narrowing to int8_t.
Timecode tc(int h, int m, int s, int f) {
    return Timecode{static_cast<int8_t>(h), static_cast<int8_t>(m), static_cast<int8_t>(s), static_cast<int8_t>(f)};
}

}  // namespace

namespace {

// --- adding and subtracting ---

struct ArithCase {
    // t is changed in place by a, added or subtracted according to add; want is the result.
    Timecode t, a;
    bool add;
    Timecode want;
};

// The fixture adds nothing of its own; its name ties the test body to the table instantiated
// below.
class TimecodeArith : public ::testing::TestWithParam<ArithCase> {};

TEST_P(TimecodeArith, CarriesAndBorrowsOneFieldAtATime) {
    const auto& c = GetParam();
    // The operations change their first argument, and the parameter is const, so they work on a
    // copy.
    Timecode t = c.t;
    if (c.add)
        model::timecode_add(t, c.a);
    else
        model::timecode_subtract(t, c.a);
    EXPECT_EQ(timecode_text(t), timecode_text(c.want));
}

// The case 10:30:30:15 + 5:45:45:20 carries through every field: 35 frames leave 5, 76 seconds
// leave 16, 76 minutes leave 16, and 10 + 5 + 1 hours make 16. In the last case 99 + 99 + 1 = 199
// hours, which a signed byte holds as 199 - 256 = -57.
INSTANTIATE_TEST_SUITE_P(
    Table, TimecodeArith,
    ::testing::Values(ArithCase{tc(0, 0, 59, 29), tc(0, 0, 0, 1), true, tc(0, 1, 0, 0)},
                      ArithCase{tc(1, 59, 59, 29), tc(0, 0, 0, 1), true, tc(2, 0, 0, 0)},
                      ArithCase{tc(0, 0, 0, 29), tc(0, 0, 0, 1), true, tc(0, 0, 1, 0)},   // 30 frames make a second
                      ArithCase{tc(0, 0, 0, 28), tc(0, 0, 0, 1), true, tc(0, 0, 0, 29)},  // 29 is the last frame
                      ArithCase{tc(10, 30, 30, 15), tc(5, 45, 45, 20), true, tc(16, 16, 16, 5)},
                      ArithCase{tc(0, 0, 1, 0), tc(0, 0, 2, 0), false, tc(-1, 59, 59, 0)},
                      ArithCase{tc(2, 0, 0, 0), tc(0, 0, 0, 1), false, tc(1, 59, 59, 29)},
                      ArithCase{tc(1, 0, 0, 0), tc(1, 0, 0, 0), false, tc(0, 0, 0, 0)},
                      // hours are signed bytes: past 127 they wrap
                      ArithCase{tc(127, 0, 0, 0), tc(1, 0, 0, 0), true, tc(-128, 0, 0, 0)},
                      ArithCase{tc(99, 59, 0, 0), tc(99, 1, 0, 0), true, tc(-57, 0, 0, 0)}));

// Only the hours carry the sign; the other fields stay positive. So -1:59:59:00 means minus one
// hour plus 59:59, one second before zero.
TEST(TimecodeText, NegativeHoursShowTheirSign) {
    EXPECT_EQ(timecode_text(tc(-1, 59, 59, 0)), "-1:59:59:00");
    EXPECT_EQ(timecode_text(tc(3, 4, 5, 6)), "03:04:05:06");
}

// The comparison answers yes or no, not less, equal or greater: equal time codes give false in
// either order. The higher field decides first, so 1:02:04:00 is after 1:02:03:29.
TEST(TimecodeCompare, AfterMeansStrictlyLater) {
    struct Case {
        Timecode a, b;
        bool after;
    };
    const Case cases[] = {
        {tc(1, 0, 0, 0), tc(0, 59, 59, 29), true}, {tc(0, 59, 59, 29), tc(1, 0, 0, 0), false},
        {tc(1, 2, 3, 5), tc(1, 2, 3, 4), true},    {tc(1, 2, 3, 4), tc(1, 2, 3, 4), false},
        {tc(1, 2, 4, 0), tc(1, 2, 3, 29), true},   {tc(-1, 0, 0, 0), tc(0, 0, 0, 0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model::timecode_compare(c.a, c.b), c.after) << timecode_text(c.a) << " vs " << timecode_text(c.b);
}

// --- the third time code of a scene ---

enum class Derive { duration, out, in };

// One row of the derivation table: which field to compute, the inputs and the expected outcome.
struct DeriveCase {
    Derive what;
    Timecode in, out, duration;  // the two given ones; the third is ignored
    bool ok;
    Timecode want;  // the computed one when ok
};

class TimecodeDerive : public ::testing::TestWithParam<DeriveCase> {};

TEST_P(TimecodeDerive, ComputesTheThirdOrRefuses) {
    const auto& c = GetParam();
    SceneRecord r;
    r.in_point = c.in;
    r.out_point = c.out;
    r.duration = c.duration;
    // The copy lets the checks below prove that the given fields, and a refused in point, are left
    // untouched.
    const SceneRecord before = r;
    switch (c.what) {
        case Derive::duration:
            EXPECT_EQ(model::duration_from_points(r), c.ok);
            if (c.ok) {
                EXPECT_EQ(timecode_text(r.duration), timecode_text(c.want));
            }
            break;
        case Derive::out:
            // Computing the out point is expected to succeed in every row, so ok is not consulted
            // here.
            EXPECT_TRUE(model::out_from_duration(r));
            EXPECT_EQ(timecode_text(r.out_point), timecode_text(c.want));
            break;
        case Derive::in:
            EXPECT_EQ(model::in_from_duration(r), c.ok);
            if (c.ok) {
                EXPECT_EQ(timecode_text(r.in_point), timecode_text(c.want));
            } else {
                // A refusal must leave the old in point in place. The table row starting from
                // 7:07:07:07 makes an accidental overwrite visible, which a zero in point would
                // not.
                EXPECT_EQ(r.in_point, before.in_point);
            }
            break;
    }
    if (c.what != Derive::duration) {
        EXPECT_EQ(r.duration, before.duration);
    }
    if (c.what != Derive::in) {
        EXPECT_EQ(r.in_point, before.in_point);
    }
}

// Fills fields that a row does not use; it is also a valid zero time code.
const Timecode none = tc(0, 0, 0, 0);

// An out point equal to the in point gives a zero duration, but an earlier one is refused.
// Borrowing works down the fields: from 1:05:20:10 to 1:06:00:00 is 20 frames, then 39 seconds,
// with no minute left. An in point is refused when the duration exceeds the out point, as with 6
// seconds before 0:00:05:00.
INSTANTIATE_TEST_SUITE_P(
    Table, TimecodeDerive,
    ::testing::Values(DeriveCase{Derive::duration, tc(1, 0, 10, 20), tc(1, 0, 10, 10), none, false, none},
                      DeriveCase{Derive::duration, tc(1, 0, 10, 20), tc(1, 0, 10, 20), none, true, tc(0, 0, 0, 0)},
                      DeriveCase{Derive::duration, tc(1, 5, 20, 10), tc(1, 6, 0, 0), none, true, tc(0, 0, 39, 20)},
                      DeriveCase{Derive::duration, tc(0, 59, 59, 29), tc(1, 0, 0, 0), none, true, tc(0, 0, 0, 1)},
                      DeriveCase{Derive::duration, tc(23, 50, 0, 0), tc(0, 10, 0, 0), none, false,
                                 none},  // no midnight wrap
                      DeriveCase{Derive::duration, tc(2, 30, 0, 0), tc(5, 10, 0, 0), none, true, tc(2, 40, 0, 0)},
                      DeriveCase{Derive::out, tc(0, 59, 50, 0), none, tc(0, 0, 20, 0), true, tc(1, 0, 10, 0)},
                      DeriveCase{Derive::out, tc(1, 50, 0, 0), none, tc(0, 20, 0, 0), true, tc(2, 10, 0, 0)},
                      DeriveCase{Derive::out, tc(0, 0, 0, 15), none, tc(0, 0, 0, 15), true, tc(0, 0, 1, 0)},
                      DeriveCase{Derive::out, tc(0, 59, 59, 29), none, tc(0, 0, 0, 1), true, tc(1, 0, 0, 0)},
                      DeriveCase{Derive::in, none, tc(0, 0, 5, 0), tc(0, 0, 6, 0), false, none},
                      DeriveCase{Derive::in, tc(7, 7, 7, 7), tc(0, 0, 5, 0), tc(0, 0, 6, 0), false, none},
                      DeriveCase{Derive::in, none, tc(0, 0, 5, 0), tc(0, 0, 5, 0), true, tc(0, 0, 0, 0)},
                      DeriveCase{Derive::in, none, tc(1, 0, 0, 0), tc(0, 0, 0, 1), true, tc(0, 59, 59, 29)},
                      DeriveCase{Derive::in, none, tc(2, 0, 0, 0), tc(0, 0, 5, 0), true, tc(1, 59, 55, 0)}));

// Whatever the given pair, each derivation agrees with the others.
TEST(TimecodeDerive, RoundTripsAgree) {
    for (int h = 0; h < 3; ++h)
        for (int m = 0; m < 60; m += 7)
            for (int f = 0; f < 30; f += 4) {
                SceneRecord r;
                // Minutes, seconds and frames of the two values add up to 59, 59 and 29, so the
                // out point is h + 1 hours, 59:59:29 without a carry. For h 2, m 7, f 4:
                // 2:07:52:04 + 1:52:07:25 = 3:59:59:29.
                r.in_point = tc(h, m, 59 - m, f);
                r.duration = tc(1, 59 - m, m, 29 - f);
                model::out_from_duration(r);
                SceneRecord back = r;
                // Clearing the field first means a derivation that returned true without writing
                // would fail the comparison.
                back.duration = {};
                ASSERT_TRUE(model::duration_from_points(back));
                EXPECT_EQ(back.duration, r.duration) << timecode_text(r.in_point);
                back.in_point = {};
                ASSERT_TRUE(model::in_from_duration(back));
                EXPECT_EQ(back.in_point, r.in_point);
            }
}

// The names are packed to the left and padded with blanks, not kept in fixed columns: without
// audio 1, A2 moves up behind V. Flags other than the three tracks add nothing.
TEST(RecordModeText, SevenCharactersForEveryTrackSet) {
    using namespace model;
    EXPECT_EQ(record_mode_text(flag_video | flag_audio1 | flag_audio2), "V A1 A2");
    EXPECT_EQ(record_mode_text(flag_video | flag_audio2), "V A2   ");
    EXPECT_EQ(record_mode_text(flag_video | flag_audio1), "V A1   ");
    EXPECT_EQ(record_mode_text(flag_audio1 | flag_audio2), "A1 A2  ");
    EXPECT_EQ(record_mode_text(flag_audio1), "A1     ");
    EXPECT_EQ(record_mode_text(flag_video), "V      ");
    EXPECT_EQ(record_mode_text(0), "       ");
    EXPECT_EQ(record_mode_text(flag_marked | flag_in_block), "       ");
}

TEST(DurationsTotal, ManyLongScenesAddUpWithoutWrapping) {
    model::WideTimecode w;
    for (int i = 0; i < 500; ++i) model::wide_timecode_add(w, tc(99, 59, 59, 29));
    // 500 x (100 hours - 1 frame)
    EXPECT_EQ(model::wide_timecode_text(w), "49999:59:43:10");
}

}  // namespace
