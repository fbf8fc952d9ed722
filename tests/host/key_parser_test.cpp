// Terminal bytes to PC keys, without a terminal: the tables of what xterm, rxvt and the Linux
// console send, and the ESC wait driven by a virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/key_parser.h"
#include "host/keys.h"

namespace {

namespace key = host::key;
using host::InputEncoding;
using host::KeyParser;

// Takes the finished keys in order until next_key gives a negative number. Bytes still waiting for
// the rest of a sequence stay in the parser, so a test can drain, add more and drain again.
std::vector<int> drain(KeyParser& p) {
    std::vector<int> out;
    for (int k = p.next_key(); k >= 0; k = p.next_key()) out.push_back(k);
    return out;
}

// Feeds the bytes at once, then lets the ESC wait run out.
std::vector<int> keys_of(const std::string& bytes, InputEncoding enc = InputEncoding::utf8) {
    KeyParser p(enc);
    p.add(bytes);
    // Without this a trailing ESC or a sequence cut short would stay held, and rows such as "lone
    // ESC" would give no key.
    p.elapse(1000);
    return drain(p);
}

// Makes a row's bytes legible in a failure message: ESC by name, printable characters as they are,
// the others by number, with a space after each.
std::string show(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        if (c == 0x1B)
            s += "ESC ";
        else if (c < 32 || c >= 127)
            s += "\\x" + std::to_string(c) + " ";
        else
            s += static_cast<char>(c), s += ' ';
    }
    return s;
}

// One row of a table: the bytes sent and the whole list of keys they must give. enc comes last and
// has a default, so a row names it only when it isn't UTF-8.
struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> keys;
    InputEncoding enc = InputEncoding::utf8;
};

// Each row gets a parser of its own through keys_of, so nothing held by one row can reach the
// next. EXPECT rather than ASSERT lets the rows after a failure run too.
void check_table(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(keys_of(c.bytes, c.enc), c.keys) << c.what << ": " << show(c.bytes);
}

TEST(KeyParser, OrdinaryCharactersAndControlKeys) {
    // The NUL row builds its string by length, since the literal "\0" would convert to an empty
    // string. An empty list of keys would then be compared instead of key::ext(3).
    check_table({
        {"letters and digits", "aZ9 ", {'a', 'Z', '9', ' '}},
        {"ENTER as CR", "\r", {key::enter}},
        {"ENTER as LF", "\n", {key::enter}},
        {"Backspace as DEL", "\x7f", {key::backspace}},
        {"Backspace as Ctrl H", "\x08", {key::backspace}},
        {"Tab", "\t", {key::tab}},
        {"Ctrl A", "\x01", {1}},
        {"Ctrl S reaches the program", "\x13", {key::ctrl_s}},
        {"Ctrl Z is passed on (the host acts on it)", "\x1a", {26}},
        {"Ctrl C is passed on (the host acts on it)", "\x03", {3}},
        {"Ctrl @ is the extended key 3, never a bare 0", std::string(1, '\0'), {key::ext(3)}},
        {"lone ESC", "\x1b", {key::esc}},
        {"ESC ESC is two ESC keys", "\x1b\x1b", {key::esc, key::esc}},
    });
}

TEST(KeyParser, CursorAndEditingKeysInTheirVariants) {
    // CSI (ESC [) and SS3 (ESC O) with the same final letter must give the same key, and so must
    // the numbered ~ forms. In application mode the keypad sends a letter 40h above its character:
    // 'r' is 72h, and 72h - 40h = 32h, the digit '2'. The last row shows that one sequence ends
    // where the next ESC begins.
    check_table({
        {"xterm Up", "\x1b[A", {key::up}},
        {"xterm Down", "\x1b[B", {key::down}},
        {"xterm Right", "\x1b[C", {key::right}},
        {"xterm Left", "\x1b[D", {key::left}},
        {"application-mode Up", "\x1bOA", {key::up}},
        {"application-mode Left", "\x1bOD", {key::left}},
        {"Home CSI H", "\x1b[H", {key::home}},
        {"Home SS3 H", "\x1bOH", {key::home}},
        {"Home 1~ (Linux console, VT220)", "\x1b[1~", {key::home}},
        {"Home 7~ (rxvt)", "\x1b[7~", {key::home}},
        {"End CSI F", "\x1b[F", {key::end}},
        {"End SS3 F", "\x1bOF", {key::end}},
        {"End 4~", "\x1b[4~", {key::end}},
        {"End 8~ (rxvt)", "\x1b[8~", {key::end}},
        {"PgUp", "\x1b[5~", {key::pgup}},
        {"PgDn", "\x1b[6~", {key::pgdn}},
        {"Ins", "\x1b[2~", {key::ins}},
        {"Del", "\x1b[3~", {key::del}},
        {"Shift Tab", "\x1b[Z", {key::ext(15)}},
        {"keypad ENTER in application mode", "\x1bOM", {key::enter}},
        {"keypad digit in application mode", "\x1bOr", {'2'}},
        {"two keys in one read", "\x1b[A\x1b[B", {key::up, key::down}},
    });
}

