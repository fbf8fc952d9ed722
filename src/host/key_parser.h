// Terminal input to PC keys, in two pure stages:
//  1. parse_key: raw terminal bytes to one logical key (a character or a named key, with the
//     Shift / Alt / Ctrl modifiers), folding the xterm, rxvt and Linux console variants together;
//  2. pc_key: a logical key to the PC code (an ordinary character, or key::ext(scan code)).
// KeyParser is the push parser on top: bytes and elapsed time in, whole PC keys out. A lone ESC
// (or an unfinished UTF-8 character) is told from the start of a sequence by a short wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace host {

// How bytes of 80h and above are read.
enum class InputEncoding {
    utf8,    // UTF-8 first; a lead byte that starts no valid UTF-8 character is Meta (Alt) + its
             // low 7 bits, a stray continuation byte is dropped
    latin1,  // each byte is the ISO 8859-1 character of that number
    meta8,   // the 8th bit is Meta (Alt)
};

enum KeyMods : uint8_t { mod_shift = 1, mod_alt = 2, mod_ctrl = 4 };

enum class KeyName : uint8_t {
    character,  // TermKey::ch holds the Unicode character (control characters included)
    up, down, left, right, home, end, pgup, pgdn, ins, del,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    back_tab,
};

struct TermKey {
    KeyName name = KeyName::character;
    char32_t ch = 0;
    uint8_t mods = 0;
    bool operator==(const TermKey&) const = default;
};

struct ParsedKey {
    enum Status : uint8_t {
        need_more,  // the bytes may be the start of a longer sequence: wait for more
        got_key,    // `key` was read from the first `used` bytes
        dropped,    // the first `used` bytes mean nothing here and are dropped
    };
    Status status = need_more;
    TermKey key{};
    std::size_t used = 0;
};

// Reads one key from the front of `bytes`. final: no more bytes will follow for now (the wait
// ran out), so an unfinished sequence is taken as what it is so far; never incomplete then,
// unless `bytes` is empty.
ParsedKey parse_key(std::string_view bytes, InputEncoding enc, bool final);

// The PC code of a logical key: 0-255 an ordinary character, key::ext(scan) an extended key;
// -1 when the PC keyboard has no such key (the key is dropped).
int pc_key(const TermKey& k);

class KeyParser {
public:
    static constexpr int default_esc_wait_ms = 40;

    explicit KeyParser(InputEncoding enc = InputEncoding::utf8, int esc_wait_ms = default_esc_wait_ms);

    void set_encoding(InputEncoding enc) { enc_ = enc; }
    InputEncoding encoding() const { return enc_; }

    // A byte came in (the idle time starts again).
    void add(uint8_t byte);
    void add(std::string_view bytes);
    // Time passed without input.
    void elapse(int ms);
    // Milliseconds until the held bytes are taken as they are; -1 when none are held.
    int wait_ms() const;

    bool has_key() const { return !keys_.empty(); }
    // The next whole PC key (see keys.h); -1 when none.
    int next_key();
    // Forgets held bytes and keys.
    void clear();

private:
    void run(bool final);

    InputEncoding enc_;
    int esc_wait_ms_;
    int idle_ms_ = 0;
    std::string held_;
    std::deque<int> keys_;
};

}  // namespace host
