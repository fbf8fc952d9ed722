// The history on its own: long random runs of every kind of change of the list, undone and done
// again in random order, always land on the state the list had there; the block bit is no change;
// the depth and the budget keep the newest steps.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model/scene_ops.h"
#include "state/state.h"

namespace {

using model::SceneRecord;
using zemra::Change;
using zemra::ChangeKind;
using zemra::Document;
using zemra::History;

SceneRecord scene(int i) {
    SceneRecord r;
    r.in_point = {1, static_cast<int8_t>(i % 60), 0, 0};
    r.out_point = {1, static_cast<int8_t>(i % 60), 30, 0};
    model::duration_from_points(r);
    r.scene_flags = model::default_record_mode;
    std::snprintf(r.description, sizeof r.description, "Scene %d", i);
    return r;
}

// Everything a step gives back.
struct State {
    std::vector<uint8_t> bytes;
    bool operator==(const State&) const = default;
};

State state_of(const Document& d) {
    State s;
    auto add = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        s.bytes.insert(s.bytes.end(), b, b + n);
    };
    for (int i = 0; i < d.list.count(); ++i) {
        SceneRecord r = d.list.scenes[static_cast<size_t>(i)];
        r.scene_flags &= static_cast<uint8_t>(~model::flag_in_block);
        add(&r, sizeof r);
    }
    const int window[] = {d.list.count(), d.list.top(), d.list.cursor_row(), d.is_log()};
    add(window, sizeof window);
    add(&d.reel, sizeof d.reel);
    add(d.current_file, std::strlen(d.current_file));
    return s;
}

// One random change of d (sometimes none at all), as the program's commands make them.
void random_change(Document& d, std::mt19937& rnd, int& serial) {
    model::SceneList& l = d.list;
    auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(rnd() % static_cast<unsigned>(n)); };
    const int n = l.count();
    switch (rnd() % 12) {
        case 0:  // typed
            d.checkpoint({ChangeKind::typed_scene, n + 1});
            if (l.append(scene(++serial))) d.set_modified();
            break;
        case 1:  // inserted
            d.checkpoint({ChangeKind::inserted_scene, 1});
            if (l.insert(pick(n + 1), scene(++serial))) d.set_modified();
            break;
        case 2:  // edited: a few bytes of one scene
            if (n == 0) break;
            d.checkpoint({ChangeKind::edited_scene, 1});
            l.scenes[static_cast<size_t>(pick(n))].description[pick(20)] = static_cast<char>('a' + pick(26));
            d.set_modified();
            break;
        case 3: {
            d.checkpoint({ChangeKind::block_copy, 1});
            const int f = pick(n), c = 1 + pick(std::min(20, n - f));
            if (model::scenes_copy(l, f, c, pick(n))) d.set_modified();
            break;
        }
        case 4: {
            d.checkpoint({ChangeKind::block_move, 1});
            const int f = pick(n), c = 1 + pick(std::min(30, n - f));
            if (model::scenes_move(l, f, c, pick(n))) d.set_modified();
            break;
        }
        case 5: {
            d.checkpoint({ChangeKind::block_delete, 1});
            const int f = pick(n), c = 1 + pick(std::min(15, n - f));
            if (n > 0 && model::scenes_delete(l, f, c)) d.set_modified();
            l.window_fit();
            break;
        }
        case 6: {  // marks over a range, the block bit set on the way (as while a block is chosen)
            const int f = pick(n), e = f + pick(n - f + 1);
            for (int i = f; i < e; ++i) l.scenes[static_cast<size_t>(i)].scene_flags |= model::flag_in_block;
            d.checkpoint({ChangeKind::marks_set, e - f});
            if (model::scenes_mark_range(l, f, e, rnd() % 2 == 0)) d.set_modified();
            for (SceneRecord& r : l.scenes) r.scene_flags &= static_cast<uint8_t>(~model::flag_in_block);
            break;
        }
        case 7:  // sort of the whole list by a random key
            d.checkpoint({ChangeKind::sort, n});
            if (model::scenes_sort_by(l, 0, n, static_cast<model::SortKey>(pick(4))) > 0) d.set_modified();
            break;
        case 8:  // hour of every scene
            d.checkpoint({ChangeKind::hour_set, n});
            for (int i = 0; i < n; ++i) l.scenes[static_cast<size_t>(i)].in_point.hours = static_cast<int8_t>(pick(3));
            d.set_modified();
            break;
        case 9:  // the reel information
            d.checkpoint({ChangeKind::reel_info, 0});
            d.reel.project[pick(30)] = static_cast<char>('A' + pick(26));
            d.set_modified();
            break;
        case 10: {  // a search: another list under another name
            d.checkpoint({ChangeKind::search, Change::counted_from_change});
            const int found = pick(40);
            for (int i = 0; i < found; ++i) l.scenes[static_cast<size_t>(i)] = scene(++serial);
            l.reset(found);
            std::snprintf(d.current_file, sizeof d.current_file, "C:\\FOUND%d.PIK", serial % 7);
            d.flags.set(model::ListFlag::is_log, rnd() % 2 == 0);
            model::reel_info_clear(d.reel);
            d.set_modified();
            break;
        }
        default:  // a command that changes nothing
            d.checkpoint({ChangeKind::trim, 1});
            break;
    }
    d.settle();
}

