// The key parser's table from the terminfo entries of common terminals, read at test time: each
// key string of an entry reads as the key it names, whole, and where an entry's string means
// something else to the built-in table, the entry's key is the one taken.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/key_parser.h"
#include "host/keys.h"
#include "host/term_info.h"
#include "host/term_keys.h"

namespace {

using host::KeyName;
using host::KeyTable;
using host::TermKey;

std::string shown(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) s += c == 0x1B ? std::string("ESC ") : std::string(1, static_cast<char>(c)) + " ";
    return s;
}

// A terminfo entry, loaded for the test's lifetime; its strings by capability name.
class Entry {
public:
    explicit Entry(const char* type) : type_(type) {
        fd_ = ::open("/dev/null", O_WRONLY);
        t_ = host::term::load(type, fd_);
    }
    ~Entry() {
        host::term::unload(t_);
        if (fd_ >= 0) ::close(fd_);
    }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    bool known() const { return t_ != nullptr; }
    std::string cap(const char* name) const {
        host::term::select(t_);
        return host::term::cap(name);
    }
    KeyTable keys() const {
        return host::term_keys([this](const char* name) { return cap(name); }, type_);
    }
    bool editing_pad() const {
        return host::keypad_is_editing_pad([this](const char* name) { return cap(name); }, type_);
    }

private:
    const char* type_;
    int fd_ = -1;
    void* t_ = nullptr;
};

TermKey named(KeyName n, uint8_t mods = 0) { return TermKey{n, 0, mods}; }
KeyName fkey(int n) { return static_cast<KeyName>(static_cast<int>(KeyName::f1) + n - 1); }

// What every capability of the table means; the shifted function keys by the terminal's
// numbering (shift_from: the number of its Shift F1, 13 as in xterm or 11 as in the VT220).
std::map<std::string, TermKey> meanings(int shift_from, bool editing_pad) {
    std::map<std::string, TermKey> m = {
        {"kdch1", named(KeyName::del)},
        {"kich1", named(KeyName::ins)},
        {"khome", named(KeyName::home)},
        {"kend", named(KeyName::end)},
        {"kpp", named(KeyName::pgup)},
        {"knp", named(KeyName::pgdn)},
        {"kcuu1", named(KeyName::up)},
        {"kcud1", named(KeyName::down)},
        {"kcub1", named(KeyName::left)},
        {"kcuf1", named(KeyName::right)},
        {"kcbt", named(KeyName::back_tab, host::mod_shift)},
        {"kDC", named(KeyName::del, host::mod_shift)},
        {"kIC", named(KeyName::ins, host::mod_shift)},
        {"kHOM", named(KeyName::home, host::mod_shift)},
        {"kEND", named(KeyName::end, host::mod_shift)},
        {"kPRV", named(KeyName::pgup, host::mod_shift)},
        {"kNXT", named(KeyName::pgdn, host::mod_shift)},
        {"kri", named(KeyName::up, host::mod_shift)},
        {"kind", named(KeyName::down, host::mod_shift)},
        {"kLFT", named(KeyName::left, host::mod_shift)},
        {"kRIT", named(KeyName::right, host::mod_shift)},
    };
    for (int n = 1; n <= 12; ++n) m["kf" + std::to_string(n)] = named(fkey(n));
    // Where Shift F1 and F2 are F11 and F12, those keep their plain meaning.
    for (int n = 13; n < shift_from + 12; ++n)
        m["kf" + std::to_string(n)] = named(fkey(n - shift_from + 1), host::mod_shift);
    // The keypad's corners and centre, where it is an editing pad.
    if (editing_pad) {
        m["ka1"] = named(KeyName::home);
        m["ka3"] = named(KeyName::pgup);
        m["kc1"] = named(KeyName::end);
        m["kc3"] = named(KeyName::pgdn);
        m["kb2"] = named(KeyName::nothing);
    }
    return m;
}

struct Terminal {
    const char* type;
    int shift_from;
    std::vector<const char*> must_have;  // capabilities its entry is known to give
};

const std::vector<Terminal>& terminals() {
    static const std::vector<Terminal> t = {
        {"st-256color", 13, {"kdch1", "kich1", "khome", "kend", "kf1", "kf12", "kf13", "kf24", "kDC", "kri"}},
        {"rxvt-unicode-256color", 11, {"kdch1", "kich1", "khome", "kend", "kf1", "kf13", "kf20", "kDC", "kLFT"}},
        {"xterm-256color", 13, {"kdch1", "kich1", "khome", "kend", "kf1", "kf13", "kf24", "kHOM", "kind"}},
        {"screen", 13, {"kdch1", "kich1", "khome", "kend", "kpp", "knp", "kf1", "kf12"}},
        {"linux", 11, {"kdch1", "kich1", "khome", "kend", "kf1", "kf5", "kf13", "kf20"}},
        {"vt220", 11, {"kdch1", "kich1", "kpp", "knp", "kf1", "kf13", "kf20"}},
    };
    return t;
}

