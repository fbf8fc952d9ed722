// Undo and redo in the scene list editor: U takes back every kind of change of the list and its
// reel information, Ctrl R does it again, each with the cursor, the window, the name and the unsaved
// mark as they were, and row 25 says what was undone or done again until the next key.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "support/log_env.h"

using namespace logtest;
using scntest::pad80;
using zmtest::Ran;

namespace {

// What an undo gives back.
struct ListState {
    Bytes scenes;
    int top = 0, row = 0;
    Bytes reel;
    std::string name;
    bool is_log = true, modified = false;
    bool operator==(const ListState&) const = default;
};

ListState state_of(LogEnv& e) {
    ListState s;
    s.scenes = e.records();
    s.top = e.L().top();
    s.row = e.L().cursor_row();
    const auto* r = reinterpret_cast<const uint8_t*>(&e.Z().doc.reel);
    s.reel.assign(r, r + sizeof e.Z().doc.reel);
    s.name = e.Z().doc.current_file;
    s.is_log = e.Z().doc.is_log();
    s.modified = e.Z().modified();
    return s;
}

// The same without the window: what a chain of steps gives back whatever the moves between them.
ListState content(ListState s) {
    s.top = s.row = 0;
    return s;
}

std::string describe(const ListState& s) {
    std::ostringstream o;
    o << s.scenes.size() / 83 << " scenes, window " << s.top << " row " << s.row << ", " << s.name
      << (s.is_log ? " log" : " pick list") << (s.modified ? " modified" : " unmodified");
    return o.str();
}

std::string prompt(LogEnv& e) {
    std::string t = e.row(25);
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

// Where the change is made: in the editor, or by an item of a menu.
enum class Where { editor, file_menu, editor_menu, search_menu };

struct UndoCase {
    const char* name;
    Where where;
    std::vector<int> keys;
    const char* what;  // the change as row 25 names it
    std::function<void(LogEnv&)> prepare = [](LogEnv&) {};
};

// 30 scenes "Scene 1" to "Scene 30", scene 8 under the cursor (window from scene 4, row 5),
// saved as C:\REEL1.LOG.
struct UndoEnv : LogEnv {
    UndoEnv() {
        fill(30);
        std::strcpy(Z().doc.current_file, "C:\\REEL1.LOG");
        Z().doc.reel = reel("R1", "OLD", "Coast");
        L().place(3, 5);
        Z().doc.history_reset();
        show();
    }
    Ran change(Where w, const std::vector<int>& k) {
        keys(k);
        switch (w) {
            case Where::editor: return run([&] { zemra::scene_editor(Z()); });
            case Where::file_menu: return run([&] { zemra::file_commands(Z()); });
            case Where::editor_menu: return run([&] { zemra::editor_commands(Z()); });
            case Where::search_menu: return run([&] { zemra::search_commands(Z()); });
        }
        return Ran::returned;
    }
    void editor_keys(const std::vector<int>& k) { editor(k); }
};

const std::vector<UndoCase>& undo_cases() {
    static const std::vector<UndoCase> cases = {
        {"TypedScene", Where::editor, ks({"A", key::enter, key::enter, key::enter, key::esc}), "typed scene 31"},
        {"InsertedScene", Where::editor, ks({"I", key::enter, key::enter, "new", key::enter}), "inserted scene 8"},
        {"EditedScene", Where::editor, ks({"E", key::enter, key::enter, "x", key::enter}), "edit of scene 8"},
        {"Mark", Where::editor, ks({"M"}), "mark of scene 8"},
        {"Unmark", Where::editor, ks({key::enter}), "unmark of scene 8",
         [](LogEnv& e) { e.L().scenes[7].scene_flags |= model::flag_marked; }},
        {"RecordMode", Where::editor, ks({"R", "V", key::enter}), "record mode of scene 8"},
        {"Trim", Where::editor, ks({"T", "I", "0001", key::enter}), "trim of scene 8"},
        {"BlockCopy", Where::editor, ks({"B", key::down, key::down, key::enter, key::pgup, "C"}),
         "block copy of 3 scenes"},
        {"BlockMove", Where::editor, ks({"B", key::down, key::down, key::enter, key::home, "M"}),
         "block move of 3 scenes"},
        {"BlockDelete", Where::editor, ks({"B", key::down, key::down, key::enter, "D"}), "block delete of 3 scenes"},
        {"BlockSetMark", Where::editor, ks({"B", key::down, key::enter, key::f5, "M"}), "mark of 2 scenes"},
        {"SetMark", Where::editor, ks({key::f5, "M"}), "mark of 30 scenes"},
        {"SetUnmark", Where::editor, ks({key::f5, "U"}), "unmark of 30 scenes",
         [](LogEnv& e) {
             for (int i = 0; i < 30; i += 3) e.L().scenes[static_cast<size_t>(i)].scene_flags |= model::flag_marked;
         }},
        {"SetHour", Where::editor, ks({key::f5, "H", "7", key::enter}), "Set Hour of 30 scenes",
         [](LogEnv& e) { e.Z().prefs.flags.set(model::Preference::auto_hour); }},
        {"SetRecordMode", Where::editor, ks({key::f5, "R", "1", key::enter}), "record mode of 30 scenes"},
        {"Sort", Where::editor, ks({key::f5, "S", "R"}), "sort of 30 scenes"},
        {"SortWhileChoosingABlock", Where::editor, ks({"B", key::f5, "S", "R", key::esc}), "sort of 30 scenes"},
        {"FindMarks", Where::editor, ks({"F", "Scene 1", key::enter, key::enter, "Y", "N", "Y", key::esc}),
         "mark of 2 scenes found"},
        {"ReadFile", Where::editor_menu, ks({"R", "A", key::enter, key::enter}), "Read file of 5 scenes",
         [](LogEnv& e) { e.put("MORE.LOG", log_of(5, [](int i) { return numbered("More", i); }).bytes()); }},
        {"ReelInformation", Where::file_menu, ks({"R", key::enter, "X", key::enter, key::esc}), "reel information"},
        {"Search", Where::search_menu, ks({"S"}), "search of 3 scenes",
         [](LogEnv& e) {
             screen::copy_field(e.Z().search.params.search_string1, "cat");
             e.put("A.LOG", log_of(3, [](int i) { return numbered("cat", i); }).bytes());
         }},
    };
    return cases;
}

class Undo : public ::testing::TestWithParam<UndoCase> {};

// Each change, then U: the list, its window, its reel information, name and unsaved mark as they
// were, and the window drawn from its top; then Ctrl R: all of it as after the change.
TEST_P(Undo, TakesTheChangeBackAndRedoDoesItAgain) {
    const UndoCase& c = GetParam();
    UndoEnv e;
    c.prepare(e);
    const ListState before = state_of(e);
    e.change(c.where, c.keys);
    const ListState after = state_of(e);
    ASSERT_FALSE(after == before) << "the keys changed nothing\n" << e.screen();
    EXPECT_TRUE(after.modified);

    e.editor_keys({'U'});
    EXPECT_TRUE(state_of(e) == before) << describe(state_of(e)) << "\nexpected " << describe(before) << "\n"
                                       << e.screen();
    EXPECT_EQ(prompt(e), std::string(" Undone: ") + c.what + ".");
    EXPECT_TRUE(e.shows_from(before.top));
    EXPECT_EQ(e.at(59, 24, 2), "  ") << "back at the state saved";
    EXPECT_EQ(e.host.display.cursor_row() + 1, 2 * before.row) << "the cursor on its scene";

    e.editor_keys({key::ctrl_r});
    EXPECT_TRUE(state_of(e) == after) << describe(state_of(e)) << "\nexpected " << describe(after) << "\n"
                                      << e.screen();
    EXPECT_EQ(prompt(e), std::string(" Redone: ") + c.what + ".");
    EXPECT_TRUE(e.shows_from(after.top));
    EXPECT_EQ(e.at(59, 24, 2), "* ");
}

INSTANTIATE_TEST_SUITE_P(Changes, Undo, ::testing::ValuesIn(undo_cases()),
                         [](const ::testing::TestParamInfo<UndoCase>& i) { return std::string(i.param.name); });

// Steps go back one at a time and on again in order; a change made after undoing leaves nothing
// to redo.
TEST(UndoSteps, BackAndOnInOrderAndANewChangeEndsTheRedo) {
    UndoEnv e;
    std::vector<ListState> states{state_of(e)};
    for (const std::vector<int>& k : {ks({"M"}), ks({key::down, "B", key::down, key::enter, "D"}),
                                      ks({"A", key::enter, key::enter, "one", key::enter, key::esc}),
                                      ks({key::home, "E", key::enter, key::enter, "two", key::enter})}) {
        e.editor_keys(k);
        states.push_back(state_of(e));
    }
    ASSERT_EQ(e.L().count(), 29);

    const char* const undone[] = {"edit of scene 1", "typed scene 29", "block delete of 2 scenes", "mark of scene 8"};
    for (int i = 0; i < 4; ++i) {
        e.editor_keys({'U'});
        EXPECT_TRUE(content(state_of(e)) == content(states[static_cast<size_t>(3 - i)]))
            << i << ": " << describe(state_of(e));
        EXPECT_EQ(prompt(e), std::string(" Undone: ") + undone[i] + ".");
    }
    e.editor_keys({'U'});
    EXPECT_EQ(prompt(e), " Nothing to undo.");
    EXPECT_TRUE(content(state_of(e)) == content(states[0]));
    for (int i = 1; i <= 4; ++i) {
        e.editor_keys({key::ctrl_r});
        EXPECT_TRUE(content(state_of(e)) == content(states[static_cast<size_t>(i)]))
            << i << ": " << describe(state_of(e));
    }
    e.editor_keys({key::ctrl_r});
    EXPECT_EQ(prompt(e), " Nothing to redo.");

    e.editor_keys({'U', 'U', key::home, 'M'});
    e.editor_keys({key::ctrl_r});
    EXPECT_EQ(prompt(e), " Nothing to redo.");
    EXPECT_TRUE(e.L().scenes[0].scene_flags & model::flag_marked);
    e.editor_keys({'U', 'U', 'U'});
    EXPECT_TRUE(content(state_of(e)) == content(states[0])) << describe(state_of(e));
}

// Each scene of one append is a step of its own: undone, the scene before it is under the cursor.
TEST(UndoSteps, EachSceneAppendedIsAStep) {
    UndoEnv e;
    e.editor_keys(
        ks({"A", key::enter, key::enter, "one", key::enter, key::enter, key::enter, "two", key::enter, key::esc}));
    ASSERT_EQ(e.L().count(), 32);
    e.editor_keys({'U'});
    EXPECT_EQ(prompt(e), " Undone: typed scene 32.");
    EXPECT_EQ(e.L().count(), 31);
    EXPECT_STREQ(e.L().scenes[30].description, "one");
    EXPECT_EQ(e.Z().cursor_scene(), 30) << "on the scene typed before";
    EXPECT_TRUE(e.shows_from(e.L().top()));
    e.editor_keys({'U'});
    EXPECT_EQ(prompt(e), " Undone: typed scene 31.");
    EXPECT_EQ(e.L().count(), 30);
    EXPECT_EQ(e.L().top(), 3);
    EXPECT_EQ(e.L().cursor_row(), 5) << "where A was pressed";
}

// The line stays until the next key, which then does what it does with the editor's own line.
TEST(UndoSteps, TheLineStaysUntilTheNextKey) {
    UndoEnv e;
    e.editor_keys(ks({"M", "U"}));
    EXPECT_EQ(prompt(e), " Undone: mark of scene 8.");
    e.editor_keys({key::down});
    EXPECT_EQ(e.row(25), pad80(" Append  Insert  Edit  Block  Mark  Recmode  Find  Trim  F5-F6-F7-F8  ESC"));
    EXPECT_EQ(e.L().cursor_row(), 6);
}

// A save keeps the history; the unsaved mark follows the state: it is clear exactly at a state
// that is in the file (loaded or saved), and a save under a name makes that state the file's.
TEST(UndoSteps, TheUnsavedMarkFollowsTheState) {
    UndoEnv e;
    e.put("REEL1.LOG", Bytes{});
    auto marked = [&] { return e.at(59, 24, 2) == "* "; };
    e.editor_keys(ks({"M", key::down, "M"}));  // two steps
    EXPECT_TRUE(marked());
    e.editor_keys({key::ctrl_s});  // saved at the second step
    EXPECT_FALSE(marked());
    EXPECT_FALSE(e.Z().modified());
    e.editor_keys({'U'});
    EXPECT_EQ(prompt(e), " Undone: mark of scene 9.") << "the save kept the history";
    EXPECT_TRUE(marked());
    EXPECT_TRUE(e.Z().modified());
    e.editor_keys({'U'});
    EXPECT_TRUE(marked()) << "the file no longer holds the state loaded";
    e.editor_keys({key::ctrl_r, key::ctrl_r});
    EXPECT_FALSE(marked());
    EXPECT_FALSE(e.Z().modified());

    // Two marks that cancel each other are still a change (as the list has always said), and
    // undoing both is back at the file.
    UndoEnv f;
    f.editor_keys(ks({"M", "M"}));
    EXPECT_TRUE(f.Z().modified());
    f.editor_keys(ks({"U", "U"}));
    EXPECT_FALSE(f.Z().modified());
}

// Each undo and redo counts as a change of the list for whatever watches it.
TEST(UndoSteps, UndoAndRedoAreChangesOfTheList) {
    UndoEnv e;
    const uint64_t g0 = e.Z().doc.generation();
    e.editor_keys(ks({"M"}));
    const uint64_t g1 = e.Z().doc.generation();
    EXPECT_GT(g1, g0);
    e.editor_keys({'U'});
    const uint64_t g2 = e.Z().doc.generation();
    EXPECT_GT(g2, g1);
    e.editor_keys({key::ctrl_r});
    const uint64_t g3 = e.Z().doc.generation();
    EXPECT_GT(g3, g2);
    e.editor_keys({key::down, key::up, 'U', key::ctrl_r, key::ctrl_r});
    EXPECT_EQ(e.Z().doc.generation(), g3 + 2) << "moving and a redo with nothing to redo are no change";
}

// A block delete of 56 scenes in a full list far down: undone, all 500 are back with the window
// and the cursor where they stood before the D.
TEST(UndoSteps, ABlockDeleteOf56ScenesInAFullList) {
    LogEnv e;
    e.fill(500);
    e.L().place(200, 4);
    e.Z().doc.history_reset();
    e.show();
    const ListState before = state_of(e);
    // From scene 204 to scene 259, where the cursor stands at D (the window from scene 249).
    std::vector<int> k = ks({"B"});
    k.insert(k.end(), 55, key::down);
    k.push_back(key::enter);
    k.push_back('D');
    e.editor(k);
    EXPECT_EQ(e.L().count(), 444);
    e.editor({'U'});
    EXPECT_EQ(prompt(e), " Undone: block delete of 56 scenes.");
    EXPECT_TRUE(state_of(e) == before) << describe(state_of(e)) << " expected " << describe(before);
    EXPECT_TRUE(e.shows_from(200));
    // Done again, the window as the delete left it: the scenes after the block from the top.
    e.editor({key::ctrl_r});
    EXPECT_EQ(e.L().count(), 444);
    EXPECT_EQ(e.L().top(), 248);
    EXPECT_STREQ(e.L().scenes[203].description, "Scene 260");
}

// Undoing a search brings the list searched from back, with its name, kind and reel information.
TEST(UndoSteps, ASearchUndoneGivesTheListBackUnderItsName) {
    UndoEnv e;
    e.editor_keys(ks({"M"}));
    const ListState changed = state_of(e);
    screen::copy_field(e.Z().search.params.search_string1, "cat");
    e.put("A.LOG", log_of(2, [](int i) { return numbered("cat", i); }).bytes());
    // The unsaved change given up at the save question.
    e.change(Where::search_menu, ks({"S", "N"}));
    EXPECT_STREQ(e.Z().doc.current_file, "C:\\NOFILE.PIK");
    e.editor_keys({'U'});
    EXPECT_EQ(prompt(e), " Undone: search of 2 scenes.");
    EXPECT_TRUE(state_of(e) == changed) << describe(state_of(e));
    EXPECT_NE(e.row(24).find("Log: REEL1.LOG"), std::string::npos) << e.row(24);
}

// Loading a list or starting a new one starts its own history.
TEST(UndoSteps, ALoadedOrNewListHasNothingToUndo) {
    UndoEnv e;
    e.editor_keys(ks({"M"}));
    e.put("OTHER.LOG", log_of(4, [](int i) { return numbered("other", i); }).bytes());
    e.change(Where::file_menu, ks({"L", "N", key::enter, key::enter}));
    ASSERT_EQ(e.L().count(), 4) << e.screen();
    e.editor_keys({'U'});
    EXPECT_EQ(prompt(e), " Nothing to undo.");
    e.editor_keys(ks({"M"}));
    e.change(Where::file_menu, ks({"N", "N"}));
    ASSERT_EQ(e.L().count(), 0);
    e.editor_keys({'U'});
    EXPECT_EQ(prompt(e), " Nothing to undo.");
}

}  // namespace
