/*
 * Checks time code arithmetic at 30, 25, 24 and drop-frame rates, where labels and elapsed frames
 * must agree. Tables give labels with the text expected, and a walk through a whole day ties frame
 * numbers to labels in both directions. The scene tests derive a record's in point, out point or
 * duration from the other two. The last tests cover running totals, the rate byte and frames
 * counted from a media start.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/scene.h"
#include "model/timecode.h"

using model::FrameRate;
using model::Timecode;

namespace {

Timecode tc(int h, int m, int s, int f) {
    return Timecode{static_cast<int8_t>(h), static_cast<int8_t>(m), static_cast<int8_t>(s), static_cast<int8_t>(f)};
}

constexpr FrameRate all_rates[] = {FrameRate::fps30, FrameRate::fps25, FrameRate::fps24, FrameRate::fps2997df};

// One sum: t plus or minus a, as add says, must print as want. Drop-frame text has a semicolon
// before the frames, the other rates a colon.
struct RateArith {
    FrameRate rate;
    Timecode t, a;
    bool add;
    const char* want;
};

// A result below zero puts the sign on the hour alone: one second less two is -1:59:59:00, since
// -3600 + 3599 is -1 second. In drop-frame, 00:01:00;02 is frame 1800; the 1798 frames of a
// labelled minute make it 3598, which is 00:02:00;02, as 3602 less the four labels dropped by then
// is 3598.
TEST(FrameRateArith, AddsAndSubtractsAtTheRate) {
    const RateArith cases[] = {
        {FrameRate::fps30, tc(0, 0, 59, 29), tc(0, 0, 0, 1), true, "00:01:00:00"},
        {FrameRate::fps30, tc(0, 0, 1, 0), tc(0, 0, 2, 0), false, "-1:59:59:00"},
        {FrameRate::fps25, tc(0, 0, 59, 24), tc(0, 0, 0, 1), true, "00:01:00:00"},
        {FrameRate::fps25, tc(1, 0, 0, 0), tc(0, 0, 0, 1), false, "00:59:59:24"},
        {FrameRate::fps25, tc(0, 0, 0, 20), tc(0, 0, 0, 10), true, "00:00:01:05"},
        {FrameRate::fps24, tc(0, 0, 59, 23), tc(0, 0, 0, 1), true, "00:01:00:00"},
        {FrameRate::fps24, tc(0, 0, 1, 0), tc(0, 0, 0, 1), false, "00:00:00:23"},
        {FrameRate::fps2997df, tc(0, 0, 59, 29), tc(0, 0, 0, 1), true, "00:01:00;02"},
        {FrameRate::fps2997df, tc(0, 9, 59, 29), tc(0, 0, 0, 1), true, "00:10:00;00"},
        {FrameRate::fps2997df, tc(0, 1, 0, 2), tc(0, 0, 0, 1), false, "00:00:59;29"},
        {FrameRate::fps2997df, tc(0, 10, 0, 0), tc(0, 0, 0, 1), false, "00:09:59;29"},
        {FrameRate::fps2997df, tc(0, 59, 59, 29), tc(0, 0, 0, 1), true, "01:00:00;00"},
        // a duration is counted as its label: a labelled minute is 1798 frames, ten are 17982
        {FrameRate::fps2997df, tc(0, 1, 0, 2), tc(0, 1, 0, 0), true, "00:02:00;02"},
        {FrameRate::fps2997df, tc(0, 0, 0, 0), tc(0, 1, 0, 0), true, "00:00:59;28"},
        {FrameRate::fps2997df, tc(0, 5, 0, 2), tc(0, 10, 0, 0), true, "00:15:00;02"},
        {FrameRate::fps2997df, tc(0, 0, 0, 0), tc(0, 0, 0, 1), false, "-1:59:59;29"},
        {FrameRate::fps2997df, tc(23, 59, 59, 29), tc(0, 0, 0, 1), true, "24:00:00;00"},
    };
    for (const RateArith& c : cases) {
        Timecode t = c.t;
        if (c.add)
            model::timecode_add(t, c.a, c.rate);
        else
            model::timecode_subtract(t, c.a, c.rate);
        EXPECT_EQ(model::timecode_text(t, c.rate), c.want)
            << model::frame_rate_name(c.rate) << " " << model::timecode_text(c.t) << (c.add ? " + " : " - ")
            << model::timecode_text(c.a);
    }
}

TEST(FrameRateArith, ThirtyIsTheThirtyFrameArithmetic) {
    // Every pair of a spread of time codes, the negative and wrapping ones included.
    const Timecode some[] = {tc(0, 0, 0, 0),   tc(0, 0, 59, 29),  tc(1, 59, 59, 29), tc(10, 30, 30, 15),
                             tc(127, 0, 0, 0), tc(-1, 59, 59, 0), tc(0, 0, 0, 45),   tc(99, 59, 59, 29)};
    for (const Timecode& x : some) {
        for (const Timecode& y : some) {
            Timecode a = x, b = x;
            model::timecode_add(a, y);
            model::timecode_add(b, y, FrameRate::fps30);
            EXPECT_EQ(a, b);
            a = x, b = x;
            model::timecode_subtract(a, y);
            model::timecode_subtract(b, y, FrameRate::fps30);
            EXPECT_EQ(a, b);
            model::SceneRecord r1{}, r2{};
            r1.in_point = r2.in_point = x;
            r1.out_point = r2.out_point = y;
            r1.duration = r2.duration = y;
            // The three calls run on the same two records, so each starts from what the one before
            // it left. The field it works out is compared after each call, before the next one
            // uses it.
            EXPECT_EQ(model::duration_from_points(r1), model::duration_from_points(r2, FrameRate::fps30));
            EXPECT_EQ(r1.duration, r2.duration);
            EXPECT_EQ(model::in_from_duration(r1), model::in_from_duration(r2, FrameRate::fps30));
            EXPECT_EQ(r1.in_point, r2.in_point);
            model::out_from_duration(r1);
            model::out_from_duration(r2, FrameRate::fps30);
            EXPECT_EQ(r1.out_point, r2.out_point);
            EXPECT_EQ(model::timecode_text(x), model::timecode_text(x, FrameRate::fps30));
        }
    }
}

TEST(FrameRateLabels, FramesToLabelToFramesOverADayAtEveryRate) {
    for (FrameRate r : all_rates) {
        // Hours are counted in frames that exist, so a drop-frame day is 24 x 107892 = 2589408
        // frames, against 2592000 at 30.
        const long day = 24 * model::frames_per_hour(r);
        long previous = -1;
        Timecode before{};
        for (long n = 0; n < day; ++n) {
            const Timecode t = model::timecode_of_frames(n, r);
            // ASSERT stops at the first bad frame; with EXPECT one fault could be reported for
            // millions of frames.
            ASSERT_TRUE(model::timecode_label_exists(t, r)) << model::timecode_text(t, r);
            ASSERT_EQ(model::timecode_frames(t, r), n) << model::timecode_text(t, r);
            // labels rise with the frames: sorting by label is sorting by time
            if (previous >= 0) {
                ASSERT_TRUE(model::timecode_compare(t, before)) << model::timecode_text(t, r);
            }
            previous = n;
            before = t;
        }
        // The frame after the day's last one goes on to hour 24 and does not wrap to 00.
        EXPECT_EQ(model::timecode_text(model::timecode_of_frames(day, r), r).substr(0, 2), "24");
    }
    // 54 of the 60 minutes drop two labels each: 108000 - 108 = 107892.
    EXPECT_EQ(model::frames_per_hour(FrameRate::fps2997df), 107892);
}

// Both dropped labels, ;00 and ;01, are moved on to ;02, the first that exists in such a minute. A
// label wrong for another reason stays as it is: 00:00:00;30 does not exist, yet it comes back
// unchanged.
TEST(FrameRateLabels, DropFrameSkipsTwoLabelsEachMinuteButTheTenth) {
    struct Case {
        Timecode t;
        bool exists;
        const char* fixed;
    } cases[] = {
        {tc(0, 1, 0, 0), false, "00:01:00;02"},  {tc(0, 1, 0, 1), false, "00:01:00;02"},
        {tc(0, 1, 0, 2), true, "00:01:00;02"},   {tc(0, 10, 0, 0), true, "00:10:00;00"},
        {tc(0, 0, 0, 0), true, "00:00:00;00"},   {tc(5, 59, 0, 1), false, "05:59:00;02"},
        {tc(5, 50, 0, 1), true, "05:50:00;01"},  {tc(0, 1, 1, 0), true, "00:01:01;00"},
        {tc(0, 0, 0, 30), false, "00:00:00;30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model::timecode_label_exists(c.t, FrameRate::fps2997df), c.exists) << model::timecode_text(c.t);
        EXPECT_EQ(model::timecode_text(model::timecode_label_fixed(c.t, FrameRate::fps2997df), FrameRate::fps2997df),
                  c.fixed);
    }
    // the same labels exist at 30 frames; 25 and 24 end their seconds sooner
    EXPECT_TRUE(model::timecode_label_exists(tc(0, 1, 0, 0), FrameRate::fps30));
    EXPECT_FALSE(model::timecode_label_exists(tc(0, 0, 0, 25), FrameRate::fps25));
    EXPECT_TRUE(model::timecode_label_exists(tc(0, 0, 0, 24), FrameRate::fps25));
    EXPECT_FALSE(model::timecode_label_exists(tc(0, 0, 0, 24), FrameRate::fps24));
}

// The same points give 35 - 20 = 15 frames at 25 and 34 - 20 = 14 at 24. Across a dropped pair,
// 00:00:59;28 is frame 1798 and 00:01:00;02 is frame 1800, so the duration is 2. An out point
// before the in point is refused.
TEST(FrameRateScenes, TheThirdTimeCodeAtEachRate) {
    struct Case {
        FrameRate rate;
        Timecode in, out;
        const char* duration;  // nullptr: refused
    } cases[] = {
        {FrameRate::fps25, tc(1, 0, 0, 20), tc(1, 0, 1, 10), "00:00:00:15"},
        {FrameRate::fps24, tc(1, 0, 0, 20), tc(1, 0, 1, 10), "00:00:00:14"},
        {FrameRate::fps2997df, tc(0, 0, 59, 28), tc(0, 1, 0, 2), "00:00:00;02"},
        {FrameRate::fps2997df, tc(0, 0, 0, 0), tc(0, 10, 0, 0), "00:10:00;00"},
        {FrameRate::fps2997df, tc(1, 0, 0, 0), tc(0, 59, 59, 29), nullptr},
        {FrameRate::fps25, tc(1, 0, 0, 1), tc(1, 0, 0, 0), nullptr},
    };
    for (const Case& c : cases) {
        model::SceneRecord r{};
        r.in_point = c.in;
        r.out_point = c.out;
        const bool ok = model::duration_from_points(r, c.rate);
        EXPECT_EQ(ok, c.duration != nullptr) << model::timecode_text(c.in, c.rate);
        if (!ok) continue;
        EXPECT_EQ(model::timecode_text(r.duration, c.rate), c.duration);
        // and back: the out point from the duration, the in point from the out point
        model::SceneRecord o = r;
        // Cleared first, so that a call which wrote nothing could not pass on the old value.
        o.out_point = {};
        model::out_from_duration(o, c.rate);
        EXPECT_EQ(o.out_point, c.out);
        model::SceneRecord i = r;
        i.in_point = {};
        ASSERT_TRUE(model::in_from_duration(i, c.rate));
        EXPECT_EQ(i.in_point, c.in);
    }
    model::SceneRecord r{};
    r.out_point = tc(0, 0, 5, 0);
    // The duration is 151 frames and the out point is frame 150, so the in point would fall before
    // zero and is refused.
    r.duration = tc(0, 0, 5, 1);
    EXPECT_FALSE(model::in_from_duration(r, FrameRate::fps2997df));
}

// Seven times 17982 is 125874 frames; less an hour of 107892 that leaves 17982, which is ten
// minutes. Carrying at 108000 would lose 108 frames. At 25, 20 + 20 = 40 frames carry into one
// second and 15.
TEST(FrameRateTotals, DropFrameTotalsCarryAtTheHourOfLabels) {
    model::WideTimecode w;
    for (int i = 0; i < 7; ++i) model::wide_timecode_add(w, tc(0, 10, 0, 0), FrameRate::fps2997df);
    EXPECT_EQ(model::wide_timecode_text(w, FrameRate::fps2997df), "01:10:00;00");
    model::WideTimecode p;
    for (int i = 0; i < 2; ++i) model::wide_timecode_add(p, tc(0, 0, 0, 20), FrameRate::fps25);
    EXPECT_EQ(model::wide_timecode_text(p, FrameRate::fps25), "00:00:01:15");
}

TEST(FrameRateBytes, HeaderBytesNameTheRates) {
    for (FrameRate r : all_rates) EXPECT_EQ(model::frame_rate_of_byte(static_cast<uint8_t>(r)), r);
    // 4 and 255 name no rate and give nullopt instead of some default.
    EXPECT_EQ(model::frame_rate_of_byte(4), std::nullopt);
    EXPECT_EQ(model::frame_rate_of_byte(255), std::nullopt);
}

// A label's media frame: its frames at the log's rate less those of the media's start time code.
TEST(MediaFrame, LabelsToTheFramesOfTheMedia) {
    // A label before the media's start gives a negative frame, not an error: 00:59:59:24 against a
    // start of 01:00:00:00 is -1.
    struct Case {
        FrameRate r;
        const char* start;  // the media's timecode tag ("" none)
        Timecode label;
        long frame;
    };
    const Case cases[] = {
        {FrameRate::fps25, "01:00:00:00", {1, 0, 0, 13}, 13},
        {FrameRate::fps25, "", {0, 0, 2, 3}, 53},
        {FrameRate::fps25, "01:00:00:00", {0, 59, 59, 24}, -1},
        {FrameRate::fps30, "00:00:10:00", {0, 0, 10, 29}, 29},
        {FrameRate::fps24, "10:00:00:00", {10, 1, 0, 0}, 1440},
        // Drop-frame: a minute that is no tenth has 1798 labels; 01:01:00;02 follows 01:00:59;29.
        {FrameRate::fps2997df, "01:00:00;00", {1, 1, 0, 2}, 1800},
        {FrameRate::fps2997df, "00:59:59;28", {1, 0, 0, 0}, 2},
        {FrameRate::fps2997df, "01:00:00;00", {1, 10, 0, 0}, 17982},
        {FrameRate::fps2997df, "01:00:00:00", {1, 0, 0, 5}, 5},  // ':' in a drop-frame tag
    };
    for (const Case& c : cases) {
        // An empty tag counts as a start of 0 and must not reach media_start_frames_of, which
        // refuses it, as checked below; value() would then throw.
        const long start = *c.start ? model::media_start_frames_of(c.start, c.r).value() : 0;
        EXPECT_EQ(model::media_frame_of(c.label, c.r, start), c.frame)
            << c.start << " " << model::timecode_text(c.label, c.r);
    }
    // Refused in turn: no text, minute 60, frame 25 at a rate whose last is 24, a character left
    // over, and dashes for colons.
    for (const char* bad : {"", "01:60:00:00", "01:00:00:25", "01:00:00:00x", "01-00-00-00"})
        EXPECT_FALSE(model::media_start_frames_of(bad, FrameRate::fps25)) << bad;
}

}  // namespace