TEST(KeyParser, FunctionKeysInTheirVariants) {
    // xterm's second parameter is 1 plus the modifier bits, Shift 1, Alt 2 and Ctrl 4: "1;2" is
    // Shift, "1;3" Alt and "15;5" Ctrl with F5. The PC codes run on within a modifier: Shift F1 is
    // 84, so Shift F3 is 86; Alt F1 is 104, so Alt F4 is 107.
    check_table({
        {"xterm F1", "\x1bOP", {key::f1}},
        {"xterm F2", "\x1bOQ", {key::f2}},
        {"xterm F3", "\x1bOR", {key::f3}},
        {"xterm F4", "\x1bOS", {key::f4}},
        {"rxvt F1", "\x1b[11~", {key::f1}},
        {"rxvt F4", "\x1b[14~", {key::f4}},
        {"F5", "\x1b[15~", {key::f5}},
        {"Linux console F1", "\x1b[[A", {key::f1}},
        {"Linux console F3", "\x1b[[C", {key::f3}},
        {"Linux console F5", "\x1b[[E", {key::f5}},
        {"F6", "\x1b[17~", {key::f6}},
        {"F8", "\x1b[19~", {key::f8}},
        {"F10", "\x1b[21~", {key::f10}},
        {"F11", "\x1b[23~", {key::f11}},
        {"F12", "\x1b[24~", {key::f12}},
        {"xterm Shift F11", "\x1b[23;2~", {key::shift_f11}},
        {"xterm Shift F12", "\x1b[24;2~", {key::shift_f12}},
        {"rxvt Shift F11", "\x1b[23$", {key::shift_f11}},
        {"rxvt Shift F12", "\x1b[24$", {key::shift_f12}},
        {"xterm Shift F1", "\x1b[1;2P", {key::ext(84)}},
        {"F13 (rxvt / console Shift F3)", "\x1b[25~", {key::ext(86)}},
        {"xterm Ctrl F5", "\x1b[15;5~", {key::ext(98)}},
        {"xterm Alt F4", "\x1b[1;3S", {key::ext(107)}},
    });
}

TEST(KeyParser, ModifiedCursorKeys) {
    // Shift is dropped on the arrows, so Shift Up reads as plain Up, while Ctrl and Alt choose
    // other codes. Alt may come as parameter 3 or as one more ESC in front of the whole sequence,
    // and both must give the same code, 152 for Up. rxvt marks its modified arrows by a small
    // final letter instead: after ESC O it means Ctrl, after ESC [ it means Shift.
    check_table({
        {"xterm Ctrl Left", "\x1b[1;5D", {key::ctrl_left}},
        {"xterm Ctrl Right", "\x1b[1;5C", {key::ctrl_right}},
        {"old xterm Ctrl Left", "\x1b[5D", {key::ctrl_left}},
        {"SS3 Ctrl Right", "\x1bO5C", {key::ctrl_right}},
        {"rxvt Ctrl Left", "\x1bOd", {key::ctrl_left}},
        {"rxvt Ctrl Right", "\x1bOc", {key::ctrl_right}},
        {"rxvt Shift Up is Up", "\x1b[a", {key::up}},
        {"xterm Shift Down is Down", "\x1b[1;2B", {key::down}},
        {"xterm Ctrl Home", "\x1b[1;5H", {key::ext(119)}},
        {"xterm Ctrl PgDn", "\x1b[6;5~", {key::ext(118)}},
        {"rxvt Ctrl PgUp", "\x1b[5^", {key::ext(132)}},
        {"xterm Alt Up", "\x1b[1;3A", {key::ext(152)}},
        {"ESC prefix Alt Up", "\x1b\x1b[A", {key::ext(152)}},
        {"ESC prefix Alt Del", "\x1b\x1b[3~", {key::ext(163)}},
        {"ESC prefix Alt F10", "\x1b\x1b[21~", {key::ext(113)}},
    });
}

TEST(KeyParser, AltWithLettersFromEscPrefixAndMetaBit) {
    // Some literals are split after "\x1b" because a hex escape takes in every hex digit that
    // follows: "\x1bfab" would be one oversized escape, not ESC and three letters. In 8-bit mode
    // the top bit stands for Alt, so F8h - 80h = 78h is 'x', and C1h gives 'A', read as Alt A like
    // the small letter. Ctrl C and Ctrl Z must not be swallowed into an Alt key, so the ESC before
    // them comes out on its own.
    check_table({
        {"ESC x", "\x1bx", {key::alt_x}},
        {"ESC X", "\x1bX", {key::alt_x}},
        {"ESC f then text",
         "\x1b"
         "fab",
         {key::alt_f, 'a', 'b'}},
        {"ESC q", "\x1bq", {key::alt_q}},
        {"ESC m", "\x1bm", {key::alt_m}},
        {"ESC O alone is Alt O", "\x1bO", {key::alt_o}},
        {"ESC [ alone is Alt [", "\x1b[", {key::ext(26)}},
        {"ESC 1",
         "\x1b"
         "1",
         {key::ext(120)}},
        {"ESC 0",
         "\x1b"
         "0",
         {key::ext(129)}},
        {"ESC ENTER", "\x1b\r", {key::ext(28)}},
        {"ESC Backspace", "\x1b\x7f", {key::ext(14)}},
        {"meta bit, 8-bit mode", "\xf8", {key::alt_x}, InputEncoding::meta8},
        {"meta bit upper case, 8-bit mode", "\xc1", {key::alt_a}, InputEncoding::meta8},
        {"Ctrl C right after ESC keeps its meaning", "\x1b\x03", {key::esc, 3}},
        {"Ctrl Z right after ESC keeps its meaning", "\x1b\x1a", {key::esc, 26}},
    });
}

