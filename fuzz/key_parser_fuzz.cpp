// The key parser on arbitrary terminal bytes with the ESC wait running out in between.
//
// Input: the first byte chooses the decoding (UTF-8, a single-byte locale, ISO 8859-1, the
// eight-bit meta key: its low two bits), the table of the terminal's own key strings (the
// next three bits: none, one made from a terminfo-like description of xterm, rxvt (with its
// editing pad's keypad codes), the Linux console, the FreeBSD console or the VT52, or one read
// from the input, alone or over the xterm one) and the ESC wait (bit 5: a short one). A table from the input is a count
// byte (1 to 8 strings), then for each string a length byte (0 to 15), its bytes and a key byte (the key's name and
// Shift / Alt / Ctrl). Then every byte is typed, except FFh, which lets the ESC wait run out, and FEh n, which lets n
// milliseconds pass. Checked: every key (the keyboard protocol's CSI u forms and the keypad's codes among them) is a
// code of the PC keyboard or key::mouse, the terminal's answers are never keys, and each key::mouse has its report (a
// cell from 1,1 on, a named action and button, only the three modifiers); the parser never holds more than max_held
// bytes; the work per byte stays bounded; once the wait has run out nothing is held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/key_parser.h"
#include "host/keys.h"
#include "host/term_keys.h"
#include "seeds.h"

