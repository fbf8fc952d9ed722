// The prompt line, message boxes, questions, input boxes, letter choices and menus.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"

namespace screen {

// The main program's prompt texts, indexed by Prompt (code page 437 bytes).
const std::vector<std::string>& main_prompt_texts();

// Where a pull-down menu's title stands on the menu bar (row 1).
struct MenuTitle {
    int column = 0;
    int width = 0;
};

// A menu as its owner declares it, every value by name:
//   menu_make({.box = {.left = 10, .top = 2, .right = 22, .bottom = 9}, .items = "Edit\nSet", .hot_keys = "ES"})
struct MenuDecl {
    ScreenWindow box{};         // the frame, corners included; item i stands on row top + i
    const char* items = "";     // the item texts, one a row, separated by newlines
    const char* hot_keys = "";  // one hot character per item, in item order, optionally followed by ESC
    int current = 1;            // the item highlighted when the menu first opens
    MenuTitle title{};          // pull-down menus only
    int count = 0;              // the number of items; 0 counts the rows of items (a menu whose owner
                                // draws the items itself gives it)
    // The help window F1 shows in the menu; none: F1 does nothing there.
    HelpPlace help = HelpPlace::none;
};

// The descriptor of a declared menu.
PopupMenu menu_make(const MenuDecl& decl);

void prompt_text(Screen& s, const char* text, uint8_t attr);
void prompt_show(Screen& s, int index);              // main program: an index into prompt_texts
void prompt_show_text(Screen& s, const char* text);  // configuration program: the text itself

// Copies a question into question_text (at most 80 characters) for ask_yes_no.
void question_set(Screen& s, const std::string& text);

void message_box(Screen& s, const char* text);
// A message box widened, where the text needs it, to show the whole text.
void message_box_whole(Screen& s, const char* text);
// The answer to a yes-or-no question.
enum class Answer : uint8_t {
    no,         // N
    yes,        // Y or ENTER
    escape,     // ESC
    not_shown,  // no answer: the box could not be shown (no memory for its save area)
};

// Asks question_text; row 0 is the default row 20.
Answer ask_yes_no(Screen& s, int row);
// Asks the question on row 20 in a box widened where it needs it to show the whole question, and
// of two rows (from row 19) when it is longer than a row.
Answer ask_yes_no_whole(Screen& s, const std::string& question);
// Asks for a line of at most max characters (at most 45) in a box, starting from value: the line
// accepted with ENTER, or nothing on ESC or when the box could not be shown.
std::optional<std::string> ask_line(Screen& s, const char* label, std::string_view value, int max);
// The 1-based position of the chosen key in keys; nothing for ESC.
std::optional<int> ask_choice(Screen& s, const char* text, const char* keys);
// The 1-based position of the first byte of keys equal to key; nothing when there is none (an
// extended key is in no string).
std::optional<int> key_index(int key, const char* keys);

// How a run of a menu ended.
enum class MenuEnd : uint8_t {
    item,    // ENTER, or the hot key of an item
    escape,  // the hot key after the items: ESC, in the menus that have it
    key,     // F8 or one of exit_keys
};

struct MenuResult {
    MenuEnd end = MenuEnd::item;
    int value = 0;  // the 1-based item, or the extended key's scan code; 0 after escape

    static constexpr MenuResult chosen(int item) { return {MenuEnd::item, item}; }
    static constexpr MenuResult escaped() { return {MenuEnd::escape, 0}; }
    static constexpr MenuResult ended_by(int scan) { return {MenuEnd::key, scan}; }

    // The item chosen, if one was.
    std::optional<int> item() const { return end == MenuEnd::item ? std::optional<int>(value) : std::nullopt; }
    // The scan code of the extended key that ended the menu, if one did.
    std::optional<int> key() const { return end == MenuEnd::key ? std::optional<int>(value) : std::nullopt; }
    bool operator==(const MenuResult&) const = default;
};

void popup_open(Screen& s, const PopupMenu& m, SaveBuffer& buf);
// Moves the bar until an item is chosen or a key ends the menu; current follows the bar. ENTER
// does nothing in a menu without items.
MenuResult popup_run(Screen& s, PopupMenu& m);
void popup_close(Screen& s, const PopupMenu& m, const SaveBuffer& buf);
void menu_title_mark(Screen& s, const PopupMenu& m);
void menu_bar_show(Screen& s);

}  // namespace screen
