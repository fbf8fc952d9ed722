/*
 * Draws scenes and runs the editor on scripted keys, then compares the list, the cursor and the
 * 80-column screen with what the keys should have left. A scene takes two screen rows, so list row
 * r lies on rows 2r and 2r + 1, and the window holds 11 scenes from the zero-based index top. The
 * scene under the cursor is therefore top + row - 1. When a script runs out, the editor returns no
 * result and leaves the screen as it stood, which lets a test look into an unfinished entry; a
 * script that ends in Esc tests the state after leaving.
 */
#include <gtest/gtest.h>

#include "scenes/entry.h"
#include "support/scene_env.h"

using namespace scntest;

namespace {

// --- the two rows of a scene ---

TEST(SceneDraw, TwoRowsInTheirColumnsPaddedToColumn80) {
    SceneEnv env;
    // Puts the scene added next at index 122, so its number, 123, fills the three-digit column.
    env.fill(122);
    SceneRecord& r = env.add(tc(1, 2, 3, 4), tc(1, 2, 13, 14), "Opening shot, harbour at dawn");
    // Video and the second audio track without the first: the names close up to "V A2" with no gap
    // for A1, and the blanks go to the end of the field.
    r.scene_flags = model::flag_video | model::flag_audio2;
    std::strcpy(r.reel_id, "A1");
    std::strcpy(r.reel_code, "TAPE01");
    // The arguments are list row 4, which is screen rows 8 and 9, and the zero-based scene index.
    zemra::scene_draw(env.Z(), 4, 122);

    EXPECT_EQ(env.row(8), pad80("123 01:02:03:04   Opening shot, harbour at dawn")) << env.screen();
    // The middle time is the duration, out point minus in point: 01:02:13:14 less 01:02:03:04 is
    // 00:00:10:10.
    EXPECT_EQ(env.row(9), pad80("    01:02:13:14   -00:00:10:10-    V A2       A1    TAPE01")) << env.screen();
    EXPECT_EQ(env.at(1, 8, 3), "123");
    EXPECT_EQ(env.at(5, 8, 11), "01:02:03:04");
    EXPECT_EQ(env.at(19, 8, 12), "Opening shot");
    EXPECT_EQ(env.at(5, 9, 11), "01:02:13:14");
    EXPECT_EQ(env.at(20, 9, 11), "00:00:10:10");
    EXPECT_EQ(env.at(36, 9, 7), "V A2   ");
    EXPECT_EQ(env.at(47, 9, 2), "A1");
    EXPECT_EQ(env.at(53, 9, 6), "TAPE01");
    // Covers the padding too, since the colour has to reach column 80 even where there is no text.
    for (int x = 1; x <= 80; ++x) {
        ASSERT_EQ(env.attr(x, 8), env.Z().scr.colours.normal) << x;
        ASSERT_EQ(env.attr(x, 9), env.Z().scr.colours.normal) << x;
    }
}

TEST(SceneDraw, MarkedSceneInTheMarkedColourAndLongDescriptionKeptToItsRow) {
    SceneEnv env;
    // The description starts in column 19, so 57 characters end in column 75 and must not run on
    // to the second row.
    std::string desc(57, 'x');
    env.add(tc(0, 0, 0, 0), tc(0, 0, 1, 0), desc.c_str(), true);
    zemra::scene_draw(env.Z(), 1, 0);
    EXPECT_EQ(env.row(2), pad80("  1 00:00:00:00   " + desc));
    EXPECT_EQ(env.attr(1, 2), env.Z().scr.colours.marked);
    // The last column of the second row, so together with the check above both rows are seen to
    // take the marked colour.
    EXPECT_EQ(env.attr(80, 3), env.Z().scr.colours.marked);
    EXPECT_EQ(env.row(4), pad80(""));  // the next scene's rows are untouched
}

TEST(ListDraw, BlankRowsAfterTheLastScene) {
    SceneEnv env;
    env.fill(3);
    zemra::list_draw(env.Z(), 0);
    // With top 1 only scenes 2 and 3 remain, on list rows 1 and 2. List row 3, screen row 6, held
    // scene 3 before and has to be wiped.
    zemra::list_draw(env.Z(), 1);  // draws over the rows of the earlier call
    EXPECT_TRUE(env.shows_from(1));
    EXPECT_EQ(env.attr(1, 6), env.Z().scr.colours.normal);
}

// --- moving over the list ---

struct NavCase {
    const char* name;
    int n, top, row;
    std::vector<int> keys;
    int want_top, want_row;
};

class Navigate : public ::testing::TestWithParam<NavCase> {};

TEST_P(Navigate, MovesCursorAndWindow) {
    const auto& c = GetParam();
    SceneEnv env;
    env.fill(c.n);
    env.L().place(c.top, c.row);
    env.show();
    std::vector<int> k = c.keys;
    // Esc makes the editor return, so a key that had ended it early or opened a dialogue would
    // show up in the result.
    k.push_back(key::esc);
    EXPECT_EQ(env.editor(k), zemra::MenuExit::back);
    EXPECT_EQ(env.L().top(), c.want_top);
    EXPECT_EQ(env.L().cursor_row(), c.want_row);
    // The position alone could be right while the screen was not redrawn, so the rows are compared
    // as well.
    EXPECT_TRUE(env.shows_from(c.want_top));
}

// The first Page Down or Page Up goes to the edge of the window, and only from the edge does it
// page. It pages by ten, so one scene stays in view: from top 0 it gives top 10, and scene 11
// moves from the last row to the first. The top stops at 30 - 11 = 19, so paging from 15 gives 19
// and not 25, and upwards it stops at 0. A list shorter than the window never scrolls, and its
// cursor stops on the last scene.
INSTANTIATE_TEST_SUITE_P(
    Keys, Navigate,
    ::testing::Values(NavCase{"FiveEndGoesToRow5", 5, 0, 1, {key::end}, 0, 5},
                      NavCase{"FiveDownOnLastRowStays", 5, 0, 1, {key::end, key::down}, 0, 5},
                      NavCase{"FivePgDnGoesToLast", 5, 0, 2, {key::pgdn}, 0, 5},
                      NavCase{"FiveUpMovesTheCursor", 5, 0, 4, {key::up, key::up}, 0, 2},
                      NavCase{"FiveUpOnFirstRowStays", 5, 0, 1, {key::up, key::pgup}, 0, 1},
                      NavCase{"ThirtyDownScrollsOneScene", 30, 0, 11, {key::down}, 1, 11},
                      NavCase{"ThirtyDownThenPgDn", 30, 0, 11, {key::down, key::pgdn}, 11, 11},
                      NavCase{"ThirtyPgDnPagesByTen", 30, 0, 11, {key::pgdn}, 10, 11},
                      NavCase{"ThirtyPgDnFirstToRow11", 30, 0, 3, {key::pgdn}, 0, 11},
                      NavCase{"ThirtyPgDnStopsAtTheEnd", 30, 15, 11, {key::pgdn, key::pgdn}, 19, 11},
                      NavCase{"ThirtyEndShowsTheLastEleven", 30, 0, 1, {key::end}, 19, 11},
                      NavCase{"ThirtyDownAtTheEndStays", 30, 19, 11, {key::down}, 19, 11},
                      NavCase{"ThirtyPgUpOnRow1FromTop5", 30, 5, 1, {key::pgup}, 0, 1},
                      NavCase{"ThirtyPgUpFirstToRow1", 30, 15, 6, {key::pgup}, 15, 1},
                      NavCase{"ThirtyPgUpPagesByTen", 30, 15, 1, {key::pgup}, 5, 1},
                      NavCase{"ThirtyUpScrollsOneScene", 30, 3, 1, {key::up, key::up}, 1, 1},
                      NavCase{"ThirtyHome", 30, 19, 8, {key::home}, 0, 1},
                      NavCase{"ThirtyRoundTrip", 30, 0, 1, {key::end, key::up, key::home, key::down, key::down}, 0, 3},
                      NavCase{"EmptyEnd", 0, 0, 1, {key::end}, 0, 1}, NavCase{"EmptyPgDn", 0, 0, 1, {key::pgdn}, 0, 1},
                      NavCase{"EmptyDownUp", 0, 0, 1, {key::down, key::up}, 0, 1},
                      NavCase{"OtherKeysDoNothing", 30, 4, 5, {key::f10, key::f4, key::f9, key::left, key::ins}, 4, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Navigate, DownScrollsTheListAreaByOneScene) {
    SceneEnv env;
    env.fill(30);
    env.L().place(env.L().top(), 11);
    env.show();
    // Takes away the hints left by drawing the list, so that those counted below come from the
    // Down key.
    env.host.display.take_scroll_hints();
    env.editor({key::down, key::esc});
    const auto hints = env.host.display.take_scroll_hints();
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].top, 1);
    EXPECT_EQ(hints[0].bottom, 22);
    EXPECT_EQ(hints[0].lines, 2);
    // Scrolling leaves the last list row to be drawn anew, here with scene 12.
    EXPECT_EQ(env.at(1, 22, 3), " 12");
}

TEST(Editor, EmptyListIgnoresKeysThatNeedScenesAndAppendStartsOnRow1) {
    SceneEnv env;
    env.Z().prefs.flags.set(model::Preference::auto_hour);
    env.show();
    // If one of these letters opened a dialogue, the Esc would close that instead, and the editor
    // would not return back.
    EXPECT_EQ(env.editor(ks({key::end, "MERTF", key::enter, key::esc})), zemra::MenuExit::back) << env.screen();
    EXPECT_EQ(env.L().cursor_row(), 1);  // no scene to stand on: the first row
    EXPECT_FALSE(env.Z().modified());
    // A on the empty list: the new scene's rows open on list row 1.
    env.editor(ks({key::end, "A"}));
    EXPECT_EQ(env.L().cursor_row(), 1);
    // The number column stays blank while the scene is being typed.
    EXPECT_EQ(env.at(1, 2, 15), "    00:00:00:00") << env.screen();
}

// --- the key loop ---

TEST(Editor, ShowsItsPromptAndRestoresTheMenuPromptOnLeaving) {
    SceneEnv env;
    // No keys at all: the editor draws its prompt and is still inside when the script ends.
    EXPECT_EQ(env.editor({}), std::nullopt);
    EXPECT_EQ(env.Z().scr.current_prompt, 12);
    EXPECT_EQ(env.at(1, 25, 16), " Append  Insert ");

    SceneEnv env2;
    EXPECT_EQ(env2.editor({key::esc}), zemra::MenuExit::back);
    // Leaving has to put back the menu's prompt and hide the cursor, or the menu would show the
    // editor's keys.
    EXPECT_EQ(env2.Z().scr.current_prompt, 11);
    EXPECT_EQ(env2.at(1, 25, 8), " F3-edit");
    EXPECT_FALSE(env2.host.display.cursor_visible());
}

TEST(Editor, LeavesOnEscAndTheAltMenuKeysOnly) {
    using zemra::MenuExit;
    const std::pair<int, MenuExit> cases[] = {{key::esc, MenuExit::back},
                                              {key::alt_f, MenuExit::file_menu},
                                              {key::alt_e, MenuExit::editor_menu},
                                              {key::alt_s, MenuExit::search_menu},
                                              {key::alt_u, MenuExit::utilities_menu},
                                              {key::alt_x, MenuExit::quit}};
    for (const auto& [k, want] : cases) {
        SceneEnv env;
        env.fill(3);
        env.show();
        // The three keys in front have to be passed over; if one of them ended the editor, its
        // result would come before that of k.
        EXPECT_EQ(env.editor({key::f10, key::alt_q, key::alt_a, k}), want);
    }
}

TEST(Editor, EnterTwiceLeavesTheSceneUnmarkedButModified) {
    SceneEnv env;
    env.fill(3);
    env.L().place(env.L().top(), 2);
    env.show();
    // These two columns hold the sign for unsaved changes, blank at first and "* " at the end of
    // this test.
    ASSERT_EQ(env.at(59, 24, 2), "  ");
    env.editor({key::enter});
    EXPECT_TRUE(env.L().scenes[1].scene_flags & model::flag_marked);
    // Scene 2 is on screen rows 4 and 5, and the colour has to change on both.
    EXPECT_EQ(env.attr(1, 4), env.Z().scr.colours.marked);
    EXPECT_EQ(env.attr(80, 5), env.Z().scr.colours.marked);

    SceneEnv env2;
    env2.fill(3);
    env2.L().place(env2.L().top(), 2);
    env2.show();
    // Enter and M are the same switch, and the small m shows that letters are taken in either
    // case.
    env2.editor({key::enter, 'm', key::esc});
    const auto& s = env2.L().scenes[1];
    EXPECT_FALSE(s.scene_flags & model::flag_marked);
    EXPECT_EQ(zemra::scene_attr(env2.Z(), 1), env2.Z().scr.colours.normal);
    EXPECT_EQ(env2.attr(1, 4), env2.Z().scr.colours.normal);
    // The flags are back where they began, yet the list counts as changed: the switch itself sets
    // the sign, with no comparison to the earlier state.
    EXPECT_TRUE(env2.Z().modified());
    EXPECT_EQ(env2.at(59, 24, 2), "* ");
    EXPECT_EQ(env2.L().cursor_row(), 2);
}

TEST(Editor, FunctionKeysReachTheModeSwitches) {
    SceneEnv env;
    env.editor({key::f6});
    EXPECT_EQ(env.at(34, 24, 15), "IN-DURATION    ");
    // The environment is kept between the calls, so the presses add up. Three of F6 go once round
    // the three entry modes, and two of F7 return the trim direction to plus.
    env.editor({key::f6, key::f7});
    EXPECT_EQ(env.at(34, 24, 15), "DURATION-OUT   ");
    EXPECT_EQ(env.at(49, 24, 10), "Trim -    ");
    env.editor({key::f6, key::f7, key::esc});
    EXPECT_EQ(env.at(34, 24, 15), "IN-OUT         ");
    EXPECT_EQ(env.at(49, 24, 10), "Trim +    ");
    EXPECT_EQ(env.Z().prefs.entry_mode, model::entry_mode_at_start);
}

TEST(Editor, RecordModeKeysTurnEveryTrackOff) {
    SceneEnv env;
    env.fill(2);
    env.show();
    // The scene starts with all three tracks on, and V, 1 and 2 each switch one off. Enter stores
    // the result, and the Esc after it leaves the editor.
    EXPECT_EQ(env.editor(ks({"r", "V12", key::enter, key::esc})), zemra::MenuExit::back);
    EXPECT_EQ(env.L().scenes[0].scene_flags & model::record_mode_bits, 0);
    EXPECT_EQ(env.at(36, 3, 7), "       ") << env.screen();
    EXPECT_TRUE(env.Z().modified());
    // Only the scene under the cursor is changed.
    EXPECT_EQ(env.L().scenes[1].scene_flags, model::default_record_mode);
}

TEST(Editor, RecordModeCancelledOrUnchangedStoresNothing) {
    // The first script cancels, so its first Esc closes the dialogue and the second leaves the
    // editor. The other two confirm a mode equal to the stored one, V pressed twice cancelling
    // itself out, and that must not count as a change.
    for (const auto& script : {ks({"R", "V", key::esc, key::esc}), ks({"R", "VV", key::enter, key::esc}),
                               ks({"R", key::f2, key::enter, key::esc})}) {
        SceneEnv env;
        env.fill(1);
        env.show();
        EXPECT_EQ(env.editor(script), zemra::MenuExit::back);
        EXPECT_EQ(env.L().scenes[0].scene_flags, model::default_record_mode);
        EXPECT_FALSE(env.Z().modified());
        EXPECT_EQ(env.at(36, 3, 7), "V A1 A2");
    }
}

// --- appending and inserting from the editor ---

// Three ENTERs type a scene: in point, out point (both as prepared) and the description.
std::vector<int> scenes_typed(int n) { return std::vector<int>(3 * n, key::enter); }

TEST(EditorAppend, EscOnThe11thSceneLeavesTheCursorOnScene10) {
    SceneEnv env;
    env.fill(10);
    env.show();
    // The first Esc gives up the new scene and the second leaves the editor. The cursor stood on
    // row 11 for the new scene and has to come back to row 10, the last one that holds a scene.
    EXPECT_EQ(env.editor(ks({"A", key::esc, key::esc})), zemra::MenuExit::back);
    EXPECT_EQ(env.L().count(), 10);
    EXPECT_EQ(env.L().top(), 0);
    EXPECT_EQ(env.L().cursor_row(), 10);
    EXPECT_TRUE(env.shows_from(0));

    SceneEnv env2;
    // With 11 scenes the window has to scroll to top 1 to make room for the twelfth, and Esc has
    // to undo that scroll.
    env2.fill(11);
    env2.show();
    env2.editor(ks({"a", key::esc, key::esc}));
    EXPECT_EQ(env2.L().top(), 0);
    EXPECT_EQ(env2.L().cursor_row(), 11);
    EXPECT_TRUE(env2.shows_from(0));
}

TEST(EditorAppend, AShowsTheLastScenesWhileIOnAnEmptyListShowsTheFirst) {
    SceneEnv a;
    auto k = ks({"A"});
    auto typed15 = scenes_typed(15);
    k.insert(k.end(), typed15.begin(), typed15.end());
    // Appending goes on after each scene, so one Esc is needed for the sixteenth slot and another
    // for the editor.
    k.push_back(key::esc);
    k.push_back(key::esc);
    EXPECT_EQ(a.editor(k), zemra::MenuExit::back);
    EXPECT_EQ(a.L().count(), 15);
    // The last eleven of 15 scenes start at index 15 - 11 = 4.
    EXPECT_EQ(a.L().top(), 4);
    EXPECT_EQ(a.L().cursor_row(), 11);
    EXPECT_TRUE(a.shows_from(4));
    EXPECT_EQ(a.at(1, 24, 7), "   15  ");

    SceneEnv i;
    k[0] = 'I';
    EXPECT_EQ(i.editor(k), zemra::MenuExit::back);
    EXPECT_EQ(i.L().count(), 15);
    EXPECT_EQ(i.L().top(), 0);
    EXPECT_EQ(i.L().cursor_row(), 11);
    EXPECT_TRUE(i.shows_from(0));
}

TEST(EditorAppend, ScrollsWhileAppendingPastRow11) {
    SceneEnv env;
    env.fill(11);
    env.show();
    auto k = ks({"A"});
    auto t = scenes_typed(2);
    k.insert(k.end(), t.begin(), t.end());
    env.editor(k);  // the keys run out in the third new scene
    // Six Enters complete two scenes, 11 + 2 = 13; the third is open on the screen but not yet
    // counted.
    EXPECT_EQ(env.L().count(), 13);
    EXPECT_EQ(env.L().cursor_row(), 11);
    // Rows 1-10 hold scenes 4-13, row 11 the new scene being typed.
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(env.shown_number(r), r + 3) << env.screen();
    EXPECT_EQ(env.at(1, 22, 15), "    00:00:00:00");
}

// While scenes are appended the window is what the screen shows: its top follows each scroll, and
// the cursor stands on the slot of the scene being typed.
TEST(EditorAppend, TheWindowFollowsTheScreenWhileAppending) {
    SceneEnv env;
    env.fill(11);
    env.show();
    auto k = ks({"A"});
    auto t = scenes_typed(2);
    k.insert(k.end(), t.begin(), t.end());
    env.editor(k);  // the keys run out in the third new scene
    // Row 11 is taken by the scene being typed, so ten finished ones are above it and the top is
    // 13 - 10 = 3.
    EXPECT_EQ(env.L().top(), 3);
    EXPECT_EQ(env.L().cursor_row(), 11);
    // The cursor index is 3 + 11 - 1 = 13, one past the last stored scene. Code that runs during
    // an append must not read a scene at that index.
    EXPECT_EQ(env.L().cursor_scene(), env.L().count());
    EXPECT_EQ(env.shown_number(1), env.L().top() + 1);
}

// I on an empty list typed full: the first scenes stay in view and the cursor on the window's
// last row, on a scene.
TEST(EditorAppend, IOnAnEmptyListTypedFullLeavesTheCursorInTheWindow) {
    SceneEnv env;
    env.show();
    auto k = ks({"I"});
    auto t = scenes_typed(model::max_scenes);
    k.insert(k.end(), t.begin(), t.end());
    // A single Esc is enough, because filling the last slot ends the run of entries by itself.
    k.push_back(key::esc);
    EXPECT_EQ(env.editor(k), zemra::MenuExit::back);
    EXPECT_EQ(env.L().count(), model::max_scenes);
    EXPECT_EQ(env.L().top(), 0);
    EXPECT_EQ(env.L().cursor_row(), 11);
    EXPECT_TRUE(env.shows_from(0));
}

TEST(EditorAppend, ListIsFullAt500) {
    for (int k : {'A', 'I'}) {
        SceneEnv env;
        env.fill(500);
        env.show();
        // The script stops here with the message still up, so it can be read; the second
        // environment goes on past it.
        env.editor({k});
        EXPECT_EQ(env.message().substr(0, 13), "List is full!") << env.screen();
        SceneEnv env2;
        env2.fill(500);
        env2.show();
        // The space answers the message, and Esc then reaches the editor.
        EXPECT_EQ(env2.editor({k, ' ', key::esc}), zemra::MenuExit::back);
        EXPECT_EQ(env2.L().count(), 500);
        EXPECT_FALSE(env2.Z().modified());
        EXPECT_EQ(env2.L().cursor_row(), k == 'A' ? 11 : 1);
    }
}

TEST(EditorAppend, FillingThe500thSlotEndsTheRunWithoutAMessage) {
    SceneEnv env;
    env.fill(499);
    env.show();
    auto k = ks({"A"});
    auto t = scenes_typed(1);
    k.insert(k.end(), t.begin(), t.end());
    k.push_back(key::esc);  // reaches the editor: the append loop has ended
    EXPECT_EQ(env.editor(k), zemra::MenuExit::back);
    EXPECT_EQ(env.L().count(), 500);
    // The run ends with the last eleven scenes in view, 500 - 11 = 489, and no row kept for a
    // further scene.
    EXPECT_EQ(env.L().top(), 489);
    EXPECT_EQ(env.tones_of(1000), 0);
    EXPECT_TRUE(env.shows_from(489));
}

TEST(EditorInsert, OpensASlotBeforeTheSceneUnderTheCursor) {
    SceneEnv env;
    env.add(tc(0, 1, 0, 0), tc(0, 2, 0, 0), "one");
    env.add(tc(0, 3, 0, 0), tc(0, 4, 0, 0), "two");
    env.add(tc(0, 5, 0, 0), tc(0, 6, 0, 0), "three");
    // Needed for the in point checked below, which the script accepts with Enter and does not
    // type.
    env.Z().prefs.flags.set(model::Preference::auto_tag);
    env.L().place(env.L().top(), 2);
    env.show();
    // One Esc is enough, since inserting before an existing scene takes a single scene and returns
    // to the editor.
    EXPECT_EQ(env.editor(ks({"i", key::enter, key::enter, "new", key::enter, key::esc})), zemra::MenuExit::back);
    ASSERT_EQ(env.L().count(), 4);
    EXPECT_STREQ(env.L().scenes[1].description, "new");
    EXPECT_STREQ(env.L().scenes[2].description, "two");
    EXPECT_STREQ(env.L().scenes[3].description, "three");
    // The tag of an inserted scene is the out point of the scene before it.
    EXPECT_EQ(env.L().scenes[1].in_point, tc(0, 2, 0, 0));
    EXPECT_TRUE(env.Z().modified());
    EXPECT_TRUE(env.shows_from(0));
    // Rows 4 and 6 are list rows 2 and 3, so the new scene took the cursor's place and the old one
    // moved down by one.
    EXPECT_EQ(env.at(19, 4, 3), "new");
    EXPECT_EQ(env.at(19, 6, 3), "two");
    EXPECT_EQ(env.at(1, 24, 6), "    4 ");
}

TEST(EditorInsert, EscClosesTheSlotAndAddsNothing) {
    SceneEnv env;
    env.fill(3);
    env.L().place(env.L().top(), 2);
    env.show();
    // Enter accepts the in point, so the entry is given up halfway, at the out point. The first
    // Esc must then close the gap and bring scene 2 back to index 1.
    EXPECT_EQ(env.editor(ks({"I", key::enter, key::esc, key::esc})), zemra::MenuExit::back);
    EXPECT_EQ(env.L().count(), 3);
    EXPECT_FALSE(env.Z().modified());
    EXPECT_TRUE(env.shows_from(0));
    EXPECT_STREQ(env.L().scenes[1].description, "Scene 2");
}

}  // namespace
