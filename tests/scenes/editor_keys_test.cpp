// The editor's key table: every key it binds does what its line says, and nothing is bound twice.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "listing/listing.h"
#include "screen/dialogs.h"
#include "screen/text.h"
#include "support/scene_env.h"

using namespace scntest;

namespace {

using zemra::editor_bindings;
using zemra::MenuExit;

// Types each bound key into a freshly prepared editor and checks what it leaves behind: the
// screen, the list, a saved file or the editor's answer. The bindings come from the editor and the
// expectations from the table in effects(), joined by key code, so a new binding also needs an
// entry there. KeyEnv supplies the starting state, and the rows and scene numbers in the table
// hold only for that state. Further tests try the keys that need a scene on an empty list and
// check the bindings themselves.
std::string prompt_text(screen::Prompt p) { return screen::main_prompt_texts()[static_cast<size_t>(p)]; }

// 30 scenes with scene 8 under the cursor (top_scene 3, row 5), unsaved, named C:\KEYS.LOG.
struct KeyEnv : SceneEnv {
    KeyEnv() {
        fill(30);
        // The top counts from 0 and the row from 1, so the scene under the cursor has index 3 + 5
        // - 1 = 7, the scenes[7] that the marking keys are checked on.
        L().place(3, 5);
        // Starting as modified makes the save key's check mean something: the flag must have been
        // cleared by the save.
        Z().set_modified();
        std::strcpy(Z().doc.current_file, "C:\\KEYS.LOG");
        // Comes last, so that the screen is drawn from the finished list and name.
        show();
    }
    // Compares only as many columns as the prompt is long, from column 1 of row 25; whatever
    // stands to its right doesn't matter.
    bool prompt_is(screen::Prompt p) const {
        const std::string t = prompt_text(p);
        return zmtest::bytes_at(host.display, 1, 25, static_cast<int>(t.size())) == t;
    }
    // Top and row together give the scene: the first is 0 + 1 = 1, and the End key's 19 + 11 = 30
    // is the last of the 30.
    bool at_cursor(int top, int row) { return L().top() == top && L().cursor_row() == row; }
};

// What each key shows after it alone was typed: result is the editor's answer, nothing when it
// waits for another key (in a dialogue the key opened, or in the editor itself).
using Result = std::optional<zemra::MenuExit>;
// The text appears only in the failure message; the function decides, and it runs after the editor
// has returned.
struct Effect {
    const char* what;
    std::function<bool(KeyEnv&, Result result)> seen;
};

// Built on first use and shared by later calls. Lookups go through find, so a key without an entry
// is noticed instead of being added.
const std::map<int, Effect>& effects() {
    // A map keeps the first of two entries with the same key, so a repeated key in this list would
    // be dropped without a word.
    static const std::map<int, Effect> table = {
        {'A',
         {"the entry asks for a time code", [](KeyEnv& e, Result) { return e.prompt_is(screen::prompt_time_code); }}},
        {'I',
         {"the entry asks for a time code", [](KeyEnv& e, Result) { return e.prompt_is(screen::prompt_time_code); }}},
        {'E',
         {"the entry asks for a time code", [](KeyEnv& e, Result) { return e.prompt_is(screen::prompt_time_code); }}},
        {'B', {"the block end is asked for", [](KeyEnv& e, Result) { return e.prompt_is(screen::prompt_block_end); }}},
        {key::enter,
         {"scene 8 marked", [](KeyEnv& e, Result) { return (e.L().scenes[7].scene_flags & model::flag_marked) != 0; }}},
        {'M',
         {"scene 8 marked", [](KeyEnv& e, Result) { return (e.L().scenes[7].scene_flags & model::flag_marked) != 0; }}},
        {'R',
         {"the record mode is asked for", [](KeyEnv& e, Result) { return e.prompt_is(screen::prompt_record_mode); }}},
        {'F', {"the text to find is asked for", [](KeyEnv& e, Result) { return e.at(17, 12, 13) == "Text to find:"; }}},
        {'T',
         {"the point to trim is asked for",
          [](KeyEnv& e, Result) { return e.at(1, 24, 23) == "  In point or Out point"; }}},
        {key::ctrl_s,
         {"the list saved under its name",
          [](KeyEnv& e, Result) {
              // The existence test must come before file_size, which throws for a missing file.
              // With the 30 scenes of KeyEnv the size is 158 + 30 * 83 = 2648 bytes, so another
              // number of scenes needs another sum here.
              return !e.Z().modified() && std::filesystem::exists(e.host.host_root + "/KEYS.LOG") &&
                     std::filesystem::file_size(e.host.host_root + "/KEYS.LOG") == 158u + 30u * 83u;
          }}},
        // No change made yet: row 25 says so.
        {'U', {"nothing to undo", [](KeyEnv& e, Result) { return e.at(1, 25, 17) == " Nothing to undo."; }}},
        {key::ctrl_r, {"nothing to redo", [](KeyEnv& e, Result) { return e.at(1, 25, 17) == " Nothing to redo."; }}},
        {key::f5,
         {"the Set menu open",
          [](KeyEnv& e, Result) { return e.prompt_is(screen::prompt_choose) && e.at(33, 14, 4) == "Mark"; }}},
        {key::f6, {"the next entry mode", [](KeyEnv& e, Result) { return e.at(34, 24, 15) == "IN-DURATION    "; }}},
        {key::f7, {"the other trim direction", [](KeyEnv& e, Result) { return e.at(49, 24, 10) == "Trim -    "; }}},
        {key::f8,
         {"the listing asks which scenes",
          [](KeyEnv& e, Result) {
              // The length is taken from the question itself, so rewording it needs no change
              // here.
              return e.at(1, 24, static_cast<int>(std::strlen(zemra::which_scenes_question))) ==
                     zemra::which_scenes_question;
          }}},
        {key::up, {"cursor on row 4", [](KeyEnv& e, Result) { return e.at_cursor(3, 4); }}},
        {key::down, {"cursor on row 6", [](KeyEnv& e, Result) { return e.at_cursor(3, 6); }}},
        {key::pgup, {"cursor on row 1", [](KeyEnv& e, Result) { return e.at_cursor(3, 1); }}},
        {key::pgdn, {"cursor on row 11", [](KeyEnv& e, Result) { return e.at_cursor(3, 11); }}},
        {key::home, {"the first scene", [](KeyEnv& e, Result) { return e.at_cursor(0, 1) && e.shows_from(0); }}},
        {key::end, {"the last scene", [](KeyEnv& e, Result) { return e.at_cursor(19, 11) && e.shows_from(19); }}},
        {key::esc, {"the editor ends back at its menu", [](KeyEnv&, Result r) { return r == MenuExit::back; }}},
        {key::alt_f, {"the editor ends for the File menu", [](KeyEnv&, Result r) { return r == MenuExit::file_menu; }}},
        {key::alt_e,
         {"the editor ends for the Editor menu", [](KeyEnv&, Result r) { return r == MenuExit::editor_menu; }}},
        {key::alt_s,
         {"the editor ends for the Search menu", [](KeyEnv&, Result r) { return r == MenuExit::search_menu; }}},
        {key::alt_u,
         {"the editor ends for the Utilities menu", [](KeyEnv&, Result r) { return r == MenuExit::utilities_menu; }}},
        {key::alt_x, {"the editor ends to quit", [](KeyEnv&, Result r) { return r == MenuExit::quit; }}},
        {key::f1,
         {"the help window open", [](KeyEnv& e, Result) { return e.at(7, 3, 25) == " Help: Scene list editor "; }}},
    };
    return table;
}

// Walks the editor's bindings, not the table, so each key the editor binds is tried, including
// several keys that share one command.
TEST(EditorKeys, EveryBoundKeyDoesWhatItsLineSays) {
    for (const zemra::EditorBinding& b : editor_bindings()) {
        for (const int k : b.keys) {
            const auto it = effects().find(k);
            // Must be a fatal check, since the iterator is used below and the end of the map has
            // no entry to read.
            ASSERT_NE(it, effects().end()) << "key " << k << " (" << b.help << ") has no expected effect here";
            // A new environment for each key keeps one key's marks, cursor moves or saved file
            // from helping or spoiling the next.
            KeyEnv e;
            // The script holds this one key. An editor that then waits for more gives no value,
            // and one that ends gives its menu exit.
            const Result r = e.editor({k});
            // The message shows -1 for an editor that gave no answer.
            EXPECT_TRUE(it->second.seen(e, r)) << "key " << k << " (" << b.help << "): expected " << it->second.what
                                               << ", editor gave " << (r ? static_cast<int>(*r) : -1) << "\n"
                                               << e.screen();
        }
    }
}

// Such a key must leave the screen, the list's modified state and the editor itself as they were,
// and the editor must go on waiting.
TEST(EditorKeys, KeysThatNeedAScenePassOverAnEmptyList) {
    for (const zemra::EditorBinding& b : editor_bindings()) {
        if (!b.needs_scene) continue;
        for (const int k : b.keys) {
            // The plain environment, unlike KeyEnv, adds no scenes and sets no modified flag,
            // which the last check relies on.
            SceneEnv e;
            e.show();
            // Without this run the snapshot would lack the prompt the editor draws on entry, and
            // the comparison would fail for a key that did nothing.
            e.editor({});  // the editor's own prompt
            const auto before = e.host.display.cells();
            EXPECT_EQ(e.editor({k}), std::nullopt) << b.help;
            EXPECT_EQ(e.host.display.cells(), before) << "key " << k << " (" << b.help << ")\n" << e.screen();
            EXPECT_FALSE(e.Z().modified()) << b.help;
        }
    }
}

TEST(EditorKeys, EachKeyIsBoundOnceAndReadableByTheLoop) {
    // Kept across all bindings, so a key shared by two different commands is found as well as one
    // listed twice in the same binding.
    std::set<int> seen;
    for (const zemra::EditorBinding& b : editor_bindings()) {
        EXPECT_FALSE(b.keys.empty()) << b.help;
        EXPECT_NE(b.help, nullptr);
        EXPECT_GT(std::strlen(b.help), 0u);
        EXPECT_NE(b.command, nullptr) << b.help;
        for (const int k : b.keys) {
            // insert reports false when the key is already there; the message then names the later
            // of the two bindings.
            EXPECT_TRUE(seen.insert(k).second) << "key " << k << " bound twice, again by " << b.help;
            // The loop upper-cases what it reads, so a lower-case letter here would never be seen.
            EXPECT_EQ(k, screen::upper_key(k)) << b.help;
        }
    }
}

}  // namespace