TEST(KeyParser, TypedCharactersBecomeCodePage437) {
    // The expected numbers are code page 437 codes, 130 (82h) for e acute whether it came as two
    // UTF-8 bytes or as one Latin-1 byte. One character may give several keys, as the euro sign
    // does. C0h AFh would be an overlong '/' and must not be typed as one. In the last row Alt
    // with e acute has no code, so both vanish and only the 'a' after them is typed.
    check_table({
        {"e acute", "\xc3\xa9", {130}},
        {"C cedilla", "\xc3\x87", {128}},
        {"sharp s", "\xc3\x9f", {225}},
        {"box drawing", "\xe2\x94\x80", {196}},
        {"a character not in code page 437 is typed as its plain form",
         "\xe2\x82\xac"
         "a",
         {'E', 'U', 'R', 'a'}},
        {"an emoji is dropped",
         "\xf0\x9f\x98\x80"
         "a",
         {'a'}},
        {"an overlong encoding is no character", "\xc0\xaf", {}},
        {"Latin-1 locale", "\xe9", {130}, InputEncoding::single_byte},
        {"ESC before a UTF-8 letter: Alt with no PC code",
         "\x1b\xc3\xa9"
         "a",
         {'a'}},
    });
}

// What the PC set lacks is typed as an import takes it (charset/plain_forms.h); a character with
// no plain form gives no key and is counted as refused, for the host's beep.
TEST(KeyParser, CharactersThePcSetLacksAreTypedAsTheirPlainForms) {
    KeyParser p;
    p.add("Caf\xc3\xa9 \xe2\x80\x93 \xc3\x98rsted\xe2\x80\x99s crew\xe2\x80\xa6");
    p.elapse(1000);
    std::string typed;
    // The keys here are character codes below 256, so the cast loses nothing; e acute is 130,
    // which is the \x82 in the expected text.
    for (int k : drain(p)) typed += static_cast<char>(k);
    EXPECT_EQ(typed, "Caf\x82 - Orsted's crew...");
    // A character typed as its plain form does not count as refused.
    EXPECT_EQ(p.take_refused(), 0);
    // Alef and an emoji: no plain form, no key, refused; Alt with a letter the PC set lacks is no
    // key either, but no typed character.
    p.add("\xd8\xa7x\xf0\x9f\x98\x80\x1b\xc5\xa1");
    p.elapse(1000);
    EXPECT_EQ(drain(p), std::vector<int>{'x'});
    // Alef and the emoji make the two. The third character without a key, s caron after ESC, was
    // an Alt key and is left out of the count.
    EXPECT_EQ(p.take_refused(), 2);
    // Taking the count sets it back to 0, so a refusal is reported once.
    EXPECT_EQ(p.take_refused(), 0);
}

TEST(KeyParser, SequencesWithoutAPcKeyAreDropped) {
    // A dropped sequence must go whole: if the parser gave up halfway, its tail, such as "99~",
    // would be typed as text. Only what stands outside it is kept, so the text between the paste
    // markers gets through. A control byte breaks the sequence off: ESC [ 1 is lost, and the 3
    // still arrives as Ctrl C.
    check_table({
        {"unknown tilde key", "\x1b[99~a", {'a'}},
        {"focus in", "\x1b[I", {}},
        {"device attributes reply", "\x1b[?62;22c", {}},
        {"bracketed paste markers", "\x1b[200~hi\x1b[201~", {'h', 'i'}},
        {"keypad 5", "\x1b[E", {}},
        {"a control byte inside a sequence is read on its own", "\x1b[1\x03", {3}},
    });
}

TEST(KeyParser, EachEscThatIsNoAltPrefixIsAKeyOfItsOwn) {
    // Only the ESC directly before a key or sequence is its Alt prefix, and each one before that
    // is an ESC key. Four ESCs and x give three ESC keys and Alt X. In ESC ESC ESC [ A the third
    // ESC opens the sequence, the second is Alt and the first is a key.
    check_table({
        {"ESC ESC x", "\x1b\x1bx", {key::esc, key::alt_x}},
        {"four ESCs and x", "\x1b\x1b\x1b\x1bx", {key::esc, key::esc, key::esc, key::alt_x}},
        {"three ESCs alone", "\x1b\x1b\x1b", {key::esc, key::esc, key::esc}},
        {"ESC before Alt Up", "\x1b\x1b\x1b[A", {key::esc, key::ext(152)}},
        {"ESC ESC O P is Alt F1", "\x1b\x1bOP", {key::ext(104)}},
    });
}

