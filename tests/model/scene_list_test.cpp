/*
 * Exercises the scene list: how many scenes it holds, which of them the eleven-row window shows
 * and where the cursor stands. Tables give a starting count, top and row, run one operation and
 * compare all three afterwards; a second set of tables does so for the cursor moves and their
 * answers. A long pseudo-random run then checks that the limits hold whatever the order of
 * operations. Scenes carry their number in the description, which lets the last tests read back
 * the order. Scene indexes and the top count from 0, cursor rows from 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/scene_ops.h"

using namespace model;

namespace {

// A list of n scenes numbered 1 to n in their descriptions, its window at top, cursor on row (on
// the slot after the last scene when that is where top and row point, as while appending).
SceneList numbered(int n, int top = 0, int row = 1) {
    SceneList l;
    for (int i = 0; i < n; ++i) std::snprintf(l.scenes[i].description, sizeof l.scenes[i].description, "%d", i + 1);
    l.set_count(n);
    // top + row - 1 is the index of the scene under the cursor. When it equals n the cursor is
    // past the last scene, where place would pull it back, so open_slot is used: 499 scenes with
    // top 489 and row 11 give 499. An empty list goes through place.
    if (n > 0 && top + row - 1 == n)
        l.open_slot();
    else
        l.place(top, row);
    return l;
}

// The tests mostly use 900, which numbered never gives out, so a new scene can be told from the
// old ones.
SceneRecord scene(int number) {
    SceneRecord r;
    std::snprintf(r.description, sizeof r.description, "%d", number);
    return r;
}

int number(const SceneList& l, int i) { return std::atoi(l.scenes[static_cast<size_t>(i)].description); }

// --- the count and the window after each operation ---

struct ListCase {
    // Also becomes part of the test's name, so it must be unique in its table and made of letters,
    // digits and underscores only.
    const char* name;
    int count, top, row;  // the list before
    // A plain function pointer carries no arguments of its own, which is why the operations below
    // take theirs as template parameters or work them out from the list.
    bool (*op)(SceneList&);
    bool done;
    int want_count, want_top, want_row;
};

class SceneListOps : public ::testing::TestWithParam<ListCase> {};

TEST_P(SceneListOps, CountAndWindowStayInsideTheList) {
    const ListCase& c = GetParam();
    SceneList l = numbered(c.count, c.top, c.row);
    EXPECT_EQ(c.op(l), c.done);
    EXPECT_EQ(l.count(), c.want_count);
    EXPECT_EQ(l.top(), c.want_top);
    EXPECT_EQ(l.cursor_row(), c.want_row);
    EXPECT_GE(l.count(), 0);
    EXPECT_LE(l.count(), max_scenes);
}

bool append(SceneList& l) { return l.append(scene(900)); }
bool insert_first(SceneList& l) { return l.insert(0, scene(900)); }
bool insert_after_last(SceneList& l) { return l.insert(l.count(), scene(900)); }
// An index equal to the count is still accepted and puts the scene last; one more is refused,
// since it would leave a gap.
bool insert_past_end(SceneList& l) { return l.insert(l.count() + 1, scene(900)); }
// A delete as the block command does it: the scenes out, then the window fitted.
template <int F, int N>
bool delete_fit(SceneList& l) {
    // The answer is kept from the delete, as the fit gives none. With 12 scenes, top 1 and row 11,
    // deleting 5 leaves 7: the top falls to 0 because 7 scenes do not fill the window, and the row
    // to 7, the last scene.
    const bool done = scenes_delete(l, F, N);
    l.window_fit();
    return done;
}
// Works out the index from the count. Going from 500 to 499 scenes lowers the highest top from 489
// to 488, so the window moves back by one while the cursor stays on row 11.
bool delete_last_fit(SceneList& l) {
    const bool done = scenes_delete(l, l.count() - 1, 1);
    l.window_fit();
    return done;
}
// The target is the place after the last scene. A move needs no room, so it succeeds in a full
// list.
bool move_first_ten_to_end(SceneList& l) { return scenes_move(l, 0, 10, l.count()); }
// A copy that would bring the count to 500 is refused, although an append from 499 to 500 is
// taken. The limit for copying is thus one scene lower.
bool copy_first(SceneList& l) { return scenes_copy(l, 0, 1, 0); }
// Returns true only to fit the table's function type, as do reset, set_count, clear and fit below.
bool sort_all(SceneList& l) {
    scenes_sort_by(l, 0, l.count(), SortKey::description);
    return true;
}
// Unlike set_count, this sends the window back to the first scene. Both hold the number to the
// list's limits, so 600 becomes 500 and -1 becomes 0.
template <int N>
bool reset(SceneList& l) {
    l.reset(N);
    return true;
}
// The window stays where it was when the count grows: 30 scenes made 40 still show top 5 with the
// cursor on row 4.
template <int N>
bool set_count(SceneList& l) {
    l.set_count(N);
    return true;
}
bool clear(SceneList& l) {
    l.clear();
    return true;
}
// C is a scene index. A scene already in view only takes the cursor: 9 under top 5 is row 9 - 5 +
// 1 = 5, and the answer is false. Otherwise the scene becomes the top one, unless that passes the
// last full window: 25 of 30 is held to top 19, which puts the cursor on row 25 - 19 + 1 = 7.
template <int C>
bool bring(SceneList& l) {
    return l.bring(C);
}
bool fit(SceneList& l) {
    l.window_fit();
    return true;
}

INSTANTIATE_TEST_SUITE_P(Table, SceneListOps,
                         ::testing::Values(
                             // appending and inserting: the window stays; a full list takes nothing
                             ListCase{"AppendToEmpty", 0, 0, 1, append, true, 1, 0, 1},
                             ListCase{"AppendFillsTheList", 499, 489, 11, append, true, 500, 489, 11},
                             ListCase{"AppendToFull", 500, 489, 11, append, false, 500, 489, 11},
                             ListCase{"InsertIntoEmpty", 0, 0, 1, insert_first, true, 1, 0, 1},
                             ListCase{"InsertAfterLast", 11, 0, 11, insert_after_last, true, 12, 0, 11},
                             ListCase{"InsertPastTheEnd", 0, 0, 1, insert_past_end, false, 0, 0, 1},
                             ListCase{"InsertIntoFull", 500, 0, 1, insert_first, false, 500, 0, 1},
                             // deleting: the top comes back to the last full window, the cursor onto a scene
                             ListCase{"DeleteLastOfFullCursorOnLastRow", 500, 489, 11, delete_last_fit, true, 499, 488,
                                      11},
                             ListCase{"DeleteWithTopAtTheEnd", 12, 1, 11, delete_fit<0, 5>, true, 7, 0, 7},
                             ListCase{"DeleteEverything", 3, 0, 3, delete_fit<0, 3>, true, 0, 0, 1},
                             ListCase{"DeleteFromEmpty", 0, 0, 1, delete_fit<0, 1>, false, 0, 0, 1},
                             ListCase{"DeleteKeepsAFullWindow", 30, 5, 4, delete_fit<20, 5>, true, 25, 5, 4},
                             // moving, copying and sorting keep or refuse the count
                             ListCase{"MoveInFull", 500, 489, 11, move_first_ten_to_end, true, 500, 489, 11},
                             ListCase{"CopyInFull", 500, 0, 1, copy_first, false, 500, 0, 1},
                             ListCase{"CopyThatWouldFill", 499, 0, 1, copy_first, false, 499, 0, 1},
                             ListCase{"SortFull", 500, 489, 11, sort_all, true, 500, 489, 11},
                             ListCase{"SortEmpty", 0, 0, 1, sort_all, true, 0, 0, 1},
                             // a load or a search: the window at the first scene; counts held to 0..max_scenes
                             ListCase{"LoadAfterTopAtTheEnd", 500, 489, 11, reset<20>, true, 20, 0, 1},
                             ListCase{"LoadOfNothing", 12, 1, 11, reset<0>, true, 0, 0, 1},
                             ListCase{"LoadPastFull", 0, 0, 1, reset<600>, true, 500, 0, 1},
                             ListCase{"LoadBelowEmpty", 5, 0, 3, reset<-1>, true, 0, 0, 1},
                             ListCase{"CountKeepsTheWindow", 30, 5, 4, set_count<40>, true, 40, 5, 4},
                             ListCase{"CountPastFull", 30, 5, 4, set_count<501>, true, 500, 5, 4},
                             ListCase{"ClearFull", 500, 489, 11, clear, true, 0, 0, 1},
                             // bringing a scene into view: true when the window moves
                             ListCase{"BringSceneInView", 30, 5, 1, bring<9>, false, 30, 5, 5},
                             ListCase{"BringSceneAbove", 30, 5, 4, bring<2>, true, 30, 2, 1},
                             ListCase{"BringSceneBelow", 30, 0, 1, bring<12>, true, 30, 12, 1},
                             ListCase{"BringSceneNearTheEnd", 30, 0, 1, bring<25>, true, 30, 19, 7},
                             ListCase{"BringLastOfFull", 500, 0, 1, bring<499>, true, 500, 489, 11},
                             ListCase{"BringInShortList", 5, 0, 1, bring<4>, false, 5, 0, 5},
                             ListCase{"FitLeavesAFittingWindow", 500, 489, 11, fit, true, 500, 489, 11},
                             ListCase{"FitOfEmpty", 0, 0, 5, fit, true, 0, 0, 1}),
                         [](const ::testing::TestParamInfo<ListCase>& i) { return std::string(i.param.name); });

// --- the editor's moves ---

struct MoveCase {
    const char* name;
    int count, top, row;
    WindowChange (SceneList::*move)();
    // none means that the window stood still, even if the cursor moved inside it; back_one and
    // on_one are a scroll by a single scene; moved is the answer for pages, home and end.
    WindowChange want_change;
    int want_top, want_row;
};

class SceneListMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(SceneListMoves, AnswerWhatTheWindowDid) {
    const MoveCase& c = GetParam();
    SceneList l = numbered(c.count, c.top, c.row);
    // The parentheses around l.*c.move are required, because a call binds tighter than the member
    // pointer operator.
    EXPECT_EQ((l.*c.move)(), c.want_change);
    EXPECT_EQ(l.top(), c.want_top);
    EXPECT_EQ(l.cursor_row(), c.want_row);
}

using WC = WindowChange;
// A page first takes the cursor to the edge row and turns only from there, by ten, so one scene
// stays in view. From top 15 of 30 the next page would be 25 but stops at 30 - 11 = 19. An answer
// of moved does not prove a new top: end on a long list gives it even when the window is already
// there, while page_down at the end gives none.
INSTANTIATE_TEST_SUITE_P(Table, SceneListMoves,
                         ::testing::Values(
                             // an empty list: the cursor stays on the first row
                             MoveCase{"EmptyEnd", 0, 0, 1, &SceneList::end, WC::none, 0, 1},
                             MoveCase{"EmptyPageDown", 0, 0, 1, &SceneList::page_down, WC::none, 0, 1},
                             MoveCase{"EmptyDown", 0, 0, 1, &SceneList::down, WC::none, 0, 1},
                             MoveCase{"EmptyUp", 0, 0, 1, &SceneList::up, WC::none, 0, 1},
                             // a short list: the window never moves
                             MoveCase{"ShortEnd", 5, 0, 1, &SceneList::end, WC::none, 0, 5},
                             MoveCase{"ShortDownOnLast", 5, 0, 5, &SceneList::down, WC::none, 0, 5},
                             MoveCase{"ShortHome", 5, 0, 4, &SceneList::home, WC::none, 0, 1},
                             MoveCase{"TenPageDown", 10, 0, 1, &SceneList::page_down, WC::none, 0, 10},
                             // a long list: by one at the edges, by ten a page
                             MoveCase{"LongDownScrolls", 30, 0, 11, &SceneList::down, WC::on_one, 1, 11},
                             MoveCase{"LongUpScrolls", 30, 4, 1, &SceneList::up, WC::back_one, 3, 1},
                             MoveCase{"LongUpInside", 30, 4, 6, &SceneList::up, WC::none, 4, 5},
                             MoveCase{"LongPageDownToLastRow", 30, 0, 3, &SceneList::page_down, WC::none, 0, 11},
                             MoveCase{"LongPageDownByTen", 30, 0, 11, &SceneList::page_down, WC::moved, 10, 11},
                             MoveCase{"LongPageDownStops", 30, 15, 11, &SceneList::page_down, WC::moved, 19, 11},
                             MoveCase{"LongPageUpByTen", 30, 15, 1, &SceneList::page_up, WC::moved, 5, 1},
                             MoveCase{"LongPageUpStops", 30, 5, 1, &SceneList::page_up, WC::moved, 0, 1},
                             MoveCase{"LongHomeMoves", 30, 19, 8, &SceneList::home, WC::moved, 0, 1},
                             MoveCase{"LongEndRedraws", 30, 19, 11, &SceneList::end, WC::moved, 19, 11},
                             // a full list at its end: nothing further
                             MoveCase{"FullDownAtTheEnd", 500, 489, 11, &SceneList::down, WC::none, 489, 11},
                             MoveCase{"FullPageDownAtTheEnd", 500, 489, 11, &SceneList::page_down, WC::none, 489, 11},
                             MoveCase{"FullEnd", 500, 0, 1, &SceneList::end, WC::moved, 489, 11}),
                         [](const ::testing::TestParamInfo<MoveCase>& i) { return std::string(i.param.name); });

// --- placing the window ---

TEST(SceneListWindow, PlaceHoldsTheWindowInsideTheList) {
    // The top is held to 0 up to count - 11, or to 0 in a shorter list, and the row to the scenes
    // in view. The two are held separately: top 25 and row 3 of 30 become 19 and 3, so the cursor
    // lands on scene 21 rather than 27.
    struct Case {
        int count, top, row, want_top, want_row;
    };
    const Case cases[] = {
        {30, 5, 4, 5, 4}, {30, 25, 3, 19, 3}, {30, -2, 0, 0, 1},       {30, 3, 14, 3, 11},  {5, 3, 9, 0, 5},
        {0, 4, 4, 0, 1},  {11, 1, 11, 0, 11}, {500, 499, 11, 489, 11}, {500, -3, -1, 0, 1},
    };
    for (const Case& c : cases) {
        SceneList l = numbered(c.count);
        l.place(c.top, c.row);
        EXPECT_EQ(l.top(), c.want_top) << c.count << " " << c.top << " " << c.row;
        EXPECT_EQ(l.cursor_row(), c.want_row) << c.count << " " << c.top << " " << c.row;
    }
}

// The slot's index is the count, and the window moves only as far as needed to show it: with 10
// scenes it is row 11 under top 0, with 11 it is row 11 under top 1. That top is one past the last
// full window, which is allowed only until the append fills the slot.
TEST(SceneListWindow, TheSlotAfterTheLastSceneTakesTheNextAppend) {
    struct Case {
        int count, want_top, want_row;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{10, 0, 11}, Case{11, 1, 11}, Case{30, 20, 11}, Case{499, 489, 11}}) {
        SceneList l = numbered(c.count, 0, 1);
        ASSERT_TRUE(l.open_slot()) << c.count;
        EXPECT_EQ(l.top(), c.want_top) << c.count;
        EXPECT_EQ(l.cursor_row(), c.want_row) << c.count;
        EXPECT_EQ(l.cursor_scene(), c.count) << c.count;
        ASSERT_TRUE(l.append(scene(900)));
        EXPECT_EQ(l.cursor_scene(), c.count) << "the cursor on the new scene";
        EXPECT_EQ(number(l, c.count), 900);
    }
    // With no room for another scene there is no slot, and the refusal leaves the window alone.
    SceneList full = numbered(max_scenes, 489, 11);
    EXPECT_FALSE(full.open_slot());
    EXPECT_EQ(full.top(), 489);
    EXPECT_EQ(full.cursor_row(), 11);
}

// --- the invariants, whatever comes ---

// Count within 0..max_scenes, the top within the last full window, the cursor on a window row
// and on a scene when there is one.
::testing::AssertionResult consistent(const SceneList& l) {
    // Not to be asked while the cursor is on the open slot: there the cursor's index equals the
    // count and a long list's top is one too far, so both checks would fail.
    const int n = l.count();
    if (n < 0 || n > max_scenes) return ::testing::AssertionFailure() << "count " << n;
    if (l.top() < 0 || l.top() > std::max(0, n - list_rows))
        return ::testing::AssertionFailure() << "top " << l.top() << " of " << n;
    if (l.cursor_row() < 1 || l.cursor_row() > list_rows)
        return ::testing::AssertionFailure() << "row " << l.cursor_row();
    if (n > 0 && l.cursor_scene() >= n)
        return ::testing::AssertionFailure() << "cursor on " << l.cursor_scene() << " of " << n;
    return ::testing::AssertionSuccess();
}

TEST(SceneListInvariants, HoldAfterEveryOperationOnShortLongAndFullLists) {
    // The starting counts lie around the edges: empty, one scene, just under, at and over the
    // eleven rows, and up to the full 500.
    for (const int start : {0, 1, 10, 11, 12, 30, 489, 499, 500}) {
        SceneList l = numbered(start, start, 11);  // place holds an impossible window
        ASSERT_TRUE(consistent(l)) << start;
        // The seed depends only on the starting count, so a build goes through the same steps on
        // every run and a failure can be repeated.
        uint32_t seed = 12345u + static_cast<uint32_t>(start);
        auto next = [&](int m) {
            // The unsigned arithmetic wraps by definition. The lowest bits of such a generator
            // repeat quickly, so the result is taken from bit 8 up. It lies in 0 to m - 1, and m
            // must not be 0.
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 8) % static_cast<uint32_t>(m));
        };
        for (int step = 0; step < 600; ++step) {
            const int n = l.count();
            const int op = next(16);
            switch (op) {
                case 0: l.home(); break;
                case 1: l.up(); break;
                case 2: l.page_up(); break;
                case 3: l.end(); break;
                case 4: l.down(); break;
                case 5: l.page_down(); break;
                // Tops from -10 to 509 and rows from -4 to 15 reach past both ends of what place
                // has to hold.
                case 6: l.place(next(max_scenes + 20) - 10, next(20) - 4); break;
                case 7:
                    // Needs a scene to bring, and next(0) would divide by zero.
                    if (n > 0) l.bring(next(n));
                    break;
                case 8: l.set_count(next(max_scenes + 20) - 10); break;
                case 9: l.reset(next(40)); break;
                case 10: l.append(scene(step)); break;
                // Indexes run from -1 to n + 1, one outside the valid places on either side.
                // Refusals are fine here, since only the state afterwards is judged.
                case 11: l.insert(next(n + 3) - 1, scene(step)); break;
                case 12:
                    // Short lists lose at most 3 scenes at a time so that they are not emptied at
                    // once, long ones up to 60. The start may be n itself, where there is nothing
                    // to delete. The fit has to come before the check below.
                    scenes_delete(l, next(n + 1), 1 + next(n < 20 ? 3 : 60));
                    l.window_fit();
                    break;
                case 13: scenes_copy(l, next(n + 1), 1 + next(5), next(n + 1)); break;
                case 14: scenes_move(l, next(n + 1), 1 + next(5), next(n + 1)); break;
                case 15:
                    // An append as the editor types it: on the slot, then the scene, or ESC.
                    if (l.open_slot()) {
                        EXPECT_EQ(l.cursor_scene(), l.count());
                        // Either branch takes the cursor off the slot in the right way: the append
                        // puts a scene under it, and end goes back to the last scene.
                        if (next(2))
                            l.append(scene(step));
                        else
                            l.end();
                    }
                    break;
            }
            ASSERT_TRUE(consistent(l)) << "from " << start << ", step " << step << ", operation " << op;
        }
    }
}

// --- where the scenes land ---

TEST(SceneListScenes, AppendAndInsertPutTheSceneWhereAsked) {
    // Each index refers to the list as it stands at that moment: after 10 goes in front, index 2
    // lies between scenes 1 and 2, so 20 lands there.
    SceneList l = numbered(3);
    ASSERT_TRUE(l.append(scene(4)));
    ASSERT_TRUE(l.insert(0, scene(10)));
    ASSERT_TRUE(l.insert(2, scene(20)));
    ASSERT_TRUE(l.insert(l.count(), scene(30)));
    std::vector<int> got;
    for (int i = 0; i < l.count(); ++i) got.push_back(number(l, i));
    EXPECT_EQ(got, (std::vector<int>{10, 1, 20, 2, 3, 4, 30}));
}

TEST(SceneListScenes, ARefusedInsertLeavesTheScenesAsTheyWere) {
    SceneList l = numbered(max_scenes);
    EXPECT_TRUE(l.full());
    EXPECT_FALSE(l.insert(0, scene(900)));
    EXPECT_FALSE(l.append(scene(900)));
    // Both ends are read because a shift made before the refusal would show at the last place,
    // which would hold 499 instead of 500.
    EXPECT_EQ(number(l, 0), 1);
    EXPECT_EQ(number(l, max_scenes - 1), max_scenes);
}

}  // namespace
