/*
 * Checks the model's block operations, marks, colours, sorting and record clearing on small
 * in-memory scene lists. A helper builds a list whose descriptions hold each scene's first
 * position, an operation rearranges it, and a second helper reads the descriptions back as
 * integers, so a single vector comparison shows which scene went where. Positions passed to the
 * operations count from 0, while the descriptions count from 1. The tests share no state, as each
 * builds its own lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "model/reel_info.h"
#include "model/scene_ops.h"

using namespace model;

namespace {

// A list of n scenes numbered 1 to n in their descriptions.
SceneList numbered(int n) {
    // Descriptions go straight into the record array and the count is set last; n must fit that
    // array. The largest list built this way has 490 scenes.
    SceneList l;
    for (int i = 0; i < n; ++i) std::snprintf(l.scenes[i].description, sizeof l.scenes[i].description, "%d", i + 1);
    l.set_count(n);
    return l;
}

// Only the first count() records are read, so anything a delete leaves behind the end of the list
// does not show.
std::vector<int> order(const SceneList& l) {
    std::vector<int> v;
    for (int i = 0; i < l.count(); ++i) v.push_back(std::atoi(l.scenes[i].description));
    return v;
}

// Fields run hours, minutes, seconds, frames. The cast is needed because braces refuse to narrow
// an int to int8_t.
Timecode secs(int s) { return {0, 0, static_cast<int8_t>(s), 0}; }

// --- copy, move, delete ---

TEST(BlockOps, MoveAndCopyOfBlock2To4BeforeScene8) {
    // The arguments are first position, block length and target, all from 0: 1, 3, 7 takes scenes
    // 2 to 4 and puts them before scene 8. The target refers to the list as it stood before the
    // block was taken out.
    SceneList l = numbered(10);
    EXPECT_TRUE(scenes_move(l, 1, 3, 7));
    EXPECT_EQ(order(l), (std::vector<int>{1, 5, 6, 7, 2, 3, 4, 8, 9, 10}));

    SceneList c = numbered(10);
    EXPECT_TRUE(scenes_copy(c, 1, 3, 7));
    EXPECT_EQ(order(c), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 2, 3, 4, 8, 9, 10}));
}

// Here the target lies before the block, so scenes 2 to 6 shift up by three places while 7 to 9
// drop to position 1.
TEST(BlockOps, MoveBeforeAnEarlierScene) {
    SceneList l = numbered(10);
    EXPECT_TRUE(scenes_move(l, 6, 3, 1));  // 7-9 before 2
    EXPECT_EQ(order(l), (std::vector<int>{1, 7, 8, 9, 2, 3, 4, 5, 6, 10}));
}

// Targets 1 and 4 are the two edges of the block at 1 to 3: the move succeeds and changes nothing.
// A target strictly between the edges, such as 2 or 3, is refused with the list unchanged.
TEST(BlockOps, MoveOnTheBlockOrJustAfterItOrInsideItLeavesTheList) {
    const std::vector<int> same = order(numbered(10));
    for (int d : {1, 4}) {  // the block's first scene, the scene just after it
        SceneList l = numbered(10);
        EXPECT_TRUE(scenes_move(l, 1, 3, d)) << d;
        EXPECT_EQ(order(l), same) << d;
    }
    // Inside the block, also for a block at the end of the list, where taking the block out
    // first would leave the target past the end.
    for (auto [f, n, d] : {std::tuple{1, 3, 2}, {1, 3, 3}, {7, 3, 8}, {7, 3, 9}, {0, 10, 5}}) {
        SceneList l = numbered(10);
        EXPECT_FALSE(scenes_move(l, f, n, d)) << f << " " << d;
        EXPECT_EQ(order(l), same) << f << " " << d;
    }
}

// The inserted scenes must be 2, 3, 4 as they stood before the call. Copying in place one by one
// would pick up scenes already shifted or overwritten, because the target at 2 splits the source
// block.
TEST(BlockOps, CopyInsideTheBlockCopiesTheBlockAsItWas) {
    SceneList l = numbered(5);
    EXPECT_TRUE(scenes_copy(l, 1, 3, 2));
    EXPECT_EQ(order(l), (std::vector<int>{1, 2, 2, 3, 4, 3, 4, 5}));
}

// The limit is 499 scenes: 490 + 10 = 500 is refused as a whole, with nothing copied, while 490 +
// 9 = 499 fits.
TEST(BlockOps, CopyStopsShortOf500Scenes) {
    SceneList l = numbered(490);
    EXPECT_FALSE(scenes_copy(l, 0, 10, 5));
    EXPECT_EQ(l.count(), 490);
    EXPECT_EQ(order(l), order(numbered(490)));
    EXPECT_TRUE(scenes_copy(l, 0, 9, 5));
    EXPECT_EQ(l.count(), 499);
}

TEST(BlockOps, DeleteAtTheEndAndInTheMiddle) {
    SceneList l = numbered(10);
    EXPECT_TRUE(scenes_delete(l, 7, 3));
    EXPECT_EQ(order(l), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(scenes_delete(l, 1, 2));
    EXPECT_EQ(order(l), (std::vector<int>{1, 4, 5, 6, 7}));
}

// In turn: a negative start, a block past the end (9 + 2 = 11 of 10), an empty block, a target
// past the end and a negative target. Copy and move must both refuse, and the list stays as it
// was.
TEST(BlockOps, BlocksOutsideTheListAreRefused) {
    for (auto [f, n, d] : {std::tuple{-1, 2, 0}, {9, 2, 0}, {0, 0, 0}, {2, 2, 11}, {2, 2, -1}}) {
        SceneList l = numbered(10);
        EXPECT_FALSE(scenes_copy(l, f, n, d));
        EXPECT_FALSE(scenes_move(l, f, n, d));
        EXPECT_EQ(order(l), order(numbered(10)));
    }
    SceneList l = numbered(10);
    EXPECT_FALSE(scenes_delete(l, 8, 3));
    EXPECT_EQ(l.count(), 10);
}

// --- marks ---

TEST(Marks, SetAndClearARange) {
    // The range is half-open: 1, 4 marks positions 1, 2 and 3. The copy taken first shows that
    // other flags and the colour field survive.
    SceneList l = numbered(6);
    const SceneList before = l;
    EXPECT_TRUE(scenes_mark_range(l, 1, 4, true));
    for (int i = 0; i < 6; ++i) {
        const bool in = i >= 1 && i < 4;
        EXPECT_EQ((l.scenes[i].scene_flags & flag_marked) != 0, in) << i;
        EXPECT_EQ(l.scenes[i].scene_flags & ~flag_marked, before.scenes[i].scene_flags) << "only the mark changes";
        EXPECT_EQ(l.scenes[i].file_colour, before.scenes[i].file_colour) << "no colour is kept in the record";
    }
    EXPECT_TRUE(scenes_mark_range(l, 1, 4, true));  // already marked still counts
    EXPECT_TRUE(scenes_mark_range(l, 0, 6, false));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(l.scenes[i].scene_flags & flag_marked, 0) << i;
    // An empty range reports false and marks nothing, so scene 3 must still be clear afterwards.
    EXPECT_FALSE(scenes_mark_range(l, 0, 0, true));
    EXPECT_FALSE(scenes_mark_range(l, 3, 3, true));
    EXPECT_EQ(l.scenes[3].scene_flags & flag_marked, 0);
}

// The attribute of a scene: the selection role wins, then the mark; the other flags play no part.
TEST(SceneColour, SelectionThenMarkThenNormal) {
    // The three attributes are normal, marked and selected, in that order. Distinct values let a
    // wrong choice show at once.
    const SceneColours c{0x17, 0x4E, 0x70};
    for (const uint8_t other : {uint8_t{0}, flag_in_block, record_mode_bits, uint8_t{0xE0}}) {
        EXPECT_EQ(scene_colour(other, c, false), 0x17) << int(other);
        EXPECT_EQ(scene_colour(other | flag_marked, c, false), 0x4E) << int(other);
        EXPECT_EQ(scene_colour(other, c, true), 0x70) << int(other);
        EXPECT_EQ(scene_colour(other | flag_marked, c, true), 0x70) << int(other);
    }
    // The range holds its first position but not its end: 3 and 4 are in, 2 and 5 are out. Equal
    // ends make it empty, as does the default value.
    const SceneRange r{3, 5};
    EXPECT_FALSE(r.holds(2));
    EXPECT_TRUE(r.holds(3));
    EXPECT_TRUE(r.holds(4));
    EXPECT_FALSE(r.holds(5));
    EXPECT_TRUE((SceneRange{}).empty());
    EXPECT_TRUE((SceneRange{4, 4}).empty());
    EXPECT_FALSE((SceneRange{}).holds(0));
}

// --- sort ---

TEST(Sort, ByDurationInTheOrderTheExchangeSortGives) {
    // The expected result follows from comparing each position with the later ones and swapping on
    // a strictly smaller value: 5 3 5 1 becomes 3 5 5 1, then 1 5 5 3, then 1 3 5 5. That is the 3
    // returned; sorting again returns 0.
    SceneList l = numbered(4);
    const int d[] = {5, 3, 5, 1};
    for (int i = 0; i < 4; ++i) l.scenes[i].duration = secs(d[i]);
    EXPECT_EQ(scenes_sort_by(l, 0, 4, SortKey::duration), 3);
    // 1, 3, 5, 5: the two scenes of 5 seconds end in the reverse of their first order.
    EXPECT_EQ(order(l), (std::vector<int>{4, 2, 3, 1}));
    EXPECT_EQ(scenes_sort_by(l, 0, 4, SortKey::duration), 0);
}

TEST(Sort, ByStartAndEndCompareHoursFirst) {
    SceneList l = numbered(3);
    l.scenes[0].in_point = {1, 0, 0, 0};
    l.scenes[1].in_point = {0, 59, 59, 29};
    l.scenes[2].in_point = {0, 59, 59, 28};
    // The end points are the start points in reverse order, so sorting by end must leave 1, 2, 3
    // where sorting by start gives 3, 2, 1. The copy e is taken before the first sort.
    for (int i = 0; i < 3; ++i) l.scenes[i].out_point = l.scenes[2 - i].in_point;
    SceneList e = l;
    scenes_sort_by(l, 0, 3, SortKey::start);
    EXPECT_EQ(order(l), (std::vector<int>{3, 2, 1}));
    scenes_sort_by(e, 0, 3, SortKey::end);
    EXPECT_EQ(order(e), (std::vector<int>{1, 2, 3}));
}

TEST(Sort, OnlyTheRangeIsSorted) {
    SceneList l = numbered(6);
    // Durations fall from 10 to 5 seconds, so a sort reaching beyond positions 2 to 4 would also
    // move scenes 1, 2 or 6.
    for (int i = 0; i < 6; ++i) l.scenes[i].duration = secs(10 - i);
    scenes_sort_by(l, 2, 5, SortKey::duration);
    EXPECT_EQ(order(l), (std::vector<int>{1, 2, 5, 4, 3, 6}));
}

TEST(Sort, ByDescriptionIgnoresLetterCaseOnly) {
    SceneList l;
    const char* d[] = {"Banana", "ball2", "apple", "Ball"};
    for (int i = 0; i < 4; ++i) std::strcpy(l.scenes[i].description, d[i]);
    l.set_count(4);
    scenes_sort_by(l, 0, 4, SortKey::description);
    std::vector<std::string> got;
    for (int i = 0; i < 4; ++i) got.push_back(l.scenes[i].description);
    // With case folded, Ball is a prefix of ball2 and sorts before it, and ball2 precedes Banana
    // because L comes before N.
    EXPECT_EQ(got, (std::vector<std::string>{"apple", "Ball", "ball2", "Banana"}));
}

TEST(Sort, DescriptionCompare) {
    struct Case {
        const char *a, *b;
        int want;
    } cases[] = {
        {"apple", "APPLE", 0}, {"Ball", "ball2", -1}, {"", "a", -1},
        {"", "", 0},           {"[", "z", 1},  // '[' (91) after 'Z' (90): only letters fold
        {"_", "a", 1},                         // '_' (95) after 'A' (65), although before 'a' (97)
        {"\x82", "z", 1},                      // characters from 128 count above all others
        {"a b", "ab", -1},
    };
    for (const auto& c : cases) {
        const int r = description_compare(c.a, c.b, 58);
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1 before the
        // comparison.
        EXPECT_EQ((r > 0) - (r < 0), c.want) << c.a << " / " << c.b;
    }
    char full_a[58], full_b[58];  // fields without their zero end at the field's size
    std::memset(full_a, 'x', sizeof full_a);
    std::memset(full_b, 'X', sizeof full_b);
    // With no zero byte in either array, the size argument alone stops the comparison; reading on
    // would leave the arrays.
    EXPECT_EQ(description_compare(full_a, full_b, sizeof full_a), 0);
}

// --- reel information ---

TEST(ReelInfoRecord, ClearZeroesAll138Bytes) {
    ReelInfo r;
    // Filling the record with a non-zero byte first makes a byte that the clearing misses visible.
    std::memset(static_cast<void*>(&r), 0x5A, sizeof r);
    reel_info_clear(r);
    const auto* b = reinterpret_cast<const unsigned char*>(&r);
    EXPECT_TRUE(std::all_of(b, b + sizeof r, [](unsigned char c) { return c == 0; }));
}

}  // namespace