TEST(KeyParser, TerminalRepliesAreConsumedWhole) {
    // 7 bytes of opening, 300 of text and the BEL make 308. The end must still be found although
    // the text is not kept.
    const std::string long_osc = "\x1b]52;c;" + std::string(300, 'Q') + "\x07";
    // ESC followed by ], P, _, ^ or X opens a string that runs to BEL or to ESC \, and none of it
    // may be typed. The same two bytes with nothing after them are an Alt key once the wait is
    // over. A $ is ambiguous too: in "1;2$y" it comes before the final byte, while "2$" alone is
    // rxvt's Shift Ins, so that one is settled only when nothing more arrives.
    check_table({
        {"background colour reply ended by ST", "\x1b]11;rgb:0000/0000/0000\x1b\\a", {'a'}},
        {"OSC ended by BEL",
         "\x1b]10;rgb:ffff/ffff/ffff\x07"
         "b",
         {'b'}},
        {"DCS", "\x1bP1$r0m\x1b\\c", {'c'}},
        {"APC", "\x1b_Gi=1;OK\x1b\\", {}},
        {"PM", "\x1b^note\x07", {}},
        {"SOS", "\x1bXtext\x1b\\d", {'d'}},
        {"a long OSC that is skipped, not held", long_osc + "e", {'e'}},
        {"a long OSC ended by ST", "\x1b]52;c;" + std::string(200, 'Q') + "\x1b\\f", {'f'}},
        {"an ESC inside a string ends it", "\x1b]11;rgb\x1b[A", {key::up}},
        {"mode report", "\x1b[1;2$yg", {'g'}},
        {"private mode report", "\x1b[?2004;1$yh", {'h'}},
        {"CSI with an intermediate byte", "\x1b[2 qi", {'i'}},
        {"ESC ] alone is Alt ]", "\x1b]", {key::ext(27)}},
        {"ESC P alone is Alt P", "\x1bP", {key::alt_p}},
        {"ESC X alone is Alt X", "\x1bX", {key::alt_x}},
        {"rxvt Shift Ins still ends with $", "\x1b[2$", {key::ext(82)}},
    });
}

TEST(KeyParser, TheKeyboardProtocolsFormsReadAsTheOlderOnes) {
    // The keys of the protocol's "disambiguate" level (CSI code ; modifiers u) against what the
    // same keys send without it: the same PC key, and the ESC key with no wait at all.
    struct Pair {
        // Two spellings of one key press. The expected result is whatever the older bytes give, so
        // no key code appears here; the other tables fix what those codes are.
        const char* what;
        std::string protocol, older;
    };
    // The number after the semicolon is 1 plus the modifier bits: Shift 1, Alt 2, Ctrl 4, Meta 32,
    // Caps Lock 64. So 4 is Shift and Alt, 7 is Alt and Ctrl, 33 is Meta alone, and 69 = 1 + 4 +
    // 64 is Ctrl with Caps Lock on, which must read as plain Ctrl. An empty older string means
    // that the key gives nothing.
    const Pair pairs[] = {
        {"ESC", "\x1b[27u", "\x1b"},
        {"Alt x", "\x1b[120;3u", "\x1bx"},
        {"Alt Shift x", "\x1b[120;4u", "\x1bX"},
        {"Alt 1", "\x1b[49;3u",
         "\x1b"
         "1"},
        {"Alt [", "\x1b[91;3u", "\x1b["},
        {"Alt Enter", "\x1b[13;3u", "\x1b\r"},
        {"Alt Backspace", "\x1b[127;3u", "\x1b\x7f"},
        {"Ctrl a", "\x1b[97;5u", "\x01"},
        {"Ctrl Shift a", "\x1b[97;6u", "\x01"},
        {"Ctrl c (the break)", "\x1b[99;5u", "\x03"},
        {"Ctrl z (the stop)", "\x1b[122;5u", "\x1a"},
        {"Ctrl [", "\x1b[91;5u", "\x1b"},
        {"Ctrl Space", "\x1b[32;5u", std::string(1, '\0')},
        {"Ctrl 2", "\x1b[50;5u", std::string(1, '\0')},
        {"Ctrl 8", "\x1b[56;5u", "\x7f"},
        {"Ctrl Alt a", "\x1b[97;7u", "\x1b\x01"},
        {"Enter with Shift", "\x1b[13;2u", "\r"},
        {"Shift Tab", "\x1b[9;2u", "\x1b[Z"},
        {"Meta x (as Alt)", "\x1b[120;33u", "\x1bx"},
        {"a lock key's bit says nothing", "\x1b[97;69u", "\x01"},
        {"an event type after a colon", "\x1b[97;5:1u", "\x01"},
        {"the keypad's Up", "\x1b[57419u", "\x1b[A"},
        {"the keypad's Home", "\x1b[57423u", "\x1b[H"},
        {"the keypad's Delete", "\x1b[57426u", "\x1b[3~"},
        {"the keypad's Enter", "\x1b[57414u", "\r"},
        {"the keypad's 7", "\x1b[57406u", "7"},
        {"the keypad's centre", "\x1b[57427u", ""},
        {"F13 as Shift F1", "\x1b[57376u", "\x1b[1;2P"},
        {"Caps Lock alone", "\x1b[57358u", ""},
        {"a left Shift alone", "\x1b[57441;2u", ""},
        {"a character beyond Latin 1", "\x1b[8364;3u", ""},
        // The legacy forms the protocol keeps for its level 1.
        {"F1", "\x1b[P", "\x1bOP"},
        {"F3", "\x1b[13~", "\x1bOR"},
        {"Ctrl Up", "\x1b[1;5A", "\x1b[1;5A"},
    };
    for (const Pair& c : pairs) {
        EXPECT_EQ(keys_of(c.protocol), keys_of(c.older)) << c.what << ": " << show(c.protocol);
        // keys_of has already let the wait run out, so a second parser is needed to see the state
        // straight after the last byte.
        KeyParser p;
        p.add(c.protocol);
        // -1 means that nothing is held. The final u ends the sequence, so even the ESC key is
        // known at once, unlike a bare 1Bh.
        EXPECT_EQ(p.wait_ms(), -1) << c.what << ": read without a wait";
    }
    // Alt ESC is one key here (as with the eight-bit meta key), where ESC ESC is two.
    EXPECT_EQ(keys_of("\x1b[27;3u"), keys_of("\x9b", InputEncoding::meta8));
}

