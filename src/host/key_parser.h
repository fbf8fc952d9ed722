// Terminal input to PC keys, in two pure stages:
//  1. parse_key: raw terminal bytes to one logical key (a character or a named key, with the
//     Shift / Alt / Ctrl modifiers): the key strings of the terminal's own description first
//     (KeyTable), then a built-in table folding the xterm, rxvt and Linux console variants
//     together;
//  2. pc_key: a logical key to the PC code (an ordinary character, or key::ext(scan code)).
// Mouse reports (the SGR form ESC [ < b ; x ; y M / m, and the old ESC [ M b x y) are read as
// the key KeyName::mouse with their event; a report that is cut or malformed is dropped whole,
// however long it runs (up to its final byte). The keys of the keyboard protocol that tells ESC
// from the start of a sequence (CSI code ; modifiers u, the "disambiguate" level) read as the
// same keys in their older forms: ESC, Alt and Ctrl with a character, the keypad's keys.
// KeyParser is the push parser on top: bytes and elapsed time in, whole PC keys out. A lone ESC
// (or an unfinished UTF-8 character) is told from the start of a sequence by a short wait.
// The parser holds at most max_held bytes and looks at each byte a bounded number of times, so a
// flood of any length costs time in proportion to its length.
#pragma once

#include "host/meta_key.h"
#include "host/mouse.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// How bytes of 80h and above are read.
enum class InputEncoding {
    utf8,         // UTF-8; a byte that is no part of a valid UTF-8 character is dropped
    single_byte,  // a single-byte locale: UTF-8 where the bytes form it (a UTF-8 terminal under
                  // such a locale), otherwise the locale's character of the byte
    meta8,        // the 8th bit is Meta (Alt) with the low 7 bits
};

// An encoding with, for single_byte, the Unicode character of each byte 80h-FFh in the locale
// (0 where the locale has none). Without a table single_byte reads ISO 8859-1.
struct Decoding {
    Decoding(InputEncoding e = InputEncoding::utf8) : enc(e) {}  // NOLINT: plain encodings convert
    InputEncoding enc;
    bool has_table = false;
    std::array<char32_t, 128> high{};
};

enum KeyMods : uint8_t { mod_shift = 1, mod_alt = 2, mod_ctrl = 4 };

enum class KeyName : uint8_t {
    character,  // TermKey::ch holds the Unicode character (control characters included)
    up,
    down,
    left,
    right,
    home,
    end,
    pgup,
    pgdn,
    ins,
    del,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    back_tab,
    mouse,    // a mouse report: ParsedKey::mouse holds it
    nothing,  // a key the PC keyboard has no code for (the keypad's centre without NumLock): dropped
};

struct TermKey {
    KeyName name = KeyName::character;
    char32_t ch = 0;
    uint8_t mods = 0;
    bool operator==(const TermKey&) const = default;
};

struct ParsedKey {
    enum Status : uint8_t {
        need_more,      // the bytes may be the start of a longer sequence: wait for more
        got_key,        // `key` was read from the first `used` bytes
        dropped,        // the first `used` bytes mean nothing here and are dropped
        skip_string,    // the first `used` bytes open a terminal string (a reply) longer than is
                        // worth holding: drop them and what follows up to the string's end
        skip_sequence,  // the first `used` bytes open a control sequence (a mouse report, say)
                        // longer than is worth holding, or a broken one: drop them and what
                        // follows up to its final byte
    };
    Status status = need_more;
    TermKey key{};
    std::size_t used = 0;
    MouseEvent mouse{};  // when key.name is KeyName::mouse
};

// Reads one key from the front of `bytes`. final: no more bytes will follow for now (the wait
// ran out), so an unfinished sequence is taken as what it is so far; never incomplete then,
// unless `bytes` is empty. Looks at no more than the first max_held bytes and never recurses.
ParsedKey parse_key(std::string_view bytes, const Decoding& dec, bool final);

// Key strings of the terminal's own description (its terminfo entry), read before the built-in
// table: where a string of the table and a built-in sequence collide, the table's key is taken.
// Only strings that can be told from typing are kept: an ESC and 1 to max_length - 1 bytes below
// 7Fh, none of them NUL, ESC, Ctrl C or Ctrl Z (so a table never takes a lone character, an
// eight-bit byte, a break or a stop). A string given twice keeps its first key; the table holds
// at most max_entries strings.
class KeyTable {
public:
    static constexpr std::size_t max_entries = 64;
    static constexpr std::size_t max_length = 16;

    enum class Match : uint8_t {
        none,    // no string of the table starts `bytes`, nor could `bytes` grow into one
        prefix,  // `bytes` is the start of a longer string of the table: wait for more
        whole,   // a whole string of the table starts `bytes` (the longest such: `used` bytes)
    };
    struct Found {
        Match match = Match::none;
        TermKey key{};
        std::size_t used = 0;
    };

    // Adds a string; false when the table does not take it (see above) or is full.
    bool add(std::string_view bytes, TermKey key);
    // The string that starts `bytes`. final: no more bytes follow for now, so a prefix is none.
    Found find(std::string_view bytes, bool final) const;
    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }

private:
    struct Entry {
        std::array<char, max_length> bytes{};
        uint8_t len = 0;
        TermKey key{};
    };
    std::array<Entry, max_entries> entries_{};
    std::size_t n_ = 0;
};

// As above, the strings of `keys` (when given) before the built-in table; ESC before a string of
// `keys` is Alt with its key.
ParsedKey parse_key(std::string_view bytes, const Decoding& dec, bool final, const KeyTable* keys);