// Each step's states: the list just before it (the cursor where the user had moved it) and just
// after it.
struct Step {
    State before, after;
};

TEST(History, RandomChangesUndoneAndDoneAgainLandOnTheStatesTheListHad) {
    for (const unsigned seed : {1u, 2u, 3u, 20261220u}) {
        std::mt19937 rnd(seed);
        Document d;
        std::strcpy(d.current_file, "C:\\REEL1.LOG");
        for (int i = 0; i < 120; ++i) d.list.append(scene(i));
        d.history_reset();
        std::vector<Step> steps;
        size_t at = 0;  // steps applied
        int serial = 1000;
        for (int round = 0; round < 1500; ++round) {
            const unsigned what = rnd() % 10;
            if (what < 4) {
                // The cursor goes somewhere first, as the user moves it.
                if (d.list.count() > 0)
                    d.list.place(static_cast<int>(rnd() % static_cast<unsigned>(d.list.count())),
                                 1 + static_cast<int>(rnd() % model::list_rows));
                const State before = state_of(d);
                random_change(d, rnd, serial);
                if (state_of(d) == before) continue;  // no change, no step
                steps.resize(at);
                steps.push_back({before, state_of(d)});
                ++at;
                continue;
            }
            if (what < 7) {
                const auto done = d.undo();
                ASSERT_EQ(done.has_value(), at > 0) << seed << " round " << round;
                if (!done) continue;
                --at;
                ASSERT_TRUE(state_of(d) == steps[at].before) << seed << " round " << round << " at " << at;
            } else {
                const auto done = d.redo();
                ASSERT_EQ(done.has_value(), at < steps.size()) << seed << " round " << round;
                if (!done) continue;
                ++at;
                ASSERT_TRUE(state_of(d) == steps[at - 1].after) << seed << " round " << round << " at " << at;
            }
        }
        // All the way back and on again.
        while (d.undo()) ASSERT_TRUE(state_of(d) == steps[--at].before) << seed << " at " << at;
        EXPECT_EQ(at, 0u);
        while (d.redo()) ASSERT_TRUE(state_of(d) == steps[at++].after) << seed << " at " << at;
        EXPECT_EQ(at, steps.size());
        EXPECT_GT(steps.size(), 200u) << "the run made changes";
    }
}

// Only the bit of a block changed, or the cursor moved: no step.
TEST(History, TheBlockBitAndTheCursorAreNoChange) {
    Document d;
    for (int i = 0; i < 20; ++i) d.list.append(scene(i));
    d.history_reset();
    d.checkpoint({ChangeKind::block_delete, 3});
    d.list.scenes[4].scene_flags |= model::flag_in_block;
    d.list.place(5, 3);
    d.settle();
    EXPECT_FALSE(d.undo());
    EXPECT_EQ(d.history.bytes(), 0u);
}