TEST(KeyParser, TheTerminalsAnswersAreTakenNeverTyped) {
    KeyParser p;
    // The answers surround one typed letter and come in a single read, as they might when someone
    // types while the terminal replies. Mode 1036 is answered twice, first 2 and last 1.
    p.add(
        "\x1b[?1036;2$y"
        "a"
        "\x1b[?1006;1$y\x1b[?7;3$y\x1b[?1049;0$y\x1b[?5u\x1b[?62;22c\x1b[?9999;7$y\x1b[?1036;1$y");
    // The replies are recorded aside and leave no key behind, so only the typed letter comes out.
    EXPECT_EQ(drain(p), std::vector<int>{'a'});
    const host::TerminalReplies& r = p.replies();
    EXPECT_EQ(r.mode(1036), host::ModeState::set) << "the later answer counts";
    EXPECT_EQ(r.mode(1006), host::ModeState::set);
    EXPECT_EQ(r.mode(7), host::ModeState::always_set);
    // unknown is itself an answer, state 0 from the terminal. nullopt below means that no usable
    // answer came, either because the mode was not reported, as for 25, or because its state was
    // out of range, as for 9999.
    EXPECT_EQ(r.mode(1049), host::ModeState::unknown);
    EXPECT_EQ(r.mode(9999), std::nullopt) << "a state beyond 4 is no answer";
    EXPECT_EQ(r.mode(25), std::nullopt);
    // The 5 comes from "\x1b[?5u". The ? tells this report from a key such as "\x1b[27u".
    EXPECT_EQ(r.keyboard_flags, 5);
    EXPECT_TRUE(r.attributes);
    p.forget_replies();
    // Forgetting clears the attributes and the modes alike, so a mode answered earlier reads as
    // unanswered again.
    EXPECT_FALSE(p.replies().attributes);
    EXPECT_EQ(p.replies().mode(1036), std::nullopt);
}

TEST(KeyParser, AStringThatNeverEndsStopsAtTheWait) {
    KeyParser p;
    p.add("\x1b]11;" + std::string(100, 'x'));
    EXPECT_FALSE(p.has_key());
    // An open string must keep the wait running; with -1 here a host would have no time at which
    // to give the string up.
    EXPECT_GT(p.wait_ms(), 0);
    p.elapse(1000);
    // If the string were still open, this letter would be swallowed as part of it.
    p.add('y');
    EXPECT_EQ(drain(p), std::vector<int>{'y'});
}

