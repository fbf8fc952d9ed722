// The help windows of F1: for each place of both programs, its keys and what they do, as data
// that the window shows and the tests press key by key.
#pragma once

#include <string>
#include <vector>

#include "screen/screen.h"

namespace screen {

// One line of a help window. A key line names its keys in label and says what they do in text;
// keys holds the key codes the label names (host::key codes, letters upper case), and every
// one of them does something in its place. A line without keys is text: a heading, a note on
// how to type a value there, or an empty line.
struct HelpLine {
    const char* label = "";
    const char* text = "";
    std::vector<int> keys;
};

struct HelpPage {
    const char* title = "";
    std::vector<HelpLine> lines;
};

// The help of a place (an empty page for none).
const HelpPage& help_page(HelpPlace place);
// Every place that has a help window.
const std::vector<HelpPlace>& help_places();

// The help window's frame (corners included) and what fits in it.
inline constexpr ScreenWindow help_window{5, 3, 76, 22};
inline constexpr int help_rows = help_window.bottom - help_window.top - 1;   // lines shown at once
inline constexpr int help_label_width = 15;                                  // the key column
inline constexpr int help_width = help_window.right - help_window.left - 3;  // a line's room
inline constexpr int help_text_width = help_width - help_label_width - 1;    // a key line's text

// Shows the help of a place over the screen until ESC or F1. Up, Down, PgUp, PgDn, Home and End
// scroll a page longer than the window. The cells and the cursor are given back as they were,
// and nothing else changes.
void help_show(Screen& s, HelpPlace place);

}  // namespace screen