TEST(TermKeys, EveryKeyStringOfTheCommonTerminalsReadsAsItsKey) {
    for (const Terminal& term : terminals()) {
        SCOPED_TRACE(term.type);
        const Entry e(term.type);
        ASSERT_TRUE(e.known()) << term.type << " is missing from terminfo (st and rxvt come with ncurses-term)";
        const KeyTable table = e.keys();
        for (const char* c : term.must_have) EXPECT_NE(e.cap(c), "") << c;
        std::set<std::string> given;
        for (const auto& [cap, key] : meanings(term.shift_from, e.editing_pad())) {
            const std::string s = e.cap(cap.c_str());
            if (s.empty()) continue;
            given.insert(s);
            const host::ParsedKey p = host::parse_key(s, host::InputEncoding::utf8, false, &table);
            EXPECT_EQ(p.status, host::ParsedKey::got_key) << cap << ": " << shown(s);
            EXPECT_EQ(p.used, s.size()) << cap << ": " << shown(s);
            EXPECT_EQ(p.key, key) << cap << ": " << shown(s);
            // Through the push parser: the one PC key, and nothing typed from its bytes.
            host::KeyParser kp;
            kp.set_keys(table);
            kp.add(s);
            EXPECT_EQ(kp.next_key(), host::pc_key(key)) << cap << ": " << shown(s);
            EXPECT_EQ(kp.next_key(), -1) << cap << ": " << shown(s);
            EXPECT_EQ(kp.held(), 0u) << cap;
        }
        // An editing pad's VT100 codes (the keypad test below) come on top.
        std::size_t pad = 0;
        if (e.editing_pad())
            for (char c : std::string("xrtvwqyspnu")) pad += given.count(std::string("\x1bO") + c) == 0;
        EXPECT_EQ(table.size(), given.size() + pad) << "every key string of the entry is in the table";
    }
}

TEST(TermKeys, TheKeypadReadsAsItsKeysInBothModesAndWithNumLockOnAndOff) {
    // What each terminal sends for the keypad's keys in the keypad's application mode (which the
    // entry's smkx sets) and in its numeric mode, with NumLock off and on. st and rxvt-unicode
    // send the VT100 application codes with NumLock off (their keypad is an editing pad) and
    // digits with NumLock on; xterm sends its cursor keys' strings with NumLock off and the VT100
    // codes with NumLock on, where they are the digits.
    using namespace host::key;
    const int nothing = -1;
    struct Key {
        const char* name;
        int pc;      // with NumLock off
        char digit;  // with NumLock on
    };
    const Key keys[] = {
        {"Up", up, '8'},     {"Down", down, '2'}, {"Left", left, '4'},      {"Right", right, '6'},
        {"Home", home, '7'}, {"End", end, '1'},   {"PgUp", pgup, '9'},      {"PgDn", pgdn, '3'},
        {"Ins", ins, '0'},   {"Del", del, '.'},   {"Centre", nothing, '5'},
    };
    struct Sent {
        const char* type;
        bool application;
        bool numlock;
        std::vector<std::string> bytes;  // for each of keys, in order
    };
    const std::vector<std::string> digits = {"8", "2", "4", "6", "7", "1", "9", "3", "0", ".", "5"};
    const std::vector<std::string> vt100 = {"\x1bOx", "\x1bOr", "\x1bOt", "\x1bOv", "\x1bOw", "\x1bOq",
                                            "\x1bOy", "\x1bOs", "\x1bOp", "\x1bOn", "\x1bOu"};
    const Sent sent[] = {
        {"st-256color",
         true,
         false,
         {"\x1bOx", "\x1bOr", "\x1bOt", "\x1bOv", "\x1b[1~", "\x1b[4~", "\x1b[5~", "\x1b[6~", "\x1b[2~", "\x1b[3~",
          "\x1b[E"}},
        {"st-256color", true, true, digits},
        {"st-256color",
         false,
         false,
         {"\x1b[A", "\x1b[B", "\x1b[D", "\x1b[C", "\x1b[H", "\x1b[4~", "\x1b[5~", "\x1b[6~", "\x1b[4h", "\x1b[P",
          "\x1b[E"}},
        {"st-256color", false, true, digits},
        {"rxvt-unicode-256color", true, false, vt100},
        {"rxvt-unicode-256color", true, true, digits},
        {"rxvt-unicode-256color",
         false,
         false,
         {"\x1b[A", "\x1b[B", "\x1b[D", "\x1b[C", "\x1b[7~", "\x1b[8~", "\x1b[5~", "\x1b[6~", "\x1b[2~", "\x1b[3~",
          "\x1bOu"}},
        {"rxvt-unicode-256color", false, true, digits},
        {"xterm-256color",
         true,
         false,
         {"\x1bOA", "\x1bOB", "\x1bOD", "\x1bOC", "\x1bOH", "\x1bOF", "\x1b[5~", "\x1b[6~", "\x1b[2~", "\x1b[3~",
          "\x1bOE"}},
        {"xterm-256color", true, true, vt100},
        {"xterm-256color",
         false,
         false,
         {"\x1b[A", "\x1b[B", "\x1b[D", "\x1b[C", "\x1b[H", "\x1b[F", "\x1b[5~", "\x1b[6~", "\x1b[2~", "\x1b[3~",
          "\x1b[E"}},
        {"xterm-256color", false, true, digits},
    };
    for (const Sent& s : sent) {
        const Entry e(s.type);
        ASSERT_TRUE(e.known()) << s.type << " is missing from terminfo (st and rxvt come with ncurses-term)";
        for (std::size_t i = 0; i < std::size(keys); ++i) {
            const Key& k = keys[i];
            const int want = s.numlock ? k.digit : k.pc;
            host::KeyParser p;
            p.set_keys(e.keys());
            p.add(s.bytes[i]);
            p.elapse(1000);
            // st's Insert and Delete of the numeric mode are its own (ESC [ 4 h, ESC [ P) and
            // never reach the program, whose keypad is in application mode.
            if (std::string(s.type) == "st-256color" && !s.application && !s.numlock && (k.pc == ins || k.pc == del))
                continue;
            EXPECT_EQ(p.next_key(), want)
                << s.type << (s.application ? " application" : " numeric")
                << (s.numlock ? " NumLock on " : " NumLock off ") << k.name << ": " << shown(s.bytes[i]);
            EXPECT_EQ(p.next_key(), -1) << s.type << " " << k.name << ": nothing more is typed";
        }
    }
}