TEST(KeyParser, FloodsTakeTimeInProportionToTheirLength) {
    // Bytes fed one at a time, as a slow terminal delivers them: the held bytes stay bounded and
    // the work per byte stays bounded.
    struct Flood {
        // unit is fed repeat times, byte by byte, so a flood can be one short sequence many times
        // over or a single endless one.
        const char* what;
        std::string unit;
        std::size_t repeat;
    };
    // Each row keeps the parser in an unfinished state in its own way: ESCs that may be prefixes,
    // a CSI without a final byte, a string without an end, sequences broken off by the next one,
    // and UTF-8 leads without their continuations.
    const Flood floods[] = {
        {"ESC", "\x1b", 80000},
        {"CSI parameters", "\x1b[" + std::string(40000, '1'), 1},
        {"OSC without an end", "\x1b]" + std::string(80000, 'x'), 1},
        {"ESC [", "\x1b[", 30000},
        {"UTF-8 leads", "\xe2", 50000},
    };
    for (const Flood& f : floods) {
        KeyParser p;
        std::size_t bytes = 0, most_held = 0;
        for (std::size_t r = 0; r < f.repeat; ++r) {
            for (char c : f.unit) {
                p.add(static_cast<uint8_t>(c));
                ++bytes;
                // Measured after each byte, because a peak in the middle of the flood would be
                // gone by the end.
                most_held = std::max(most_held, p.held());
            }
        }
        p.elapse(1000);
        EXPECT_LE(most_held, KeyParser::max_held) << f.what;
        // The limit grows with the number of bytes only. A parser that went over the whole flood
        // again for each new byte would do work in proportion to the square of its length.
        EXPECT_LE(p.work(), 4 * KeyParser::max_held * bytes) << f.what;
        // After the wait nothing may be left over, or the next key typed would be read as the tail
        // of the flood.
        EXPECT_EQ(p.held(), 0u) << f.what;
    }
    KeyParser p;
    // This time the bytes come in one call. The result must be 80000 separate keys, so a bound on
    // held bytes must not turn into lost keys.
    p.add(std::string(80000, '\x1b'));
    p.elapse(1000);
    EXPECT_EQ(drain(p).size(), 80000u) << "every ESC of a flood is a key";
}

TEST(KeyParser, BytesAbove7FAreAltOnlyInEightBitMode) {
    // has_table makes the parser go by the table in high, which is indexed by the byte less 80h.
    // c_locale fills in no character, and latin2 only the two that the rows use: B9h at 57 and E9h
    // at 105.
    host::Decoding c_locale(InputEncoding::single_byte);
    c_locale.has_table = true;  // the C locale: no character above 7Fh
    host::Decoding latin2(InputEncoding::single_byte);
    latin2.has_table = true;
    latin2.high[0xB9 - 0x80] = U'\u0161';  // s caron in ISO 8859-2
    latin2.high[0xE9 - 0x80] = U'\u00e9';
    // Holds a whole Decoding where Case has only the encoding, since these rows depend on the
    // table. A bare InputEncoding converts to one.
    struct Row {
        const char* what;
        std::string bytes;
        host::Decoding dec;
        std::vector<int> keys;
    };
    // UTF-8 is recognised even under a single-byte locale, so C3h A9h gives 130 there. D8h less
    // 80h is 'X', so alef read as meta bytes would open with Alt X; outside meta8 that must not
    // happen. A broken lead costs only itself, and the 'b' after it is kept.
    const Row rows[] = {
        {"UTF-8 s caron under the C locale: its plain form, no menu",
         "\xc5\xa1"
         "a",
         c_locale,
         {'s', 'a'}},
        {"UTF-8 alef under the C locale: no PC character, not ALT X",
         "\xd8\xa7"
         "a",
         c_locale,
         {'a'}},
        {"UTF-8 e acute under the C locale", "\xc3\xa9", c_locale, {130}},
        {"a lone high byte under the C locale is dropped",
         "\xf8"
         "a",
         c_locale,
         {'a'}},
        {"the locale's own byte", "\xe9", latin2, {130}},
        {"the locale's byte without a PC character: its plain form",
         "\xb9"
         "a",
         latin2,
         {'s', 'a'}},
        {"a byte that starts no UTF-8 under a UTF-8 locale",
         "\xf8"
         "a",
         InputEncoding::utf8,
         {'a'}},
        {"a UTF-8 lead without its continuation",
         "\xe1"
         "b",
         InputEncoding::utf8,
         {'b'}},
        {"eight-bit meta", "\xf8", InputEncoding::meta8, {key::alt_x}},
    };
    for (const Row& r : rows) {
        // keys_of takes only an encoding, so its steps are repeated here with the row's own table.
        KeyParser p(r.dec);
        p.add(r.bytes);
        p.elapse(1000);
        EXPECT_EQ(drain(p), r.keys) << r.what;
    }
}

TEST(KeyParser, LoneEscWaitsForTheSequenceThatMayFollow) {
    KeyParser p;
    // With nothing held there is nothing to wait for, and -1 says so.
    EXPECT_EQ(p.wait_ms(), -1);
    p.add(0x1b);
    EXPECT_FALSE(p.has_key());
    EXPECT_EQ(p.wait_ms(), KeyParser::default_esc_wait_ms);
    // One millisecond short of the wait the ESC must still be held, with exactly 1 left. The next
    // millisecond releases it, which fixes the limit at the full wait, neither sooner nor later.
    p.elapse(KeyParser::default_esc_wait_ms - 1);
    EXPECT_FALSE(p.has_key());
    EXPECT_EQ(p.wait_ms(), 1);
    p.elapse(1);
    EXPECT_EQ(drain(p), std::vector<int>{key::esc});
    EXPECT_EQ(p.wait_ms(), -1);
}

