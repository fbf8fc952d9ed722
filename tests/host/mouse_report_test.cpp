// Mouse reports in the key stream: the SGR form and the old one decoded, everything malformed or
// cut dropped whole, the double click counted, and which terminals are asked for reports.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/key_parser.h"
#include "host/keys.h"
#include "host/mouse.h"
#include "host/term_mouse.h"

namespace {

namespace key = host::key;
using host::KeyParser;
using host::MouseAction;
using host::MouseButton;
using host::MouseEvent;

// What came out: a key, or a mouse event (key::mouse).
struct Out {
    // The code as next_key gives it. Only key::mouse comes with an event in the member below; for
    // other keys that stays default, so whole values can be compared.
    int key = 0;
    MouseEvent mouse{};
    bool operator==(const Out&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Out& x) {
    if (x.key != key::mouse) return o << "key " << x.key;
    return o << "mouse action " << static_cast<int>(x.mouse.action) << " button " << static_cast<int>(x.mouse.button)
             << " at " << x.mouse.col << "," << x.mouse.row << " mods " << static_cast<int>(x.mouse.mods);
}

// Takes all that is ready, in order, until next_key goes negative. Each key::mouse is followed at
// once by take_mouse, which keeps the event in its place among the keys.
std::vector<Out> drain(KeyParser& p) {
    std::vector<Out> out;
    for (int k = p.next_key(); k >= 0; k = p.next_key()) {
        Out o{k, {}};
        if (k == key::mouse) {
            const auto e = p.take_mouse();
            EXPECT_TRUE(e.has_value());
            if (e) o.mouse = *e;
        }
        out.push_back(o);
    }
    return out;
}

// The elapsed second settles what no further byte will end: a lone ESC or a cut report. held() is
// checked before the keys are taken, so it has to count undecoded bytes, not keys waiting.
std::vector<Out> outs_of(const std::string& bytes) {
    KeyParser p;
    p.add(bytes);
    p.elapse(1000);
    EXPECT_EQ(p.held(), 0u);
    return drain(p);
}

Out m(MouseAction a, MouseButton b, int col, int row, uint8_t mods = 0) {
    MouseEvent e;
    e.action = a;
    e.button = b;
    e.col = col;
    e.row = row;
    e.mods = mods;
    return {key::mouse, e};
}

Out k(int code) { return {code, {}}; }

// Button code, column and row take one byte each, with 32 added: old_form(0, 10, 5) ends in the
// bytes 32, 42 and 37. Column 223 makes 255, the highest a byte can hold.
std::string old_form(int code, int col, int row) {
    return std::string("\x1b[M") + static_cast<char>(32 + code) + static_cast<char>(32 + col) +
           static_cast<char>(32 + row);
}

constexpr auto press = MouseAction::press, release = MouseAction::release, drag = MouseAction::drag;
constexpr auto left = MouseButton::left, middle = MouseButton::middle, right = MouseButton::right;
constexpr auto none = MouseButton::none;

TEST(MouseReport, DecodedFromBothForms) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Out> out;
    };
    // In the SGR form the final letter tells press (M) from release (m). The button code is a sum:
    // 34 is 32 for motion plus 2 for the right button; 64 and 65 are the wheel, and 4, 8 and 16
    // add a modifier. The old form releases with code 3, which does not say which button, hence
    // none.
    const std::vector<Case> cases = {
        {"left press", "\x1b[<0;10;5M", {m(press, left, 10, 5)}},
        {"left release", "\x1b[<0;10;5m", {m(release, left, 10, 5)}},
        {"middle and right presses", "\x1b[<1;2;3M\x1b[<2;80;25M", {m(press, middle, 2, 3), m(press, right, 80, 25)}},
        {"drag with the left button", "\x1b[<32;11;5M", {m(drag, left, 11, 5)}},
        {"drag with the right button", "\x1b[<34;1;1M", {m(drag, right, 1, 1)}},
        {"wheel up and down",
         "\x1b[<64;3;4M\x1b[<65;3;4M",
         {m(MouseAction::wheel_up, none, 3, 4), m(MouseAction::wheel_down, none, 3, 4)}},
        {"beyond column and row 223", "\x1b[<0;300;240M", {m(press, left, 300, 240)}},
        {"Shift, Meta and Ctrl",
         "\x1b[<4;1;1M\x1b[<8;1;1M\x1b[<16;1;1M",
         {m(press, left, 1, 1, host::mod_shift), m(press, left, 1, 1, host::mod_alt),
          m(press, left, 1, 1, host::mod_ctrl)}},
        {"between keys", "a\x1b[<0;1;2Mb\x1b[A", {k('a'), m(press, left, 1, 2), k('b'), k(key::up)}},
        {"ESC before a report is a key of its own", "\x1b\x1b[<0;1;2M", {k(key::esc), m(press, left, 1, 2)}},
        {"old form press", old_form(0, 10, 5), {m(press, left, 10, 5)}},
        {"old form release", old_form(3, 10, 5), {m(release, none, 10, 5)}},
        {"old form drag and wheel",
         old_form(33, 4, 4) + old_form(65, 4, 4),
         {m(drag, middle, 4, 4), m(MouseAction::wheel_down, none, 4, 4)}},
        {"old form at the last column it can say", old_form(0, 223, 1), {m(press, left, 223, 1)}},
    };
    for (const Case& c : cases) EXPECT_EQ(outs_of(c.bytes), c.out) << c.what;
}