// The PC code of a logical key: 0-255 an ordinary character, key::ext(scan) an extended key,
// key::mouse a mouse report; -1 when the PC keyboard has no such key. (KeyParser types a character
// the PC set lacks as its plain form, charset/plain_forms.h, and refuses it when it has none.)
int pc_key(const TermKey& k);

// A colour the terminal reports ("rgb:R/G/B" with 1 to 4 hex digits a part), each part scaled to
// 16 bits.
struct ReportedColour {
    uint16_t r = 0, g = 0, b = 0;
    // Black, give or take the rounding of an 8-bit value.
    bool black() const { return r <= 0x0101 && g <= 0x0101 && b <= 0x0101; }
    bool operator==(const ReportedColour&) const = default;
};
// The colour of a whole OSC 11 reply (ESC ] 11 ; rgb:... ended by BEL or ESC \); nothing when
// the string is no such reply.
std::optional<ReportedColour> background_reply(std::string_view s);

// What a terminal says of itself in answer to the host's questions: the DEC private modes it
// reported (DECRQM: CSI ? mode ; state $ y), the keyboard protocol's flags (CSI ? flags u), and
// whether its device attributes came (CSI ? ... c, the answer every terminal gives, asked last
// so that it ends the wait).
enum class ModeState : uint8_t {
    unknown = 0,  // the terminal does not know the mode
    set = 1,
    reset = 2,
    always_set = 3,
    always_reset = 4,
};
struct TerminalReplies {
    static constexpr int max_modes = 16;
    struct Mode {
        int mode = 0;
        ModeState state = ModeState::unknown;
    };
    std::array<Mode, max_modes> modes{};
    int mode_count = 0;
    int keyboard_flags = -1;  // -1: no answer
    bool attributes = false;
    // The state the terminal reported for `mode`; nothing when it did not answer.
    std::optional<ModeState> mode(int m) const {
        for (int i = 0; i < mode_count; ++i)
            if (modes[static_cast<std::size_t>(i)].mode == m) return modes[static_cast<std::size_t>(i)].state;
        return std::nullopt;
    }
    // Takes one whole reply (its bytes from ESC on); false when it is none of the three.
    bool note(std::string_view reply);
};

class KeyParser {
public:
    static constexpr int default_esc_wait_ms = 40;
    // The most bytes held at any time (the longest key sequence or terminal reply kept whole).
    static constexpr std::size_t max_held = 64;

    explicit KeyParser(Decoding dec = Decoding(), int esc_wait_ms = default_esc_wait_ms);

    void set_decoding(const Decoding& dec) { dec_ = dec; }
    // The key strings of the terminal's own description (empty: the built-in table alone).
    void set_keys(const KeyTable& keys) { keys_table_ = keys; }
    const KeyTable& keys() const { return keys_table_; }
    const Decoding& decoding() const { return dec_; }

    // A byte came in (the idle time starts again).
    void add(uint8_t byte);
    void add(std::string_view bytes);
    // Time passed without input.
    void elapse(int ms);
    // Milliseconds until the held bytes are taken as they are; -1 when none are held.
    int wait_ms() const;

    bool has_key() const { return !keys_.empty(); }
    // The next whole PC key (see keys.h); -1 when none. After key::mouse, take_mouse gives the
    // report.
    int next_key();
    // The report of the key::mouse that next_key gave last (reports are kept in order, one for
    // each key::mouse).
    std::optional<MouseEvent> take_mouse();
    // Forgets held bytes and keys.
    void clear();
    // The terminal's answer to the background colour question, once it came (then forgotten).
    std::optional<ReportedColour> take_background() {
        std::optional<ReportedColour> c = background_;
        background_.reset();
        return c;
    }
    // The terminal's answers to the questions the host asks at the start (see TerminalReplies),
    // gathered as they come; they are never keys.
    const TerminalReplies& replies() const { return replies_; }
    void forget_replies() { replies_ = TerminalReplies{}; }
    // The ESC wait, in milliseconds (at least 1).
    void set_esc_wait(int ms) { esc_wait_ms_ = ms < 1 ? 1 : ms; }
    int esc_wait() const { return esc_wait_ms_; }

    // Typed characters the PC set lacks and that have no plain form (they gave no key), since the
    // last call (then forgotten): the host beeps for them.
    int take_refused() {
        const int n = refused_;
        refused_ = 0;
        return n;
    }

    std::size_t held() const { return held_.size(); }
    // Bytes looked at so far, counted over every parse of the held bytes: a measure of the work
    // done that does not depend on the machine's speed.
    uint64_t work() const { return work_; }

private:
    void run(bool final);
    void skip(uint8_t byte);

    Decoding dec_;
    KeyTable keys_table_;
    int esc_wait_ms_;
    int idle_ms_ = 0;
    std::string held_;
    std::deque<int> keys_;
    std::deque<MouseEvent> mice_;
    std::optional<MouseEvent> taken_;  // the report of the key::mouse given last
    bool skipping_ = false;            // inside a long terminal string: bytes are dropped up to its end
    bool skip_esc_ = false;            // the last skipped byte was an ESC (maybe the start of ST)
    bool skip_seq_ = false;            // inside a long or broken control sequence: dropped up to its final byte
    uint64_t work_ = 0;
    int refused_ = 0;
    std::optional<ReportedColour> background_;
    TerminalReplies replies_;
};

}  // namespace host