TEST(KeyParser, SequenceArrivingInPiecesWithinTheWait) {
    KeyParser p;
    p.add(0x1b);
    // These pauses are short enough that the ESC is not given up as a key before its '[' arrives.
    p.elapse(20);
    p.add('[');
    p.elapse(20);
    p.add(std::string_view("1;5"));
    EXPECT_FALSE(p.has_key());
    // The final letter completes ESC [ 1 ; 5 D, and the key is ready without more time passing.
    p.add('D');
    EXPECT_EQ(drain(p), std::vector<int>{key::ctrl_left});
}

TEST(KeyParser, KeyTypedAfterTheWaitIsNotAlt) {
    KeyParser p;
    p.add(0x1b);
    // The wait is over before the x comes, so the ESC is already a key. With the x inside the
    // wait, the same two bytes would be Alt X.
    p.elapse(KeyParser::default_esc_wait_ms + 10);
    p.add('x');
    EXPECT_EQ(drain(p), (std::vector<int>{key::esc, 'x'}));
}

TEST(KeyParser, UnfinishedUtf8WaitsThenCompletes) {
    KeyParser p;
    p.add(0xc3);
    EXPECT_FALSE(p.has_key());
    // Not -1: the lone lead byte is held under a wait of its own, as an ESC is, and A9h then
    // completes e acute, 130.
    EXPECT_GE(p.wait_ms(), 0);
    p.add(0xa9);
    EXPECT_EQ(drain(p), std::vector<int>{130});
}

TEST(KeyParser, WholeKeyStagesAgree) {
    // The logical key and its PC code, for the keys whose codes the program names.
    using host::KeyName;
    using host::TermKey;
    // pc_key is the second stage, from a logical key with its modifiers to a PC code; parse_key is
    // the first, from bytes to that logical key. Checking them apart shows which one is at fault
    // when a table row above fails.
    EXPECT_EQ(host::pc_key(TermKey{KeyName::f10, 0, 0}), key::f10);
    EXPECT_EQ(host::pc_key(TermKey{KeyName::f11, 0, host::mod_shift}), key::shift_f11);
    EXPECT_EQ(host::pc_key(TermKey{KeyName::left, 0, host::mod_ctrl}), key::ctrl_left);
    EXPECT_EQ(host::pc_key(TermKey{KeyName::character, U'z', host::mod_alt}), key::alt_z);
    // -1 is the result for a key without a PC code, the same sign by which drain knows that there
    // is no key.
    EXPECT_EQ(host::pc_key(TermKey{KeyName::character, U'!', host::mod_alt}), -1);
    const host::ParsedKey pk = host::parse_key("\x1b[24;2~", InputEncoding::utf8, false);
    EXPECT_EQ(pk.status, host::ParsedKey::got_key);
    // ESC, [, 2, 4, ;, 2 and ~ are 7 bytes, the number a caller has to remove before it reads the
    // next key.
    EXPECT_EQ(pk.used, 7u);
    EXPECT_EQ(pk.key, (TermKey{KeyName::f12, 0, host::mod_shift}));
    // Without the ~ the bytes are still a possible beginning, which is reported as need_more
    // rather than as a dropped sequence.
    EXPECT_EQ(host::parse_key("\x1b[24;2", InputEncoding::utf8, false).status, host::ParsedKey::need_more);
}

// --- the key strings of the terminal's own description ------------------------------------

host::KeyTable table_of(const std::vector<std::pair<std::string, host::TermKey>>& strings) {
    host::KeyTable t;
    // add returns false for a string that it refuses. Checking it here reports a bad row in a
    // test's own table instead of letting it show up later as a wrong key.
    for (const auto& [bytes, k] : strings) EXPECT_TRUE(t.add(bytes, k)) << show(bytes);
    return t;
}