TEST(MouseReport, MalformedAndCutReportsTypeNothing) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Out> out;  // the keys after the report
    };
    // A z after a report shows where the parser picks up again: it has to come out with no part of
    // the report typed before it. Code 35 is 32 for motion plus 3 for no button. Eight-digit
    // numbers are clamped to 100000 and still give an event, while hundreds of digits drop the
    // report. The NUL case passes its length, 11, because a string built from the bare literal
    // would end at the NUL.
    const std::vector<Case> cases = {
        {"two numbers", "\x1b[<0;1Mz", {k('z')}},
        {"four numbers", "\x1b[<0;1;1;1Mz", {k('z')}},
        {"column 0", "\x1b[<0;0;1Mz", {k('z')}},
        {"row 0", "\x1b[<0;1;0Mz", {k('z')}},
        {"no button", "\x1b[<;1;1Mz", {k('z')}},
        {"another final byte", "\x1b[<0;1;1xz", {k('z')}},
        {"a colon", "\x1b[<0:1;1;1Mz", {k('z')}},
        {"an intermediate byte", "\x1b[<0;1;1 Mz", {k('z')}},
        {"a move with no button", "\x1b[<35;1;1Mz", {k('z')}},
        {"the sideways wheel", "\x1b[<66;1;1M\x1b[<67;1;1Mz", {k('z')}},
        {"a wheel release", "\x1b[<64;1;1mz", {k('z')}},
        {"buttons 8 to 11", "\x1b[<128;1;1Mz", {k('z')}},
        {"cut by the wait", "\x1b[<0;12", {}},
        {"cut after the start", "\x1b[<", {}},
        {"cut by a new sequence", "\x1b[<0;12\x1b[B", {k(key::down)}},
        {"cut by a control character", "\x1b[<0;1\r", {k(key::enter)}},
        {"old form cut by the wait", "\x1b[M #", {}},
        {"huge numbers", "\x1b[<0;99999999;99999999Mz", {m(press, left, 100000, 100000), k('z')}},
        // However long or broken, a report types nothing of its own.
        {"500 nines", "\x1b[<" + std::string(500, '9') + "Mz", {k('z')}},
        {"300 ones in the column", "\x1b[<0;" + std::string(300, '1') + ";1Mz", {k('z')}},
        {"a NUL inside", std::string("\x1b[<0;3;4\0Mz", 11), {k('z')}},
        {"a long one cut by a key", "\x1b[<" + std::string(100, '1') + "\r", {k(key::enter)}},
        {"a long one cut by a new sequence", "\x1b[<" + std::string(100, '1') + "\x1b[B", {k(key::down)}},
        {"long parameters of another sequence", "\x1b[" + std::string(200, '1') + "~z", {k('z')}},
    };
    for (const Case& c : cases) EXPECT_EQ(outs_of(c.bytes), c.out) << c.what;
}

