#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/scene_ops.h"

using namespace model;

namespace {

// A list of n scenes numbered 1 to n in their descriptions, its window at top, cursor on row.
SceneList numbered(int n, int top = 0, int row = 1) {
    SceneList l;
    for (int i = 0; i < n; ++i) std::snprintf(l.scenes[i].description, sizeof l.scenes[i].description, "%d", i + 1);
    l.set_count(n);
    l.top_scene = static_cast<int16_t>(top);
    l.cursor_row = static_cast<int16_t>(row);
    return l;
}

SceneRecord scene(int number) {
    SceneRecord r;
    std::snprintf(r.description, sizeof r.description, "%d", number);
    return r;
}

int number(const SceneList& l, int i) { return std::atoi(l.scenes[static_cast<size_t>(i)].description); }

// --- the count and the window after each operation ---

struct ListCase {
    const char* name;
    int count, top, row;  // the list before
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
    EXPECT_EQ(l.top_scene, c.want_top);
    EXPECT_EQ(l.cursor_row, c.want_row);
    EXPECT_GE(l.count(), 0);
    EXPECT_LE(l.count(), max_scenes);
}

bool append(SceneList& l) { return l.append(scene(900)); }
bool insert_first(SceneList& l) { return l.insert(0, scene(900)); }
bool insert_after_last(SceneList& l) { return l.insert(l.count(), scene(900)); }
bool insert_past_end(SceneList& l) { return l.insert(l.count() + 1, scene(900)); }
// A delete as the block command does it: the scenes out, then the window fitted.
template <int F, int N>
bool delete_fit(SceneList& l) {
    const bool done = scenes_delete(l, F, N);
    l.window_fit();
    return done;
}
bool delete_last_fit(SceneList& l) {
    const bool done = scenes_delete(l, l.count() - 1, 1);
    l.window_fit();
    return done;
}
bool move_first_ten_to_end(SceneList& l) { return scenes_move(l, 0, 10, l.count()); }
bool copy_first(SceneList& l) { return scenes_copy(l, 0, 1, 0); }
bool sort_all(SceneList& l) {
    scenes_sort_by(l, 0, l.count(), SortKey::description);
    return true;
}
template <int N>
bool reset(SceneList& l) {
    l.reset(N);
    return true;
}
template <int N>
bool set_count(SceneList& l) {
    l.set_count(N);
    return true;
}
bool clear(SceneList& l) {
    l.clear();
    return true;
}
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

// --- where the scenes land ---

TEST(SceneListScenes, AppendAndInsertPutTheSceneWhereAsked) {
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
    EXPECT_EQ(number(l, 0), 1);
    EXPECT_EQ(number(l, max_scenes - 1), max_scenes);
}

}  // namespace
