/*
 * Builds the key parser's table by looking up capability names in a terminal description and
 * pairing each string found with a key and its modifiers. term_keys walks the constant tables in a
 * fixed order, through a helper that skips missing strings, and that order decides which key keeps
 * a shared string. The keypad's codes join last, and only if keypad_is_editing_pad says so.
 */
#include "host/term_keys.h"

#include <cstring>
#include <string>

namespace host {

namespace {

struct Named {
    const char* cap;
    KeyName name;
    uint8_t mods;
};

// The keys without a modifier come first: a string given twice keeps the first key it has.
constexpr Named editing_keys[] = {
    {"kdch1", KeyName::del, 0},
    {"kich1", KeyName::ins, 0},
    {"khome", KeyName::home, 0},
    {"kend", KeyName::end, 0},
    {"kpp", KeyName::pgup, 0},
    {"knp", KeyName::pgdn, 0},
    {"kcuu1", KeyName::up, 0},
    {"kcud1", KeyName::down, 0},
    {"kcub1", KeyName::left, 0},
    {"kcuf1", KeyName::right, 0},
    {"kcbt", KeyName::back_tab, mod_shift},
};
constexpr Named shifted_keys[] = {
    {"kDC", KeyName::del, mod_shift},    {"kIC", KeyName::ins, mod_shift},   {"kHOM", KeyName::home, mod_shift},
    {"kEND", KeyName::end, mod_shift},   {"kPRV", KeyName::pgup, mod_shift}, {"kNXT", KeyName::pgdn, mod_shift},
    {"kri", KeyName::up, mod_shift},     {"kind", KeyName::down, mod_shift}, {"kLFT", KeyName::left, mod_shift},
    {"kRIT", KeyName::right, mod_shift},
};

// The keypad's corners and centre as its description names them, where it is an editing pad.
constexpr Named keypad_corners[] = {
    {"ka1", KeyName::home, 0}, {"ka3", KeyName::pgup, 0},    {"kc1", KeyName::end, 0},
    {"kc3", KeyName::pgdn, 0}, {"kb2", KeyName::nothing, 0},
};

// The VT100 application keypad's codes (ESC O and the letter) of an editing pad's keys.
struct PadKey {
    char letter;
    KeyName name;
};
constexpr PadKey pad_keys[] = {
    {'x', KeyName::up},   {'r', KeyName::down}, {'t', KeyName::left},    {'v', KeyName::right},
    {'w', KeyName::home}, {'q', KeyName::end},  {'y', KeyName::pgup},    {'s', KeyName::pgdn},
    {'p', KeyName::ins},  {'n', KeyName::del},  {'u', KeyName::nothing},
};

// Counts on f1 to f12 being consecutive in KeyName; n must be 1 to 12 and is not checked.
KeyName function_key(int n) { return static_cast<KeyName>(static_cast<int>(KeyName::f1) + n - 1); }

std::string function_cap(int n) { return "kf" + std::to_string(n); }

}  // namespace

bool keypad_is_editing_pad(const CapLookup& cap, const char* term) {
    const std::string a1 = cap("ka1");
    // Without the empty test, a description with neither string would compare equal and pass for
    // an editing pad.
    if (!a1.empty() && a1 == cap("khome")) return true;
    if (term == nullptr) return false;
    for (const char* family : {"rxvt", "urxvt"}) {
        const std::size_t n = std::strlen(family);
        // The type must end after the family name or go on with a dash, so rxvt-unicode matches
        // and rxvtx does not. Once n characters match, term[n] is at worst the terminator.
        if (std::strncmp(term, family, n) == 0 && (term[n] == 0 || term[n] == '-')) return true;
    }
    return false;
}

KeyTable term_keys(const CapLookup& cap, const char* term) {
    KeyTable t;
    const auto add = [&](const std::string& name, KeyName key, uint8_t mods) {
        const std::string s = cap(name.c_str());
        if (!s.empty()) t.add(s, TermKey{key, 0, mods});
    };
    for (const Named& k : editing_keys) add(k.cap, k.name, k.mods);
    for (int n = 1; n <= 12; ++n) add(function_cap(n), function_key(n), 0);
    for (const Named& k : shifted_keys) add(k.cap, k.name, k.mods);
    const bool vt220_numbering = cap("kf13") == "\x1b[25~";
    if (vt220_numbering) {
        // F13 becomes Shift F3 (13 - 10) and F22 Shift F12; kf11 and kf12 were already added above
        // as plain F11 and F12.
        for (int n = 13; n <= 22; ++n) add(function_cap(n), function_key(n - 10), mod_shift);
    } else {
        for (int n = 13; n <= 24; ++n) add(function_cap(n), function_key(n - 12), mod_shift);
    }
    if (keypad_is_editing_pad(cap, term)) {
        for (const Named& k : keypad_corners) add(k.cap, k.name, k.mods);
        for (const PadKey& k : pad_keys) t.add(std::string("\x1bO") + k.letter, TermKey{k.name, 0, 0});
    }
    return t;
}

}  // namespace host