TEST(MouseReport, ReadWholeAcrossReadsAndHeldWithinTheBound) {
    KeyParser p;
    // A report split over reads, the wait not yet out between them.
    p.add("\x1b[<0;1");
    // Half the wait leaves the cut report held; the whole wait would drop it. The column's digits,
    // 1 and then 2, come in different reads and join to 12.
    p.elapse(KeyParser::default_esc_wait_ms / 2);
    EXPECT_TRUE(drain(p).empty());
    p.add("2;7M");
    EXPECT_EQ(drain(p), (std::vector<Out>{m(press, left, 12, 7)}));
    // A flood of reports: each read whole, the held bytes never past the bound.
    std::string flood;
    for (int i = 0; i < 500; ++i) flood += "\x1b[<32;" + std::to_string(100 + i) + ";" + std::to_string(i + 1) + "M";
    std::size_t most = 0, n = 0;
    for (char c : flood) {
        p.add(static_cast<uint8_t>(c));
        // Taken after every single byte, so the peak inside a report is seen and not only the
        // count between reports.
        most = std::max(most, p.held());
        n += drain(p).size();
    }
    EXPECT_EQ(n, 500u);
    EXPECT_LE(most, KeyParser::max_held);
    // At most 40 units of work per byte, so the cost of a byte may not grow with the length of the
    // flood.
    EXPECT_LE(p.work(), flood.size() * 40);
}

TEST(ClickCounter, CountsPressesOfOneButtonOnOneCellInQuickSuccession) {
    struct Step {
        MouseAction action;
        MouseButton button;
        int col;
        long long at_ms;
        int clicks;  // after the count
    };
    // The third press comes 300 ms after the second and still counts on, to 3. A new column at 550
    // and a new button at 600 each start again at 1. The press at 1100 is 500 ms after the last,
    // too late to count on, and the one at 1200 makes 2 again. The release leaves the run
    // unbroken.
    const std::vector<Step> steps = {
        {press, left, 5, 0, 1},   {release, left, 5, 50, 1}, {press, left, 5, 200, 2},   {press, left, 5, 500, 3},
        {press, left, 6, 550, 1}, {press, right, 6, 600, 1}, {press, right, 6, 1100, 1}, {press, right, 6, 1200, 2},
    };
    // One counter for all the steps, since each count depends on the presses before it.
    host::ClickCounter c;
    for (const Step& s : steps) {
        MouseEvent e;
        e.action = s.action;
        e.button = s.button;
        e.col = s.col;
        c.count(e, s.at_ms);
        EXPECT_EQ(e.clicks, s.clicks) << "at " << s.at_ms;
    }
}

TEST(MouseReporting, OnlyWhereTheTerminalSendsTheSgrForm) {
    struct Case {
        const char* term;
        std::map<std::string, std::string> caps;
        bool on;
    };
    // A known name is enough without capabilities, but it has to match up to its end or a
    // separator: xtermish and stterm are not taken for xterm and st. An unknown name is asked for
    // reports only if kmous starts the SGR form or XM switches on mode 1006.
    const std::vector<Case> cases = {
        {"xterm-256color", {{"kmous", "\x1b[<"}}, true},
        {"xterm", {{"kmous", "\x1b[M"}}, true},
        {"tmux-256color", {{"kmous", "\x1b[M"}}, true},
        {"xterm-kitty", {}, true},
        {"foot", {}, true},
        {"someterm", {{"kmous", "\x1b[<"}}, true},
        {"someterm", {{"XM", "\x1b[?1006;1000%?%p1%{1}%=%th%el%;"}}, true},
        // st and GNU screen send the SGR form when asked, though their entries name the old one.
        {"st-256color", {{"kmous", "\x1b[M"}}, true},
        {"screen", {{"kmous", "\x1b[M"}}, true},
        {"screen.xterm-256color", {{"kmous", "\x1b[M"}}, true},
        // The old form alone, or no word on the mouse at all: left alone.
        {"stterm", {{"kmous", "\x1b[M"}}, false},
        {"linux", {{"kmous", "\x1b[M"}}, false},
        {"rxvt", {}, false},
        {"xtermish", {}, false},
        {"dumb", {}, false},
        {nullptr, {}, false},
    };
    for (const Case& c : cases) {
        const host::CapLookup cap = [&](const char* name) {
            const auto i = c.caps.find(name);
            return i == c.caps.end() ? std::string() : i->second;
        };
        // A null char pointer must not be streamed, so the case without a terminal name prints a
        // word instead.
        EXPECT_EQ(host::mouse_reporting(c.term, cap), c.on) << (c.term ? c.term : "(none)");
    }
}

}  // namespace