TEST(TermKeys, StSendsDeleteAndInsertAsItsEntrySaysOnlyInApplicationMode) {
    // st's Delete is ESC [ P and its Insert ESC [ 4 h unless the keypad is in application mode
    // (which the entry's smkx sets); there they are the entry's strings.
    const Entry st("st-256color");
    ASSERT_TRUE(st.known());
    EXPECT_EQ(st.cap("smkx"), "\x1b[?1h\x1b=");
    EXPECT_EQ(st.cap("rmkx"), "\x1b[?1l\x1b>");
    EXPECT_EQ(st.cap("kdch1"), "\x1b[3~");
    EXPECT_EQ(st.cap("kich1"), "\x1b[2~");
    host::KeyParser p;
    p.set_keys(st.keys());
    p.add("\x1b[3~\x1b[2~");
    EXPECT_EQ(p.next_key(), host::key::del);
    EXPECT_EQ(p.next_key(), host::key::ins);
}

TEST(TermKeys, AnEntrysStringWinsWhereTheBuiltInTableReadsItOtherwise) {
    // The FreeBSD console's entry: F1 to F4 are ESC [ M to ESC [ P; built in, ESC [ P is F1
    // and ESC [ O nothing.
    const Entry e("cons25");
    if (!e.known()) GTEST_SKIP() << "cons25 is not in terminfo here";
    ASSERT_EQ(e.cap("kf4"), "\x1b[P");
    const KeyTable table = e.keys();
    struct Case {
        std::string bytes;
        int with_entry, built_in;
    };
    const Case cases[] = {
        {"\x1b[P", host::key::f4, host::key::f1},
        {"\x1b[O", host::key::f3, -1},
        {"\x1b\x1b[P", host::key::ext(107), host::key::ext(104)},  // ALT F4; built in ALT F1
    };
    for (const Case& c : cases) {
        for (const bool entry : {true, false}) {
            host::KeyParser p;
            if (entry) p.set_keys(table);
            p.add(c.bytes);
            p.elapse(1000);
            EXPECT_EQ(p.next_key(), entry ? c.with_entry : c.built_in) << shown(c.bytes) << (entry ? "" : " built in");
            EXPECT_EQ(p.next_key(), -1) << shown(c.bytes);
        }
    }
    // Its Delete is DEL, which stays Backspace: a lone byte is never a key string.
    EXPECT_EQ(e.cap("kdch1"), "\x7f");
    host::KeyParser p;
    p.set_keys(table);
    p.add("\x7f");
    EXPECT_EQ(p.next_key(), host::key::backspace);
}

}  // namespace