// A list the history first sees unchanged (the program's start) is as clean as a list loaded:
// undone back to it, nothing is unsaved; one first seen changed stays unsaved.
TEST(History, TheListFirstSeenIsWhereItStarts) {
    for (const bool changed_before : {false, true}) {
        Document d;
        for (int i = 0; i < 5; ++i) d.list.append(scene(i));
        if (changed_before) d.set_modified();
        d.checkpoint({ChangeKind::marked_scene, 1});
        d.list.scenes[0].scene_flags |= model::flag_marked;
        d.set_modified();
        d.settle();
        ASSERT_TRUE(d.undo());
        EXPECT_EQ(d.modified(), changed_before);
        EXPECT_FALSE(d.list.scenes[0].scene_flags & model::flag_marked);
        ASSERT_TRUE(d.redo());
        EXPECT_TRUE(d.modified());
    }
}

// A change nobody announced is a step of its own all the same.
TEST(History, AnUnannouncedChangeIsAStep) {
    Document d;
    for (int i = 0; i < 5; ++i) d.list.append(scene(i));
    d.history_reset();
    d.list.scenes[2].description[0] = 'X';
    d.checkpoint({ChangeKind::typed_scene, 6});
    d.list.append(scene(9));
    d.settle();
    EXPECT_EQ(d.undo(), (Change{ChangeKind::typed_scene, 6}));
    EXPECT_EQ(d.undo(), (Change{ChangeKind::change, 1}));
    EXPECT_EQ(d.list.scenes[2].description[0], 'S');
    EXPECT_EQ(zemra::change_text(Change{ChangeKind::change, 1}), "change of the list");
}

// The depth keeps the newest steps; beyond the least depth the budget does too.
TEST(History, DepthAndBudgetKeepTheNewestSteps) {
    auto run = [](History::Limits limits, int changes) {
        Document d;
        d.history = History(limits);
        for (int i = 0; i < 100; ++i) d.list.append(scene(i));
        d.history_reset();
        for (int i = 0; i < changes; ++i) {
            d.checkpoint({ChangeKind::sort, 100});
            model::scenes_sort_by(d.list, 0, 100, i % 2 ? model::SortKey::start : model::SortKey::description);
            d.settle();
        }
        return d;
    };
    Document deep = run({.depth = 50, .min_depth = 10, .budget = size_t{1} << 30}, 80);
    EXPECT_EQ(deep.history.undo_steps(), 50u);
    Document tight = run({.depth = 50, .min_depth = 10, .budget = 1}, 80);
    EXPECT_EQ(tight.history.undo_steps(), 10u);
    int undone = 0;
    while (tight.undo()) ++undone;
    EXPECT_EQ(undone, 10);
    // The default keeps far more than a thousand steps of one scene each.
    Document d;
    for (int i = 0; i < 500; ++i) d.list.append(scene(i));
    d.history_reset();
    for (int i = 0; i < 3000; ++i) {
        d.checkpoint({ChangeKind::edited_scene, 1});
        d.list.scenes[static_cast<size_t>(i % 500)].description[10] = static_cast<char>('a' + i % 26);
        d.settle();
    }
    EXPECT_EQ(d.history.undo_steps(), 3000u);
}

TEST(History, TheLinesOfTheChanges) {
    const struct {
        Change c;
        const char* text;
    } cases[] = {
        {{ChangeKind::block_delete, 56}, "block delete of 56 scenes"},
        {{ChangeKind::block_copy, 1}, "block copy of 1 scene"},
        {{ChangeKind::typed_scene, 12}, "typed scene 12"},
        {{ChangeKind::find_marks, 3}, "mark of 3 scenes found"},
        {{ChangeKind::hour_set, 500}, "Set Hour of 500 scenes"},
        {{ChangeKind::reel_info, 0}, "reel information"},
        {{ChangeKind::search, 0}, "search of 0 scenes"},
    };
    for (const auto& c : cases) EXPECT_EQ(zemra::change_text(c.c), c.text);
}

}  // namespace
