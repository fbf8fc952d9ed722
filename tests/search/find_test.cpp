// Find in the list: the text and options dialogues, the scrolling to each scene found, the
// highlight, the mark question and the messages.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "search/find.h"
#include "search/parameters.h"
#include "support/scene_env.h"

using namespace scntest;

namespace {

// Every switch of the program: the list's, the preferences and the search's.
auto switches(const zemra::Zemra& z) { return std::tuple(z.doc.flags, z.prefs.flags, z.search.flags); }

// A list of n scenes whose descriptions are "Scene i", with "tape" added to the scenes given
// (indexes from 0).
void tape_list(SceneEnv& env, int n, const std::vector<int>& with_tape) {
    env.fill(n);
    for (int i : with_tape) std::strcat(env.L().scenes[i].description, " tape");
}

// Find from the editor's F on a key script; gives how the run ended.
Ran find(SceneEnv& env, const std::vector<int>& k) {
    env.keys(k);
    return env.run([&] { zemra::find_in_log(env.Z()); });
}

// The row (0 for the lower box on rows 20-22, 5 for the upper one) of the open question box
// asking to mark, or -1.
int question_row(SceneEnv& env) {
    if (env.at(18, 21, 16) == "MARK this scene?") return 0;
    if (env.at(18, 6, 16) == "MARK this scene?") return 5;
    return -1;
}

// Whether the description part of list row r (and only that part of the first screen row) is
// highlighted.
bool highlighted(SceneEnv& env, int r) {
    const auto& c = env.Z().scr.colours;
    for (int x = 19; x <= 79; ++x)
        if (env.attr(x, 2 * r) != c.selection) return false;
    return env.attr(18, 2 * r) != c.selection && env.attr(80, 2 * r) != c.selection &&
           env.attr(19, 2 * r + 1) != c.selection;
}

struct Scroll {
    const char* name;
    int count, top, cursor;  // the list and its window before Find
    int match;               // the one scene holding the text
    int want_top, want_cursor;
};

const Scroll scrolls[] = {
    {"above the top: first line", 30, 20, 3, 5, 5, 1},
    {"on the screen: no scrolling", 30, 10, 1, 16, 10, 7},
    {"below, far from the end: first line", 40, 0, 1, 15, 15, 1},
    {"near the end: the last 11 scenes", 30, 0, 1, 27, 19, 9},
    {"the very last scene", 30, 0, 1, 29, 19, 11},
    {"a short list", 5, 0, 1, 4, 0, 5},
};

TEST(FindInLog, BringsEachSceneFoundOntoTheScreen) {
    for (const Scroll& c : scrolls) {
        SceneEnv env;
        tape_list(env, c.count, {c.match});
        env.L().place(c.top, c.cursor);
        env.show();
        EXPECT_EQ(find(env, ks({"tape", key::enter, key::enter})), Ran::keys_ran_out) << c.name;
        EXPECT_EQ(env.L().top(), c.want_top) << c.name;
        EXPECT_EQ(env.L().cursor_row(), c.want_cursor) << c.name;
        EXPECT_EQ(env.Z().cursor_scene(), c.match) << c.name;
        // Rows the box covers are not compared; the scene's own row is never covered.
        const int box = question_row(env);
        EXPECT_EQ(box, c.want_cursor < 6 ? 0 : 5) << c.name << "\n" << env.screen();
        for (int r = 1; r <= model::list_rows; ++r) {
            const bool covered = box == 0 ? r >= 9 : (r == 2 || r == 3);
            if (covered) continue;
            const int i = c.want_top + r - 1;
            EXPECT_EQ(env.shown_number(r), i < c.count ? i + 1 : 0) << c.name << " row " << r << "\n" << env.screen();
        }
        EXPECT_TRUE(highlighted(env, c.want_cursor)) << c.name << "\n" << env.screen();
    }
}

TEST(FindInLog, MarksKeptAfterEscAndTheCursorStaysOnTheSceneAsked) {
    SceneEnv env;
    tape_list(env, 20, {2, 5, 9, 14});
    env.show();
    // From the editor: F, the text, Okay; Y for scene 3, N for 6, Y for 10, ESC at 15.
    EXPECT_EQ(env.editor(ks({'F', "tape", key::enter, 'O', 'Y', 'N', 'Y', key::esc})),
              std::nullopt);  // back in the editor, waiting
    const auto& scenes = env.L().scenes;
    EXPECT_TRUE(scenes[2].scene_flags & model::flag_marked);
    EXPECT_FALSE(scenes[5].scene_flags & model::flag_marked);
    EXPECT_TRUE(scenes[9].scene_flags & model::flag_marked);
    EXPECT_FALSE(scenes[14].scene_flags & model::flag_marked);
    EXPECT_EQ(zemra::scene_attr(env.Z(), 9), env.Z().scr.colours.marked);
    EXPECT_TRUE(env.Z().modified());
    EXPECT_EQ(env.at(59, 24, 2), "* ");
    EXPECT_EQ(env.Z().cursor_scene(), 14);
    // The scene asked last is drawn again without the highlight, and no box is left.
    EXPECT_FALSE(highlighted(env, env.L().cursor_row()));
    EXPECT_EQ(question_row(env), -1);
    EXPECT_TRUE(env.shows_from(env.L().top()));
}

TEST(FindInLog, NoMoreMatchesAfterTheLastWithItsBeep) {
    SceneEnv env;
    tape_list(env, 15, {1, 13});
    env.show();
    EXPECT_EQ(find(env, ks({"TAPE", key::enter, key::enter, 'Y', 'N'})), Ran::keys_ran_out);
    EXPECT_EQ(env.message(), "No more matches." + std::string(23, ' ')) << env.screen();
    EXPECT_EQ(env.tones_of(1000), 1);
}

TEST(FindInLog, EndOfMatchesRedrawsListAndStatus) {
    SceneEnv env;
    tape_list(env, 15, {1, 13});
    env.show();
    EXPECT_EQ(find(env, ks({"tape", key::enter, key::enter, 'Y', 'N', ' '})), Ran::returned);
    EXPECT_EQ(env.L().top(), 4);
    EXPECT_EQ(env.Z().cursor_scene(), 13);  // the cursor stays on the last scene found
    EXPECT_TRUE(env.shows_from(4));
    EXPECT_EQ(env.at(59, 24, 2), "* ");
    EXPECT_TRUE(env.L().scenes[1].scene_flags & model::flag_marked);
}

// A description that fills its field (no zero ends it) is looked at to its last byte.
TEST(FindInLog, ADescriptionFillingItsFieldIsSearchedToItsEnd) {
    SceneEnv env;
    env.fill(3);
    const std::string full = std::string(55, 'w') + "END";
    std::memcpy(env.L().scenes[2].description, full.data(), full.size());
    std::strcpy(env.Z().search.find_text, "END");
    EXPECT_EQ(zemra::find_next_match(env.Z(), 0), 2);
    std::strcpy(env.Z().search.find_text, "ND");
    EXPECT_EQ(zemra::find_next_match(env.Z(), 0), 2);
}

TEST(FindInLog, NothingFoundAndTheEmptyText) {
    {
        SceneEnv env;
        tape_list(env, 12, {});
        env.show();
        EXPECT_EQ(find(env, ks({"tape", key::enter, key::enter})), Ran::keys_ran_out);
        EXPECT_EQ(env.message(), "No matches found." + std::string(22, ' '));
        EXPECT_EQ(env.tones_of(1000), 1);
        EXPECT_FALSE(env.Z().modified());
    }
    {
        // An empty text with case ignored finds nothing; no beep with the sound off.
        SceneEnv env;
        tape_list(env, 12, {});
        env.Z().prefs.flags.set(model::Preference::sound_off);
        env.show();
        EXPECT_EQ(find(env, ks({key::enter, key::enter})), Ran::keys_ran_out);
        EXPECT_EQ(env.message(), "No matches found." + std::string(22, ' '));
        EXPECT_EQ(env.tones_of(1000), 0);
        // Through to the end of the matches: still no beep, and the flags as they were.
        const auto flags = switches(env.Z());
        EXPECT_EQ(find(env, ks({' ', key::enter, 'C', 'O', 'N', 'N'})), Ran::keys_ran_out);
        env.keys({' '});
        EXPECT_EQ(env.run([&] { zemra::find_in_log(env.Z()); }), Ran::keys_ran_out);
        EXPECT_EQ(switches(env.Z()), flags);
        EXPECT_EQ(env.tones_of(1000), 0);
    }
    {
        // With case respected the empty text is in every scene, from the first one on.
        SceneEnv env;
        tape_list(env, 12, {});
        env.L().place(1, env.L().cursor_row());
        env.show();
        EXPECT_EQ(find(env, ks({key::enter, 'C', 'O'})), Ran::keys_ran_out);
        EXPECT_EQ(env.Z().cursor_scene(), 0);
        EXPECT_EQ(env.L().top(), 0);
        EXPECT_EQ(find(env, ks({'N'})), Ran::keys_ran_out);
    }
}

TEST(FindInLog, EscAtTheTextOrTheOptionsEndsWithNothingChanged) {
    SceneEnv env;
    tape_list(env, 12, {3});
    env.show();
    const std::string before = env.screen();
    EXPECT_EQ(find(env, ks({"tape", key::esc})), Ran::returned);
    EXPECT_STREQ(env.Z().search.find_text, "");
    EXPECT_EQ(find(env, ks({"tape", key::enter, 'W', key::esc})), Ran::returned);
    EXPECT_STREQ(env.Z().search.find_text, "tape");
    // The options keep the flip made before ESC.
    EXPECT_TRUE(env.Z().search.find_options.whole_word);
    EXPECT_EQ(env.Z().cursor_scene(), 0);
    EXPECT_FALSE(env.Z().modified());
    const std::string after = env.screen();
    EXPECT_EQ(after.substr(0, after.rfind("25|")), before.substr(0, before.rfind("25|")));
}

TEST(FindInLog, TheLastTextIsOfferedAgain) {
    SceneEnv env;
    tape_list(env, 12, {3});
    env.show();
    EXPECT_EQ(find(env, ks({"tape", key::enter, key::enter, 'N', ' '})), Ran::returned);
    EXPECT_EQ(find(env, {}), Ran::keys_ran_out);
    EXPECT_EQ(env.at(17, 12, 13), "Text to find:");
    EXPECT_EQ(env.at(17, 13, 5), "tape ");
    EXPECT_EQ(env.attr(17, 13), env.Z().scr.colours.field_bar);  // offered pre-selected
}

TEST(FindOptionsMenu, ShowsTheValuesAndFlipsThem) {
    SceneEnv env;
    env.fill(12);
    env.show();
    const std::string before = env.screen();
    env.keys({'C'});
    bool okay = false;
    EXPECT_EQ(env.run([&] { okay = zemra::find_options_menu(env.Z()); }), Ran::keys_ran_out);
    const auto& c = env.Z().scr.colours;
    const char* const box[] = {
        "╔══════════════════════╗", "║ Okay                 ║", "║ Case:       Match    ║",
        "║ Whole word: No       ║", "║ ESCape               ║", "╚══════════════════════╝",
    };
    for (int i = 0; i < 6; ++i) EXPECT_EQ(env.at(15, 9 + i, 24), box[i]) << env.screen();
    EXPECT_EQ(env.attr(29, 12), c.info_text);
    EXPECT_EQ(env.attr(17, 11), c.popup_bar);  // the bar moved to Case with its hot key
    EXPECT_EQ(env.row(25).rfind(" \u2191\u2193 and ENTER, or press first letter", 0), 0u) << env.row(25);
}

TEST(FindOptionsMenu, OkayGivesTrueAndTheScreenUnderItBack) {
    SceneEnv env;
    env.fill(12);
    env.show();
    const std::string before = env.screen();
    bool okay = false;
    env.keys({'C', 'C', 'W', 'O'});
    EXPECT_EQ(env.run([&] { okay = zemra::find_options_menu(env.Z()); }), Ran::returned);
    EXPECT_TRUE(okay);
    EXPECT_EQ(env.Z().search.find_options, (model::MatchOptions{false, true}));  // C twice, W once
    const std::string after = env.screen();
    EXPECT_EQ(after.substr(0, after.rfind("25|")), before.substr(0, before.rfind("25|")));
    EXPECT_EQ(env.Z().scr.menu_colours.frame, env.Z().scr.pulldown_colours.frame);

    for (int k : {int{'E'}, int{key::esc}}) {
        env.keys({k});
        env.run([&] { okay = zemra::find_options_menu(env.Z()); });
        EXPECT_FALSE(okay) << k;
    }
}

TEST(FindOptionsMenu, ItsOptionsAreNotTheSearchParameters) {
    SceneEnv env;
    env.fill(12);
    const auto flags = switches(env.Z());
    env.keys({'C', 'W', 'O'});
    env.run([&] { zemra::find_options_menu(env.Z()); });
    EXPECT_EQ(env.Z().search.find_options, (model::MatchOptions{true, true}));
    EXPECT_EQ(switches(env.Z()), flags);

    // Case and Words of the parameters leave Find's options alone.
    env.keys({'C', 'W', key::esc});
    env.run([&] { zemra::search_parameters_edit(env.Z(), nullptr); });
    const model::SearchFlags both{model::SearchFlag::match_case, model::SearchFlag::whole_words};
    EXPECT_EQ(switches(env.Z()), std::tuple(std::get<0>(flags), std::get<1>(flags), std::get<2>(flags) | both));
    EXPECT_EQ(env.Z().search.find_options, (model::MatchOptions{true, true}));
}

TEST(FindNextMatch, FromTheStartToTheLastSceneUnderFindsOptions) {
    SceneEnv env;
    tape_list(env, 6, {1, 4});
    std::strcpy(env.Z().search.find_text, "TAPE");
    EXPECT_EQ(zemra::find_next_match(env.Z(), 0), 1);
    EXPECT_EQ(zemra::find_next_match(env.Z(), 2), 4);
    EXPECT_EQ(zemra::find_next_match(env.Z(), 5), std::nullopt);
    env.Z().search.find_options.match_case = true;
    EXPECT_EQ(zemra::find_next_match(env.Z(), 0), std::nullopt);
    // Scenes past the count are not looked at.
    std::strcpy(env.L().scenes[6].description, "TAPE");
    EXPECT_EQ(zemra::find_next_match(env.Z(), 0), std::nullopt);
}

}  // namespace