namespace {

using host::KeyParser;

// The extended codes a PC keyboard gives (the BIOS's scan codes with 0 first).
bool pc_extended(int scan) {
    static const int ranges[][2] = {
        {1, 1},    {3, 3},     {14, 28},   {30, 41},   {43, 53},   {59, 68},   {71, 73},   {75, 75},   {77, 77},
        {79, 113}, {115, 141}, {145, 147}, {151, 153}, {155, 155}, {157, 157}, {159, 163}, {165, 165},
    };
    for (const auto& r : ranges)
        if (scan >= r[0] && scan <= r[1]) return true;
    return false;
}

bool known(int k) {
    if (k >= 1 && k <= 255) return true;  // an ordinary character (never a bare 0)
    if (k == host::key::mouse) return true;
    return host::key::is_ext(k) && k < 0x200 && pc_extended(host::key::scan(k));
}

void fail(const char* what) {
    std::fprintf(stderr, "key parser: %s\n", what);
    std::abort();
}

host::Decoding decoding_for(uint8_t b) {
    switch (b % 4) {
        case 0: return host::InputEncoding::utf8;
        case 1: {
            host::Decoding d(host::InputEncoding::single_byte);
            d.has_table = true;  // the C locale: no characters above 7Fh
            return d;
        }
        case 2: return host::InputEncoding::single_byte;  // ISO 8859-1
        default: return host::InputEncoding::meta8;
    }
}

using Description = std::map<std::string, std::string>;

// Key strings as terminfo descriptions give them (a part of each).
const Description& description(int n) {
    static const Description d[] = {
        {{"kdch1", "\x1b[3~"},
         {"khome", "\x1bOH"},
         {"kend", "\x1bOF"},
         {"kcuu1", "\x1bOA"},
         {"kcub1", "\x1bOD"},
         {"kf1", "\x1bOP"},
         {"kf12", "\x1b[24~"},
         {"kf13", "\x1b[1;2P"},
         {"kf24", "\x1b[24;2~"},
         {"kDC", "\x1b[3;2~"},
         {"kri", "\x1b[1;2A"},
         {"kcbt", "\x1b[Z"}},
        {{"kdch1", "\x1b[3~"},
         {"khome", "\x1b[7~"},
         {"kend", "\x1b[8~"},
         {"kf1", "\x1b[11~"},
         {"kf13", "\x1b[25~"},
         {"kf22", "\x1b[24$"},
         {"kDC", "\x1b[3$"},
         {"kLFT", "\x1b[d"}},
        {{"kf1", "\x1b[[A"}, {"kf5", "\x1b[[E"}, {"kf13", "\x1b[25~"}, {"kcbt", "\x1b\t"}, {"kdch1", "\x1b[3~"}},
        {{"kf1", "\x1b[M"}, {"kf3", "\x1b[O"}, {"kf4", "\x1b[P"}, {"khome", "\x1b[H"}, {"kdch1", "\x7f"}},
        {{"kcuu1",
          "\x1b"
          "A"},
         {"kcub1",
          "\x1b"
          "D"},
         {"kf1", "\x1bP"},
         {"kf3", "\x1bR"}},
    };
    return d[n];
}

// The type names of the descriptions: rxvt's keypad is an editing pad, whose VT100 codes the
// table then holds too.
const char* const type_names[] = {"xterm-256color", "rxvt-unicode-256color", "linux", "cons25", "vt52"};

host::KeyTable table_of(const Description& d, const char* type = nullptr) {
    return host::term_keys(
        [&d](const char* name) {
            const auto it = d.find(name);
            return it == d.end() ? std::string() : it->second;
        },
        type);
}

// The key strings read from the input at i (moved past them), added to t.
void read_table(const uint8_t* data, std::size_t size, std::size_t& i, host::KeyTable& t) {
    if (i >= size) return;
    const int count = data[i++] % 8 + 1;
    for (int e = 0; e < count && i < size; ++e) {
        const std::size_t want = data[i++] % 16;
        const std::size_t len = std::min<std::size_t>(want, size - i);
        const std::string bytes(reinterpret_cast<const char*>(data + i), len);
        i += len;
        if (i >= size) return;
        const uint8_t k = data[i++];
        const auto name = static_cast<host::KeyName>(k % (static_cast<int>(host::KeyName::back_tab) + 1));
        t.add(bytes,
              host::TermKey{name, name == host::KeyName::character ? U'a' : U'\0', static_cast<uint8_t>(k >> 5)});
    }
}

std::vector<std::string> seeds() {
    const std::string wait = "\xff";
    std::vector<std::string> s = {
        std::string("\x00", 1) + "hello\r\x1b[A\x1b[1;5D\x1bOP\x1b[24;2~\x1b[[A" + wait,
        std::string("\x00", 1) + std::string(3000, '\x1b') + wait,                            // an ESC flood
        std::string("\x00", 1) + "\x1b\x1bx\x1b\x1b\x1b\x1bx\x1b\x1b[A" + wait,               // merged ESCs
        std::string("\x00", 1) + "\x1b]11;rgb:0000/0000/0000\x1b\\a\x1bP1$r0m\x1b\\" + wait,  // replies
        std::string("\x00", 1) + "\x1b]52;c;" + std::string(500, 'Q') + "\x07z" + wait,
        std::string("\x00", 1) + "\x1b[?62;22c\x1b[1;2$y\x1b[2 q\x1b_Gi=1\x1b\\\x1b^x\x07\x1bXy\x1b\\" + wait,
        std::string("\x00", 1) + "\x1b[" + std::string(200, '1') + "~" + wait,  // a parameter flood
        std::string("\x01", 1) + "\xc5\xa1\xd8\xa7\xc3\xa9\xf8" + wait,         // UTF-8 under C
        std::string("\x02", 1) + "\xe9\xfc" + wait,
        std::string("\x03", 1) + "\xf8\xe1\x1b\xf8" + wait,  // eight-bit meta
        std::string("\x00", 1) +
            "\x1b\xfe\x14[\xfe\x14"
            "A\x1b\xfe\x30x" +
            wait,  // pieces, timed out
        std::string("\x00", 1) + "\xe2\x94\xe2\x82\xac\xf0\x9f\x98\x80\xe2" + wait,
        // The tables of terminal descriptions and from the input.
        std::string("\x04", 1) + "\x1b[3~\x1bOH\x1b\x1b[1;2P\x1b[24;2\xff~\x1bO" + wait,
        std::string("\x08", 1) + "\x1b[25~\x1b[24$\x1b[d\x1b\x1b[3$" + wait,
        std::string("\x0c", 1) + "\x1b\t\x1b[[E\x1b[[" + wait,
        std::string("\x10", 1) + "\x1b[P\x1b[O\x7f\x1b\x1b[M" + wait,
        std::string("\x14", 1) +
            "\x1b"
            "A\x1bP\x1bPq\x1b\\\x1b\x1b"
            "D" +
            wait,
        std::string("\x18", 1) + "\x02\x03\x1bO5\x0a\x04\x1bO5Q\x0b\x03\x1b[P\x2a" + "\x1bO5\x1bO5Q\x1bO5x\x1b[P" +
            wait,
        std::string("\x1c", 1) + "\x01\x02\x1b[\x4a" + "\x1b[\x1b[A\x1b[3~" + wait,
        // Mouse reports: whole, beyond 223, malformed, cut, and the old form.
        std::string("\x00", 1) + "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<32;11;5M\x1b[<64;1;1M\x1b[<65;300;240M" + wait,
        std::string("\x00", 1) + "\x1b[<0;1M\x1b[<0;0;1M\x1b[<35;1;1M\x1b[<0:1;1;1M\x1b[<0;1;1 M\x1b[<0;12" + wait +
            "\x1b[<2;3" + "\xfe\x10" + ";4M\x1b\x1b[<0;1;1M",
        std::string("\x00", 1) + "\x1b[M !!\x1b[M#\xff\xff\x1b[M`!!\x1b[M " + wait,
        std::string("\x10", 1) + "\x1b[M !!\x1b[<0;1;1M" + wait,
        // Reports however long or broken: dropped whole.
        std::string("\x00", 1) + "\x1b[<" + std::string(500, '9') + "Mz\x1b[<0;" + std::string(300, '1') + ";1Mz" +
            std::string("\x1b[<0;3;4\0Mz", 11) + wait,
        // The keyboard protocol's keys, with a short wait, and the terminal's answers.
        std::string("\x20", 1) + "\x1b[27u\x1b[97;5u\x1b[120;3u\x1b[57419u\x1b[57376;2u\x1b[99;5:1u\x1b[13;2u\x1b" +
            wait,
        std::string("\x00", 1) + "\x1b[?1036;2$y\x1b[?1006;1$y\x1b[?7;4$y\x1b[?5u\x1b[?62;22c\x1b[?99999;9$y" + wait,
        // An editing pad's keypad codes (rxvt) and the digits they are elsewhere (xterm).
        std::string("\x08", 1) + "\x1bOx\x1bOr\x1bOt\x1bOv\x1bOw\x1bOq\x1bOy\x1bOs\x1bOp\x1bOn\x1bOu\x1b\x1bOx" + wait,
        std::string("\x04", 1) + "\x1bOx\x1bOp\x1bOn\x1bOu\x1bOM" + wait,
    };
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zm_fuzz::write_seeds_if_asked(seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    KeyParser p(decoding_for(data[0]));
    std::size_t i = 1;
    const int table = (data[0] >> 2) % 8;
    if (table >= 1 && table <= 5) p.set_keys(table_of(description(table - 1), type_names[table - 1]));
    // Bit 5: a short wait (esc_wait = 5).
    if (data[0] & 0x20) p.set_esc_wait(5);
    if (table >= 6) {
        host::KeyTable t = table == 7 ? table_of(description(0)) : host::KeyTable();
        read_table(data, size, i, t);
        p.set_keys(t);
    }
    uint64_t typed = 0, waits = 0;
    const auto check = [&] {
        if (p.held() > KeyParser::max_held) fail("holds more than max_held bytes");
        if (p.wait_ms() > p.esc_wait()) fail("waits longer than the ESC wait");
        if (p.replies().mode_count > host::TerminalReplies::max_modes) fail("more modes kept than there is room for");
        // Each parse looks at no more than max_held bytes and either ends a key or stops; each
        // byte and each wait starts at most one more parse.
        if (p.work() > KeyParser::max_held * (2 * typed + waits) + typed) fail("work per byte is unbounded");
        for (int k = p.next_key(); k >= 0; k = p.next_key()) {
            if (!known(k)) fail("a key that is no PC key code");
            const std::optional<host::MouseEvent> e = p.take_mouse();
            if (k != host::key::mouse) {
                if (e) fail("a mouse report with a key");
                continue;
            }
            if (!e) fail("key::mouse without its report");
            if (e->col < 1 || e->row < 1) fail("a report off the screen's top or left");
            if (static_cast<int>(e->action) > static_cast<int>(host::MouseAction::wheel_down) ||
                static_cast<int>(e->button) > static_cast<int>(host::MouseButton::none))
                fail("a report of no named action or button");
            if (e->mods & ~(host::mod_shift | host::mod_alt | host::mod_ctrl)) fail("a report with other modifiers");
        }
    };
    for (; i < size; ++i) {
        const uint8_t b = data[i];
        if (b == 0xFF) {
            p.elapse(KeyParser::default_esc_wait_ms);
            ++waits;
        } else if (b == 0xFE && i + 1 < size) {
            p.elapse(data[++i]);
            ++waits;
        } else {
            p.add(b);
            ++typed;
        }
        check();
    }
    p.elapse(KeyParser::default_esc_wait_ms);
    ++waits;
    check();
    if (p.held() != 0 || p.wait_ms() != -1) fail("bytes held after the wait ran out");
    return 0;
}