TEST(KeyTable, TakesOnlyStringsThatCanBeToldFromTyping) {
    using host::KeyName;
    using host::TermKey;
    const TermKey del{KeyName::del, 0, 0};
    struct Refused {
        const char* what;
        std::string bytes;
    };
    // The row with the NUL gives its length, 4, because the literal would otherwise end at the
    // NUL. In the last row 2 + (max_length - 2) + 1 is max_length + 1, one byte too many.
    const Refused refused[] = {
        {"a lone ESC", "\x1b"},
        {"a lone DEL", "\x7f"},
        {"a letter", "x"},
        {"no ESC first", "[3~"},
        {"Ctrl C inside (a break)", "\x1b\x03"},
        {"Ctrl Z inside (a stop)", "\x1b[\x1a"},
        {"a NUL inside", std::string("\x1b[\0~", 4)},
        {"an ESC inside", "\x1b\x1b[3~"},
        {"an eight-bit byte inside", "\x1b[3\xc3~"},
        {"longer than the table holds", "\x1b[" + std::string(host::KeyTable::max_length - 2, '1') + "~"},
    };
    // The refused strings share one table, so the check that it is empty shows that none of them
    // left an entry.
    host::KeyTable t;
    for (const Refused& r : refused) EXPECT_FALSE(t.add(r.bytes, del)) << r.what;
    EXPECT_TRUE(t.empty());
    // 2 + (max_length - 3) + 1 is exactly max_length, the other side of the limit tested above.
    EXPECT_TRUE(t.add("\x1b[" + std::string(host::KeyTable::max_length - 3, '1') + "~", del)) << "the longest taken";
    EXPECT_TRUE(t.add("\x1b[3~", del));
    // The second add is refused and the entry stays as it was, so the find below still gives del
    // and not F1.
    EXPECT_FALSE(t.add("\x1b[3~", TermKey{KeyName::f1, 0, 0})) << "a string given twice keeps its first key";
    EXPECT_EQ(t.find("\x1b[3~", false).key, del);
    // Starts from the entries already in the table. The numbers begin at 100 + size, which makes
    // each string new and distinct from the 99 used after the loop.
    for (std::size_t i = t.size(); i < host::KeyTable::max_entries; ++i)
        EXPECT_TRUE(t.add("\x1b[" + std::to_string(100 + i) + "~", del));
    // 99 is a new and well-formed string, so being full is the one reason left to refuse it.
    EXPECT_FALSE(t.add("\x1b[99~", del)) << "the table is full";
}

TEST(KeyTable, ItsStringsComeBeforeTheBuiltInTable) {
    using host::KeyName;
    using host::TermKey;
    // Each string here already means something else to the built-in table, so a row that gives the
    // table's key proves which of the two was asked first. ESC O 5 and ESC O 5 Q share a beginning
    // on purpose, to test that the longer one wins.
    const host::KeyTable t = table_of({
        {"\x1b[P", TermKey{KeyName::del, 0, 0}},  // built in: F1
        {"\x1b"
         "A",
         TermKey{KeyName::up, 0, 0}},             // built in: ALT A
        {"\x1bO5", TermKey{KeyName::f5, 0, 0}},   // built in: the start of a Ctrl key
        {"\x1bO5Q", TermKey{KeyName::f6, 0, 0}},  // the longer string is read whole
        {"\x1b[%", TermKey{KeyName::ins, 0, 0}},  // built in: dropped
    });
    // The table is set before the bytes are added, so it applies from the first byte on.
    const auto keys = [&](const std::string& bytes) {
        KeyParser p;
        p.set_keys(t);
        p.add(bytes);
        p.elapse(1000);
        return drain(p);
    };
    struct Row {
        const char* what;
        std::string bytes;
        std::vector<int> keys;
    };
    // ESC in front of a table string adds Alt to that string's key: ESC [ P is Del here, so the
    // result is 163, the Alt Del code from the built-in rows above. In ESC O 5 x the x rules out
    // ESC O 5 Q, so the shorter string is taken as F5 and the x is typed rather than lost.
    const Row rows[] = {
        {"the table's key", "\x1b[P", {key::del}},
        {"the table's key over ALT with a letter",
         "\x1b"
         "A",
         {key::up}},
        {"ESC before a string: ALT with its key", "\x1b\x1b[P", {key::ext(163)}},
        {"the longest string", "\x1bO5Q", {key::f6}},
        {"a shorter string once the longer can not follow", "\x1bO5x", {key::f5, 'x'}},
        {"a string the built-in table drops", "\x1b[%", {key::ins}},
        {"what the table lacks is read as before", "\x1b[A\x1b[1;2P\x1bOP", {key::up, key::ext(84), key::f1}},
        {"other letters after ESC are ALT",
         "\x1b"
         "b",
         {key::alt_b}},
        {"a lone ESC", "\x1b", {key::esc}},
    };
    for (const Row& r : rows) EXPECT_EQ(keys(r.bytes), r.keys) << r.what << ": " << show(r.bytes);
}

TEST(KeyTable, AStringInPiecesWaitsForItsEnd) {
    using host::KeyName;
    using host::TermKey;
    const host::KeyTable t =
        table_of({{"\x1bO5", TermKey{KeyName::f5, 0, 0}}, {"\x1bO5Q", TermKey{KeyName::f6, 0, 0}}});
    KeyParser p;
    p.set_keys(t);
    // Added in two pieces so that the bytes so far match the start of a string first, then the
    // whole of the shorter one.
    p.add("\x1b");
    p.add("O5");
    EXPECT_FALSE(p.has_key()) << "the longer string may still come";
    EXPECT_GE(p.wait_ms(), 0);
    p.add("Q");
    EXPECT_EQ(drain(p), std::vector<int>{key::f6});
    // The same parser and the same bytes again, but now nothing follows. When the wait ends, the
    // shorter match is taken and its bytes are removed, which is why held is 0 afterwards.
    p.add("\x1bO5");
    p.elapse(KeyParser::default_esc_wait_ms);
    EXPECT_EQ(drain(p), std::vector<int>{key::f5}) << "the wait ran out: the shorter string";
    EXPECT_EQ(p.held(), 0u);
}

}  // namespace
