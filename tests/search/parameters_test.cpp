// The search parameters: their values at start, the Parameters window and each of its items,
// and the find-by-date choice of the reel template.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "scenes/reel_info.h"
#include "search/parameters.h"
#include "searchcore/match.h"
#include "support/scene_env.h"

using namespace scntest;
using model::DateMode;
using model::SearchLogic;

namespace {

namespace scan = host::scan;

// Each call opens the window anew on the same program state, so a value set by one call is what
// the next call starts from. A new ParamsEnv is needed to get the initial values back.
struct ParamsEnv : SceneEnv {
    // The window on a key script (Set Find through the reel information window).
    Ran edit(const std::vector<int>& k) {
        // The script must be queued before the run. If it is used up while the window still waits,
        // the run gives keys_ran_out and the window stays on the screen to be read; returned means
        // that the window was closed.
        keys(k);
        return run([&] { zemra::search_parameters_edit(Z(), zemra::search_template_edit); });
    }
    // The value shown on the window's row for item i (1 Path to 10 Ask), 24 cells.
    std::string value(int i) { return at(34, 12 + i, 24); }
    // Writes straight into the host directory behind drive C:, so "LOGS/A.LOG" is seen by the
    // program as C:\LOGS\A.LOG. A stream creates no directories, so dir() has to come first for a
    // file in a subdirectory.
    void file(const std::string& rel) { std::ofstream(host.host_root + "/" + rel) << "x"; }
    void dir(const std::string& rel) { ::mkdir((host.host_root + "/" + rel).c_str(), 0755); }
};

// Fills with blanks up to n and also cuts what is longer, since resize works both ways: "IGNORE"
// with n = 24 gets 18 blanks. It counts bytes, so the text passed must be plain ASCII for n to
// equal the screen columns.
std::string pad(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
}

// One interior row of the window: frame, label from column 23, value from column 34.
std::string window_row(const std::string& label, const std::string& value) {
    // The widths add up to the 38 columns read from the screen: 2 + 11 + 24 + 1. With the frame at
    // column 21, the label takes columns 23 to 33, the value 34 to 57 and the right frame column
    // 58.
    return "║ " + pad(label, 11) + pad(value, 24) + "║";
}

// The line is appended piece by piece because the box character takes several bytes and cannot be
// repeated as a single char. 36 of them and two corners give the same 38 columns as window_row.
std::string rule(const char* left, const char* right) {
    std::string s = left;
    for (int i = 0; i < 36; ++i) s += "═";
    return s + right;
}

TEST(SearchParameters, InitialValues) {
    ParamsEnv env;
    const model::SearchParameters& p = env.Z().search.params;
    EXPECT_STREQ(p.search_path, env.Z().startup_directory.c_str());
    EXPECT_STREQ(p.search_path, "C:\\");
    EXPECT_STREQ(p.search_mask, "*.LOG");
    EXPECT_STREQ(p.search_string1, "");
    EXPECT_STREQ(p.search_string2, "");
    EXPECT_EQ(p.search_logic, SearchLogic::ignore);
    EXPECT_FALSE(p.search_find);
    EXPECT_EQ(p.date_mode, DateMode::ignore);
    const model::ReelInfo zero{};
    // Compares the whole structure byte by byte, so text left behind the ending zero of a field
    // would fail as well.
    EXPECT_EQ(std::memcmp(&p.search_template, &zero, sizeof zero), 0);
    EXPECT_TRUE(env.Z().search.flags.empty());
}

TEST(ParametersWindow, AFreshStartShowsTheInitialValues) {
    ParamsEnv env;
    env.fill(12);
    env.show();
    // A start directory longer than the column is shown by its first 22 characters.
    std::strcpy(env.Z().search.params.search_path, "C:\\ARCHIVE\\PROJECTS\\1992\\HARBOUR\\");
    // With no keys at all the window is drawn and waits for its first one, which leaves it on the
    // screen exactly as it opens.
    EXPECT_EQ(env.edit({}), Ran::keys_ran_out);
    const std::vector<std::string> want = {
        rule("╔", "╗"),
        "║ " + pad("Parameters", 35) + "║",
        window_row("Path:", "C:\\ARCHIVE\\PROJECTS\\19"),
        window_row("Mask:", "*.LOG"),
        window_row("String 1:", ""),
        window_row("Logic:", "IGNORE"),
        window_row("String 2:", ""),
        window_row("Case:", "IGNORE"),
        window_row("Words:", "NO"),
        window_row("Find:", "OFF"),
        window_row("Set Find", ""),
        window_row("Ask:", "NO"),
        rule("╚", "╝"),
    };
    // want[0] is the top frame on row 11, so item i is at want[i + 1] on row 12 + i: Path on row
    // 13, Ask on row 22. A new item shifts the rows below it and the numbers given to value().
    for (int i = 0; i < 13; ++i) EXPECT_EQ(env.at(21, 11 + i, 38), want[i]) << env.screen();
    // Outside the window the list is as it was.
    EXPECT_EQ(env.at(1, 12, 20), "  6 00:05:00:00   Sc");
    // The window ends at column 58, so the 22 cells from 59 to 80 are the first ones to its right.
    EXPECT_EQ(env.at(59, 12, 22), std::string(22, ' '));
    const auto& c = env.Z().scr.colours;
    // The title text has the info_frame colour while the frame's corner has info_text, not the
    // other way round.
    EXPECT_EQ(env.attr(23, 12), c.info_frame);
    EXPECT_EQ(env.attr(21, 11), c.info_text);
    EXPECT_EQ(env.attr(34, 13), c.value_text);
    // The last cell of the Ask row is blank, as its value is only "NO"; the value colour must
    // still reach the full width of the column.
    EXPECT_EQ(env.attr(57, 22), c.value_text);
    // The menu's bar on the Path label, over columns 22 to 32.
    EXPECT_EQ(env.attr(22, 13), c.popup_bar);
    EXPECT_EQ(env.attr(32, 13), c.popup_bar);
    EXPECT_EQ(env.attr(33, 13), c.info_text);
    // rfind with position 0 can match only at the start of the row, so this asks whether the row
    // begins with the text.
    EXPECT_EQ(env.row(25).rfind(" \u2191\u2193 and ENTER", 0), 0u);
}

TEST(ParametersWindow, LogicCyclesThroughItsFourValues) {
    ParamsEnv env;
    const char* const words[] = {"AND", "OR", "NOT", "IGNORE"};
    for (const char* w : words) {
        // One press in each opening: the step is taken from the stored value, so the four rounds
        // go from IGNORE through AND, OR and NOT back to IGNORE.
        EXPECT_EQ(env.edit({'L'}), Ran::keys_ran_out);
        EXPECT_EQ(env.value(4), pad(w, 24)) << w;
    }
    EXPECT_EQ(env.Z().search.params.search_logic, SearchLogic::ignore);
    EXPECT_EQ(zemra::search_logic_next(SearchLogic::or_), SearchLogic::not_);
}

TEST(ParametersWindow, CaseWordsFindAndAskFlip) {
    ParamsEnv env;
    EXPECT_EQ(env.edit({'C', 'W', 'F', 'A'}), Ran::keys_ran_out);
    EXPECT_EQ(env.value(6), pad("MATCH", 24));
    EXPECT_EQ(env.value(7), pad("YES", 24));
    EXPECT_EQ(env.value(8), pad("ON", 24));
    EXPECT_EQ(env.value(10), pad("YES", 24));
    // Find is kept in the parameters, whereas Case, Words and Ask are bits in search.flags, so it
    // needs its own check here.
    EXPECT_TRUE(env.Z().search.params.search_find);
    // The search then respects case.
    const model::MatchOptions o = zemra::search_match_options(env.Z().search.flags);
    EXPECT_TRUE(o.match_case);
    // Whole words is on too, but "tape" stands as a word of its own, so the difference in case is
    // the only reason for no match.
    EXPECT_EQ(zemra::match_text("old tape", "TAPE", o), std::nullopt);

    // The same four keys flip back what the first run left on, which shows that closing and
    // reopening the window resets nothing.
    EXPECT_EQ(env.edit({'C', 'W', 'F', 'A'}), Ran::keys_ran_out);
    EXPECT_EQ(env.value(6), pad("IGNORE", 24));
    EXPECT_EQ(env.value(7), pad("NO ", 24));
    EXPECT_EQ(env.value(8), pad("OFF", 24));
    EXPECT_EQ(env.value(10), pad("NO", 24));
    EXPECT_TRUE(env.Z().search.flags.empty());
}

TEST(ParametersWindow, TextItemsAskWithTheirLabelsAndLengths) {
    ParamsEnv env;
    // A 13th character of the mask is refused.
    EXPECT_EQ(env.edit(ks({'M', "ABCDEFGH.LOGX", key::enter, '1', "harbour", key::enter, '2', "dawn", key::enter})),
              Ran::keys_ran_out);
    // Thirteen characters were typed, 8 + 1 + 3 and the X; the X is dropped and the twelve before
    // it are kept.
    EXPECT_STREQ(env.Z().search.params.search_mask, "ABCDEFGH.LOG");
    EXPECT_STREQ(env.Z().search.params.search_string1, "harbour");
    EXPECT_STREQ(env.Z().search.params.search_string2, "dawn");
    EXPECT_EQ(env.value(2), pad("ABCDEFGH.LOG", 24));
    EXPECT_EQ(env.value(3), pad("harbour", 24));
    EXPECT_EQ(env.value(5), pad("dawn", 24));
    EXPECT_EQ(env.row(25).rfind(" \u2191\u2193 and ENTER", 0), 0u);

    // The strings take 22 characters.
    EXPECT_EQ(env.edit(ks({'1', std::string(23, 'x').c_str(), key::enter})), Ran::keys_ran_out);
    // Only x's are left, so the typed text replaced "harbour" instead of being added to it, and
    // the 23rd character was refused.
    EXPECT_EQ(std::string(env.Z().search.params.search_string1), std::string(22, 'x'));
    const std::pair<int, const char*> labels[] = {
        {'M', "File Mask:"}, {'1', "Search String #1:"}, {'2', "Search String #2:"}};
    for (const auto& [k, label] : labels) {
        // This run stops with the input box open so that its label can be read; the run with ESC
        // below opens the box once more. The 17 cells compared are the length of the longest
        // label.
        EXPECT_EQ(env.edit({k}), Ran::keys_ran_out);
        EXPECT_EQ(env.at(17, 12, 17), pad(label, 17));
        // ESC in the input box keeps the value.
        EXPECT_EQ(env.edit({k, key::esc}), Ran::keys_ran_out);
    }
    EXPECT_EQ(std::string(env.Z().search.params.search_string1), std::string(22, 'x'));
    EXPECT_STREQ(env.Z().search.params.search_string2, "dawn");
}

TEST(ParametersWindow, PathThroughTheFilePicker) {
    ParamsEnv env;
    env.dir("LOGS");
    env.file("LOGS/A.LOG");
    // The mask question of the picker, then \LOGS, then A.LOG.
    EXPECT_EQ(env.edit({'P'}), Ran::keys_ran_out);
    EXPECT_EQ(env.at(17, 12, 10), "File Mask:");
    EXPECT_EQ(env.edit({'P', key::enter}), Ran::keys_ran_out);
    EXPECT_EQ(env.row(25).rfind("  SELECT PATH", 0), 0u) << env.row(25);
    EXPECT_EQ(env.edit({'P', key::enter, key::enter, key::enter}), Ran::keys_ran_out);
    // Choosing a file stores its directory with the closing backslash, not the file's name.
    EXPECT_STREQ(env.Z().search.params.search_path, "C:\\LOGS\\");
    EXPECT_EQ(env.value(1), pad("C:\\LOGS\\", 24));
    EXPECT_EQ(env.row(25).rfind(" \u2191\u2193 and ENTER", 0), 0u);
    // ESC in the picker leaves the path as it was.
    EXPECT_EQ(env.edit({'P', key::enter, key::esc}), Ran::keys_ran_out);
    EXPECT_STREQ(env.Z().search.params.search_path, "C:\\LOGS\\");
    // The picker starts in the search path.
    EXPECT_EQ(env.edit({'P', key::enter}), Ran::keys_ran_out);
    // A.LOG exists only in LOGS, so its name in the list shows that the picker opened there and
    // not in the root.
    EXPECT_EQ(env.at(34, 7, 5), "A.LOG");
}

TEST(ParametersWindow, LeavingDrawsTheListStatusAndMenuPrompt) {
    // Three ways to leave, each with a fresh environment so that the flip of Case starts from off
    // every time.
    for (int k : {int{key::esc}, key::ext(scan::f8), key::ext(scan::alt_f)}) {
        ParamsEnv env;
        // Only Alt-F is put in the list of exit keys; F8 and ESC close the window without being in
        // it.
        env.Z().scr.exit_keys = {scan::alt_f};
        env.fill(14);
        // A top other than 0 shows that the list is drawn again from its current place and not
        // from the first scene.
        env.L().place(2, env.L().cursor_row());
        env.show();
        const std::string before = env.screen();
        EXPECT_EQ(env.edit({'C', k}), Ran::returned) << k;
        EXPECT_TRUE(env.shows_from(2));
        const std::string after = env.screen();
        // The comparison stops before row 25, whose prompt is checked separately on the next line.
        EXPECT_EQ(after.substr(0, after.rfind("25|")), before.substr(0, before.rfind("25|"))) << k;
        EXPECT_EQ(env.row(25).rfind(" F3-edit", 0), 0u) << env.row(25);
        EXPECT_EQ(env.Z().scr.menu_colours.frame, env.Z().scr.pulldown_colours.frame);
        // The flip of Case stays whichever key is used: ESC leaves the window but takes nothing
        // back.
        EXPECT_TRUE(env.Z().search.flags.has(model::SearchFlag::match_case));
    }
}

TEST(ParametersWindow, KeepsItsItemBetweenOpenings) {
    ParamsEnv env;
    EXPECT_EQ(env.edit({'W', key::esc}), Ran::returned);
    EXPECT_EQ(env.edit({}), Ran::keys_ran_out);
    // Words is item 7, hence row 12 + 7 = 19. The W key both flipped the value and moved the bar
    // there.
    EXPECT_EQ(env.attr(22, 19), env.Z().scr.colours.popup_bar);
}

TEST(ParametersWindow, FromTheSearchMenu) {
    ParamsEnv env;
    env.fill(3);
    env.show();
    env.Z().scr.exit_keys = {scan::alt_f};
    // P opens the window from the menu, L moves the logic from IGNORE to AND, and ESC closes the
    // window alone, after which the menu waits for a key that does not come.
    env.keys({'P', 'L', key::esc});
    env.run([&] { zemra::search_commands(env.Z()); });
    EXPECT_EQ(env.Z().search.params.search_logic, SearchLogic::and_);
    // The Search menu is open again, with Parameters highlighted.
    EXPECT_EQ(env.at(21, 4, 10), "Parameters") << env.screen();
    EXPECT_EQ(env.attr(21, 4), env.Z().scr.pulldown_colours.bar);
    EXPECT_TRUE(env.shows_from(0));
}

// --- the reel template and the find-by-date choice ---

TEST(FindByDate, TheBoxAndItsKeys) {
    ParamsEnv env;
    env.fill(12);
    env.show();
    const std::string before = env.screen();
    // Extended keys and other letters do nothing.
    env.keys({key::ext(scan::f7), key::ext(scan::f8), key::ext(scan::pgup), key::ext(scan::right), 'x'});
    // Running out of keys proves that none of the five closed the box, which is then still there
    // for the checks below.
    EXPECT_EQ(env.run([&] { zemra::find_by_date_choice(env.Z()); }), Ran::keys_ran_out);
    const char* const box[] = {
        "┌────────────────┐", "│  Find By Date  │", "│                │", "│Press A (after) │",
        "│  ... B (before)│", "│  ... M (match) │", "│  ... I (ignore)│", "└────────────────┘",
    };
    for (int i = 0; i < 8; ++i) EXPECT_EQ(env.at(32, 16 + i, 18), box[i]) << env.screen();
    EXPECT_EQ(env.attr(32, 16), env.Z().scr.colours.box_frame);
    EXPECT_EQ(env.attr(33, 17), env.Z().scr.colours.box_text);
    EXPECT_FALSE(env.host.display.cursor_visible());
    EXPECT_EQ(env.Z().search.params.date_mode, DateMode::ignore);

    // The order matters. ENTER and ESC keep the mode as it is, so they expect match only because M
    // came just before them, and the last entry puts the mode back to ignore.
    const std::pair<int, DateMode> keys[] = {{'a', DateMode::after},      {'B', DateMode::before},
                                             {'m', DateMode::match},      {key::enter, DateMode::match},
                                             {key::esc, DateMode::match}, {'i', DateMode::ignore}};
    for (const auto& [k, mode] : keys) {
        env.show();
        env.keys({k});
        EXPECT_EQ(env.run([&] { zemra::find_by_date_choice(env.Z()); }), Ran::returned) << k;
        EXPECT_EQ(env.Z().search.params.date_mode, mode) << k;
        // The whole screen is compared here, row 25 included, so the box must give back all that
        // it covered.
        EXPECT_EQ(env.screen(), before) << k;
    }
}

TEST(FindByDate, FollowsEveryDateEntryOfTheTemplateAndShowsAfterTheDate) {
    ParamsEnv env;
    model::ReelInfo& t = env.Z().search.params.search_template;
    // Set Find, up to the Date row, a confirmed date, then A in the box.
    EXPECT_EQ(env.edit(ks({'S', key::ext(scan::up), key::enter, "061592", key::enter, 'a'})), Ran::keys_ran_out);
    // The six digits are read as month, day and year, two each: 06, 15, 92. The year stays 92,
    // without a century.
    EXPECT_EQ(t.month, 6);
    EXPECT_EQ(t.day, 15);
    EXPECT_EQ(t.year, 92);
    EXPECT_EQ(env.Z().search.params.date_mode, DateMode::after);
    EXPECT_EQ(env.at(31, 15, 16), "06/15/92  AFTER ") << env.screen();
    // ESC at the date entry: the box still comes, and the date stays.
    EXPECT_EQ(env.edit(ks({'S', key::enter, '1', key::esc})), Ran::keys_ran_out);
    // S and ENTER now reach the date without the Up key, so the template window has kept its row
    // from the last opening.
    EXPECT_EQ(env.at(33, 17, 14), "  Find By Date") << env.screen();
    EXPECT_EQ(env.edit(ks({'S', key::enter, key::esc, 'b', key::esc, key::esc})), Ran::returned);
    // The 1 typed before ESC in the run above was dropped, and so the month is still 6.
    EXPECT_EQ(t.month, 6);
    EXPECT_EQ(env.Z().search.params.date_mode, DateMode::before);
    // The template is not the log's reel information.
    EXPECT_EQ(env.Z().doc.reel.month, 0);
    // Editing the search template must not make the log count as changed.
    EXPECT_FALSE(env.Z().modified());
}

}  // namespace
