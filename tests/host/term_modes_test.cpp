// The terminal modes the host changes, planned from the terminal's answers: only what must
// change is changed, and exactly that is put back.
#include <gtest/gtest.h>

#include <string>

#include "host/key_parser.h"
#include "host/term_modes.h"

namespace {

using host::ModeState;
using host::TerminalReplies;

// Runs the raw bytes through a real KeyParser, so each case is written as what a terminal sends;
// an empty string gives replies in which no question was answered.
TerminalReplies answered(const std::string& bytes) {
    host::KeyParser p;
    p.add(bytes);
    return p.replies();
}

TEST(TermModes, OnlyWhatMustChangeIsChangedAndPutBack) {
    const std::string meta_on = "\x1b[?1036h", meta_off = "\x1b[?1036l";
    // The modes are ended in the reverse order of their setting. Plans are compared as whole
    // strings, so a changed order fails too.
    const std::string mouse_on = "\x1b[?1000h\x1b[?1002h\x1b[?1006h", mouse_off = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
    struct Case {
        const char* what;
        std::string answers;
        bool mouse_wanted, by_description;
        std::string enter, exit;
        bool mouse;
    };
    // A mode report is ESC [ ? mode ; state $ y, with state 0 for unknown, 1 set, 2 reset and 4
    // reset for good. So 1036;2 puts 1036h in enter and 1036l in exit, while 1036;1 adds nothing
    // to either.
    const std::string mouse_reset = "\x1b[?1000;2$y\x1b[?1002;2$y\x1b[?1006;2$y";
    // Modes 1, 66, 25 and 7 show up in exit alone: a state found different from the one the screen
    // leaves is put back at the end, with nothing sent on entry.
    const Case cases[] = {
        {"no answers: the mouse by the description, Meta left alone", "", true, true, mouse_on, mouse_off, true},
        {"no answers, no mouse in the description", "", true, false, "", "", false},
        {"Meta reset: set, and reset again", "\x1b[?1036;2$y" + mouse_reset, true, false, meta_on + mouse_on,
         meta_off + mouse_off, true},
        {"Meta set: left alone", "\x1b[?1036;1$y" + mouse_reset, true, false, mouse_on, mouse_off, true},
        {"Meta for good: left alone", "\x1b[?1036;4$y", false, true, "", "", false},
        {"Meta unknown: left alone", "\x1b[?1036;0$y", false, false, "", "", false},
        {"the SGR mode unknown: no mouse whatever the description", "\x1b[?1006;0$y", true, true, "", "", false},
        {"the SGR mode known where the description names none", mouse_reset, true, false, mouse_on, mouse_off, true},
        {"a mouse mode already on stays on", "\x1b[?1000;1$y\x1b[?1002;2$y\x1b[?1006;2$y", true, false,
         "\x1b[?1002h\x1b[?1006h", "\x1b[?1006l\x1b[?1002l", true},
        {"the setting's mouse off", mouse_reset, false, true, "", "", false},
        {"the keypad and cursor keys found in application mode", "\x1b[?1;1$y\x1b[?66;1$y", false, false, "",
         "\x1b[?1h\x1b=", false},
        {"the cursor found hidden, margins off", "\x1b[?25;2$y\x1b[?7;2$y", false, false, "", "\x1b[?25l\x1b[?7l",
         false},
        {"the modes as the screen leaves them", "\x1b[?1;2$y\x1b[?66;2$y\x1b[?25;1$y\x1b[?7;1$y", false, false, "", "",
         false},
        {"the keyboard protocol", "\x1b[?0u", false, false, "\x1b[>1u", "\x1b[<u", false},
    };
    for (const Case& c : cases) {
        const host::ModePlan p = host::plan_modes(answered(c.answers), c.mouse_wanted, c.by_description);
        EXPECT_EQ(p.enter, c.enter) << c.what;
        EXPECT_EQ(p.exit, c.exit) << c.what;
        EXPECT_EQ(p.mouse, c.mouse) << c.what;
        // Works because mode reports end in y, so a u occurs in the answers only in the keyboard
        // protocol's reply.
        EXPECT_EQ(p.keyboard_protocol, c.answers.find("u") != std::string::npos) << c.what;
    }
}

TEST(TermModes, TheQuestionsEndWithTheDeviceAttributes) {
    const std::string q = host::terminal_questions();
    // The closing $p makes the whole number match: a question for 1000 does not pass for one about
    // 1.
    for (int m : host::asked_modes()) EXPECT_NE(q.find("\x1b[?" + std::to_string(m) + "$p"), std::string::npos) << m;
    EXPECT_NE(q.find("\x1b[?u"), std::string::npos);
    // Terminals commonly answer this request even when they ignore the others, so asked last, its
    // reply marks the end of the answers.
    EXPECT_EQ(q.substr(q.size() - 3), "\x1b[c");
}

}  // namespace
