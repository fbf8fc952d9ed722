/*
 * Runs the block and Set menu commands on scripted keys and compares the scene list, its flags,
 * the colours and the prompt rows with what they should become. SceneEnv holds the shared state: a
 * test fills the list, places the cursor, calls show() and then hands keys to the editor or to one
 * function through run(). When the keys run out the call is abandoned where it waits, which lets a
 * test look at a prompt half way through a command. Scene numbers and rows count from 1, while
 * list indexes count from 0 and a block leaves out its end index.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "scenes/blocks.h"
#include "screen/text.h"
#include "support/scene_env.h"

using namespace scntest;

namespace {

// The scene numbers of the list in order, read from the descriptions "Scene N" that fill() gives.
std::vector<int> order(SceneEnv& env) {
    // Skips the six characters of "Scene ", so "Scene 12" gives 12. Descriptions in another form
    // would not give usable numbers.
    std::vector<int> v;
    for (int i = 0; i < env.L().count(); ++i) v.push_back(std::atoi(env.L().scenes[i].description + 6));
    return v;
}
// Both ends are included: numbers(1, 4) is 1, 2, 3, 4.
std::vector<int> numbers(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}
// The indexes of the scenes with in_block set.
std::vector<int> in_block(SceneEnv& env) {
    std::vector<int> v;
    // Goes through the whole array and not just the scenes in use, so a flag left in a record
    // behind the end is found too.
    for (int i = 0; i < model::max_scenes; ++i)
        if (env.L().scenes[i].scene_flags & model::flag_in_block) v.push_back(i);
    return v;
}
// Every scene in its usual colour and out of any block.
::testing::AssertionResult dissolved(SceneEnv& env) {
    for (int i = 0; i < env.L().count(); ++i) {
        const auto& r = env.L().scenes[i];
        const uint8_t want =
            (r.scene_flags & model::flag_marked) ? env.Z().scr.colours.marked : env.Z().scr.colours.normal;
        // Flag and screen colour are checked separately, because either could be reset without the
        // other.
        if ((r.scene_flags & model::flag_in_block) || zemra::scene_attr(env.Z(), i) != want)
            return ::testing::AssertionFailure() << "scene " << i + 1 << " still in the block or recoloured";
    }
    return ::testing::AssertionSuccess();
}

const std::string block_prompt = " BLOCK:  Copy    Move    Delete    Save    F5-set    F8-print    ESC";
const std::string block_end_prompt = " ENTER to mark block end...            ESC cancel";

// --- choosing the block ---

TEST(BlockSelect, BOnScene8AndUpThreeTimesGivesScenes5To8) {
    SceneEnv env;
    env.fill(10);
    env.L().place(env.L().top(), 8);
    env.show();
    env.keys({key::up, key::up, key::up, key::enter});
    std::optional<model::SceneRange> block;
    EXPECT_EQ(env.run([&] { block = zemra::block_select(env.Z()); }), Ran::returned);
    // The first end is scene 8, index 7, and the cursor stops on scene 5, index 4. The ends are
    // put in order whichever way the cursor went, giving 4 up to but not including 8.
    EXPECT_EQ(block, (model::SceneRange{4, 8}));
    EXPECT_EQ(in_block(env), (std::vector<int>{4, 5, 6, 7}));
    // Scene r takes screen rows 2r and 2r + 1. Checking column 1 of the first and column 80 of the
    // second shows that the colour covers the full width.
    for (int r = 1; r <= 10; ++r) {
        const uint8_t want = (r >= 5 && r <= 8) ? env.Z().scr.colours.selection : env.Z().scr.colours.normal;
        EXPECT_EQ(env.attr(1, 2 * r), want) << r;
        EXPECT_EQ(env.attr(80, 2 * r + 1), want) << r;
    }
    EXPECT_EQ(env.row(25), pad80(" Append  Insert  Edit  Block  Mark  Recmode  Find  Trim  F5-F6-F7-F8  ESC"));
}

TEST(BlockSelect, WhileChoosingTheFirstEndIsSelectedAndPrompt9Shows) {
    SceneEnv env;
    env.fill(5);
    env.L().place(env.L().top(), 3);
    env.show();
    env.keys({key::down});
    // The single key leaves the loop waiting for the next one, so the screen is seen in the middle
    // of the choice.
    EXPECT_EQ(env.run([&] { zemra::block_select(env.Z()); }), Ran::keys_ran_out);
    EXPECT_EQ(env.row(25), pad80(block_end_prompt));
    EXPECT_EQ(env.attr(1, 6), env.Z().scr.colours.selection);
    EXPECT_EQ(env.attr(1, 8), env.Z().scr.colours.normal);  // the cursor's scene is not yet in it
    // The display counts rows from 0. Scene 4 is on rows 8 and 9.
    EXPECT_EQ(env.host.display.cursor_row() + 1, 8);        // the cursor on the current scene
}

TEST(BlockSelect, EnterAtOnceIsABlockOfOneAndEscRestoresEverything) {
    SceneEnv env;
    env.fill(5);
    env.L().place(env.L().top(), 2);
    env.show();
    env.keys({key::enter});
    std::optional<model::SceneRange> block;
    env.run([&] { block = zemra::block_select(env.Z()); });
    // Scene 2 alone: index 1 up to but not including 2.
    EXPECT_EQ(block, (model::SceneRange{1, 2}));

    // ESC after moving: the editor's screen as it was, the cursor where it went.
    SceneEnv e2;
    e2.fill(20);
    e2.L().place(e2.L().top(), 5);
    e2.show();
    // A run without keys draws the editor's screen, which is the reference for the comparison
    // below.
    e2.editor({});
    const std::string before = e2.screen();
    e2.editor({'B', 'x', key::down, key::pgdn, key::esc});
    EXPECT_TRUE(in_block(e2).empty());
    EXPECT_TRUE(dissolved(e2));
    EXPECT_EQ(e2.L().top(), 0);
    // Down goes from row 5 to row 6 and PgDn to row 11, the last row of the window. The list does
    // not scroll, so the two screens can be compared whole.
    EXPECT_EQ(e2.L().cursor_row(), 11);
    EXPECT_EQ(e2.screen(), before);
    EXPECT_FALSE(e2.Z().modified());
}

TEST(BlockSelect, TheFirstEndFollowsItsSceneThroughASortOfTheWholeList) {
    SceneEnv env;
    // The scenes differ only in their descriptions and stand in reverse order, so the sort moves
    // each one.
    for (const char* d : {"Scene 4", "Scene 3", "Scene 2", "Scene 1"}) env.add(tc(0, 0, 0, 0), tc(0, 0, 1, 0), d);
    env.L().place(env.L().top(), 2);  // Scene 3
    env.show();
    // F5, Sort by descRiption: Scene 3 goes to the third place; the cursor stays on row 2.
    env.keys({key::f5, 'S', 'R', key::enter});
    std::optional<model::SceneRange> block;
    env.run([&] { block = zemra::block_select(env.Z()); });
    EXPECT_EQ(order(env), numbers(1, 4));
    // Scene 3 was chosen at index 1 and the sort carries it to index 2, while the cursor stays at
    // index 1. The block therefore covers indexes 1 and 2; holding on to the old index would give
    // scene 2 alone.
    EXPECT_EQ(block, (model::SceneRange{1, 3}));
    EXPECT_EQ(in_block(env), (std::vector<int>{1, 2}));
    // The change comes from the sort; choosing a block does not count as one.
    EXPECT_TRUE(env.Z().modified());
}

// --- the block commands from the editor ---

// The editor with the cursor on list row `row`, then B and the keys.
std::optional<zemra::MenuExit> block_keys(SceneEnv& env, int row, std::vector<int> k) {
    // The row is relative to the present top of the window, so a test may scroll the list first.
    // The result is empty if the keys run out before the editor is left.
    env.L().place(env.L().top(), row);
    env.show();
    k.insert(k.begin(), 'B');
    return env.editor(k);
}

TEST(BlockCommands, MoveOfBlock2To4BeforeScene8) {
    SceneEnv env;
    env.fill(10);
    // Enter closes the block with the cursor on scene 4, and four more Downs bring it to scene 8,
    // in front of which the block goes.
    EXPECT_EQ(block_keys(env, 2,
                         {key::down, key::down, key::enter, key::down, key::down, key::down, key::down, 'm', key::esc}),
              zemra::MenuExit::back);
    EXPECT_EQ(order(env), (std::vector<int>{1, 5, 6, 7, 2, 3, 4, 8, 9, 10}));
    EXPECT_TRUE(env.Z().modified());
    EXPECT_TRUE(dissolved(env));
    EXPECT_TRUE(env.shows_from(0));
    // Scene 2 is now fifth in the list, and the fifth scene starts on screen row 2 * 5 = 10.
    EXPECT_EQ(env.at(19, 10, 7), "Scene 2");
    EXPECT_EQ(env.at(59, 24, 2), "* ");
}

TEST(BlockCommands, CopyOfBlock2To4BeforeScene8GivesThirteenScenes) {
    SceneEnv env;
    env.fill(10);
    block_keys(env, 2, {key::down, key::down, key::enter, key::down, key::down, key::down, key::down, 'C', key::esc});
    EXPECT_EQ(order(env), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 2, 3, 4, 8, 9, 10}));
    EXPECT_TRUE(dissolved(env));
    EXPECT_TRUE(env.shows_from(0));
    // The total of 10 + 3 scenes, right-aligned in five columns.
    EXPECT_EQ(env.at(1, 24, 5), "   13") << env.screen();
}

TEST(BlockCommands, MoveWithTheCursorInsideTheBlockLeavesTheList) {
    SceneEnv env;
    env.fill(10);
    // The block is scenes 8 to 10 and Up puts the cursor on scene 9, inside it. The move then has
    // no target: the order stays and nothing counts as modified, yet the block is still dissolved.
    block_keys(env, 8, {key::down, key::down, key::enter, key::up, 'M', key::esc});
    EXPECT_EQ(order(env), numbers(1, 10));
    EXPECT_FALSE(env.Z().modified());
    EXPECT_TRUE(dissolved(env));
}

TEST(BlockCommands, PromptAndCurrentPromptWhileACommandIsAwaited) {
    SceneEnv env;
    env.fill(4);
    // There is no ESC in the keys, so the editor is abandoned while the block loop waits for a
    // command.
    EXPECT_EQ(block_keys(env, 1, {key::down, key::enter}), std::nullopt);
    EXPECT_EQ(env.row(25), pad80(block_prompt));
    EXPECT_EQ(env.Z().scr.current_prompt, 10);

    SceneEnv e2;
    e2.fill(4);
    EXPECT_EQ(block_keys(e2, 1, {key::down, key::enter, key::esc}), std::nullopt);
    EXPECT_EQ(e2.Z().scr.current_prompt, 12);
    EXPECT_EQ(e2.row(25), pad80(" Append  Insert  Edit  Block  Mark  Recmode  Find  Trim  F5-F6-F7-F8  ESC"));
    EXPECT_TRUE(dissolved(e2));
    EXPECT_EQ(order(e2), numbers(1, 4));
    EXPECT_FALSE(e2.Z().modified());
}

TEST(BlockCommands, CopyRefusedAt490Plus10AndDoneAt490Plus9) {
    SceneEnv env;
    env.fill(490);
    env.keys({'C'});
    // The range 0 to 10 is ten scenes. 490 + 10 = 500 is refused, while 490 + 9 = 499 below is
    // accepted. With 'C' as the only key, the call is left waiting at the message.
    EXPECT_EQ(env.run([&] { zemra::block_commands(env.Z(), 0, 10); }), Ran::keys_ran_out);
    EXPECT_EQ(env.message(), "Not enough space to copy block!        ");
    EXPECT_EQ(env.L().count(), 490);
    SceneEnv e2;
    e2.fill(490);
    e2.L().place(e2.L().top(), 3);
    e2.show();
    // The space answers the message, after which the block is dissolved and the editor's prompt
    // comes back.
    e2.keys({'C', ' '});
    e2.run([&] { zemra::block_commands(e2.Z(), 0, 10); });
    EXPECT_EQ(order(e2), numbers(1, 490));
    EXPECT_FALSE(e2.Z().modified());
    EXPECT_TRUE(dissolved(e2));
    EXPECT_EQ(e2.row(25), pad80(" Append  Insert  Edit  Block  Mark  Recmode  Find  Trim  F5-F6-F7-F8  ESC"));

    SceneEnv e3;
    e3.fill(490);
    e3.keys({'C'});
    EXPECT_EQ(e3.run([&] { zemra::block_commands(e3.Z(), 0, 9); }), Ran::returned);
    EXPECT_EQ(e3.L().count(), 499);
    EXPECT_TRUE(e3.Z().modified());
}

TEST(BlockCommands, DeleteAtTheEndPullsTheWindowBackAndKeepsTheCursorOnAScene) {
    SceneEnv env;
    env.fill(15);
    // With the top at index 4 the window shows scenes 5 to 15, so row 9 is scene 13.
    env.L().place(4, env.L().cursor_row());
    block_keys(env, 9, {key::down, key::down, key::enter, 'D', key::esc});  // scenes 13 to 15
    EXPECT_EQ(order(env), numbers(1, 12));
    // Twelve scenes are left for a window of 11 rows, so the top moves back from 4 to 1 and row 11
    // holds scene 12.
    EXPECT_EQ(env.L().top(), 1);
    EXPECT_EQ(env.L().cursor_row(), 11);
    EXPECT_LT(env.Z().cursor_scene(), env.L().count());
    EXPECT_TRUE(env.shows_from(1));

    SceneEnv small;
    small.fill(5);
    block_keys(small, 4, {key::down, key::enter, 'D', key::esc});
    EXPECT_EQ(order(small), numbers(1, 3));
    // A list shorter than the window cannot scroll, so the cursor moves up to the last scene
    // instead.
    EXPECT_EQ(small.L().cursor_row(), 3);
    EXPECT_TRUE(small.shows_from(0));

    SceneEnv all;
    all.fill(3);
    block_keys(all, 1, {key::end, key::enter, 'd', key::esc});
    EXPECT_EQ(all.L().count(), 0);
    // An empty list still has its cursor on row 1, not 0, although there is no scene under it.
    EXPECT_EQ(all.L().cursor_row(), 1);
    EXPECT_TRUE(all.shows_from(0));
    EXPECT_EQ(all.at(1, 24, 5), "    0");
}

TEST(BlockCommands, ACancelledSaveKeepsTheBlockAndItsPromptAndEscThenChangesNothing) {
    SceneEnv env;
    env.fill(6);
    block_keys(env, 2, {key::down, key::enter, 'S', key::esc});  // ESC at "Drive/Path:"
    EXPECT_EQ(env.row(25), pad80(block_prompt));
    EXPECT_EQ(in_block(env), (std::vector<int>{1, 2}));

    SceneEnv e2;
    e2.fill(6);
    // The first ESC leaves the path question, the second dissolves the block and the third leaves
    // the editor.
    block_keys(e2, 2, {key::down, key::enter, 'S', key::esc, key::esc, key::esc});
    EXPECT_EQ(order(e2), numbers(1, 6));
    EXPECT_FALSE(e2.Z().modified());
    EXPECT_TRUE(dissolved(e2));
}

TEST(BlockCommands, OtherKeysAreIgnoredAndNavigationMovesTheTarget) {
    SceneEnv env;
    env.fill(30);
    // Block 1-2, then End (scene 30 under the cursor), Up: the copy goes before scene 29.
    block_keys(env, 1, {key::down, key::enter, 'x', key::f10, key::end, key::up, 'C', key::esc});
    // The copies go in after scene 28, because Up moved the cursor from scene 30 to scene 29.
    std::vector<int> want = numbers(1, 28);
    for (int i : {1, 2, 29, 30}) want.push_back(i);
    EXPECT_EQ(order(env), want);
    // End scrolled to 30 - 11 = 19. The copies go in at index 28, behind the top, so the window
    // keeps its place.
    EXPECT_EQ(env.L().top(), 19);
    EXPECT_TRUE(env.shows_from(19));
}

TEST(BlockCommands, F5MarkMarksTheBlockOnly) {
    SceneEnv env;
    env.fill(6);
    block_keys(env, 2, {key::down, key::enter, key::f5, 'M', key::esc});
    for (int i = 0; i < 6; ++i) {
        const bool in = i == 1 || i == 2;
        // Flag and colour are both compared for all six scenes, so a mark that spills over either
        // end of the block is caught.
        EXPECT_EQ((env.L().scenes[i].scene_flags & model::flag_marked) != 0, in) << i;
        EXPECT_EQ(env.attr(1, 2 * (i + 1)), in ? env.Z().scr.colours.marked : env.Z().scr.colours.normal) << i;
    }
    EXPECT_TRUE(env.Z().modified());
    EXPECT_TRUE(dissolved(env));
    EXPECT_EQ(env.Z().scr.current_prompt, 11);
}

TEST(BlockCommands, F5SortSortsTheBlockOnly) {
    SceneEnv env;
    // Durations fall from 30 to 25 seconds, so sorting the whole list by duration would reverse it
    // completely.
    for (int i = 0; i < 6; ++i)
        env.add(tc(0, 0, 0, 0), tc(0, 0, 30 - i, 0), ("Scene " + std::to_string(i + 1)).c_str());
    block_keys(env, 2, {key::down, key::down, key::enter, key::f5, 'S', 'D', key::esc});
    // Scenes 2 to 4 last 29, 28 and 27 seconds and come out as 4, 3, 2. Their neighbours stay,
    // although they are out of order too.
    EXPECT_EQ(order(env), (std::vector<int>{1, 4, 3, 2, 5, 6}));
    EXPECT_TRUE(env.Z().modified());
}

// --- the Set menu on the whole list ---

TEST(SetMenu, MarkAndUnmarkTheWholeList) {
    SceneEnv env;
    env.fill(4);
    env.show();
    env.editor({key::f5, 'M'});
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(env.L().scenes[i].scene_flags & model::flag_marked) << i;
    EXPECT_EQ(env.attr(1, 8), env.Z().scr.colours.marked);
    EXPECT_TRUE(env.Z().modified());
    // The second editor run works on the same list, so it has to remove the marks the first one
    // set.
    env.editor({key::f5, 'U'});
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(env.L().scenes[i].scene_flags & model::flag_marked) << i;
    EXPECT_EQ(env.attr(1, 8), env.Z().scr.colours.normal);
}

TEST(SetMenu, EscAtTheSortQuestionChangesNothing) {
    SceneEnv env;
    for (int s : {5, 3, 5, 1}) env.add(tc(0, 0, 0, 0), tc(0, 0, s, 0));
    env.show();
    env.editor({});
    const std::string before = env.screen();
    env.editor({key::f5, 'S', key::esc});
    EXPECT_EQ(env.screen(), before);
    EXPECT_FALSE(env.Z().modified());
    // The shortest scene, 1 second, would be first if a sort had taken place.
    EXPECT_EQ(env.L().scenes[0].duration, tc(0, 0, 5, 0));
}

TEST(SetMenu, SortAsksForTheKeyAndShowsTheBlinkingBanner) {
    SceneEnv env;
    for (int s : {5, 3, 5, 1}) env.add(tc(0, 0, 0, 0), tc(0, 0, s, 0));
    // The 'x' is no sort key and has to be ignored; the 'd' shows that lower case is accepted as
    // an answer.
    env.keys({'x', 'd'});
    int r = -1;
    EXPECT_EQ(env.run([&] { r = zemra::scenes_sort(env.Z(), 0, 4); }), Ran::returned);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(env.row(25), pad80(" Sorting...."));
    // 0x80 is the blink bit of a text-mode attribute byte.
    EXPECT_EQ(env.attr(2, 25), env.Z().scr.colours.prompt | 0x80);
    std::vector<int> d;
    for (int i = 0; i < 4; ++i) d.push_back(env.L().scenes[i].duration.seconds);
    EXPECT_EQ(d, (std::vector<int>{1, 3, 5, 5}));

    // The question on row 24 while it waits.
    SceneEnv e2;
    e2.fill(2);
    // With no keys given, the call stops at the question and leaves it on the screen.
    e2.run([&] { zemra::scenes_sort(e2.Z(), 0, 2); });
    EXPECT_EQ(e2.row(24), pad80("  sort by -> Start, End, Duration, descRiption ... or ESC"));
}

TEST(SetMenu, SortThatExchangesNothingLeavesTheListUnchanged) {
    SceneEnv env;
    env.fill(3);  // already in order of start
    env.editor({key::f5, 'S', 'S'});
    EXPECT_EQ(order(env), numbers(1, 3));
    // Choosing a sort is not a change in itself; the list counts as modified only when scenes have
    // moved.
    EXPECT_FALSE(env.Z().modified());
}

// --- the key tables of the two block loops ---

TEST(BlockKeys, EachKeyIsBoundOnceAndReadableByTheLoop) {
    for (const auto* table : {&zemra::block_select_bindings(), &zemra::block_command_bindings()}) {
        // Starts empty for each table, so the two loops may use the same key for different
        // commands.
        std::set<int> seen;
        for (const zemra::BlockBinding& b : *table) {
            EXPECT_FALSE(b.keys.empty()) << b.help;
            // Every binding has to carry a command, as a key without one could do nothing.
            EXPECT_NE(b.command, nullptr) << b.help;
            for (const int k : b.keys) {
                EXPECT_TRUE(seen.insert(k).second) << "key " << k << " bound twice, again by " << b.help;
                // The loops upper-case what they read, so a lower-case letter here would never be seen.
                EXPECT_EQ(k, screen::upper_key(k)) << b.help;
            }
        }
    }
}

}  // namespace
