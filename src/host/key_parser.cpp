#include "host/key_parser.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "charset/plain_forms.h"
#include "host/cp437.h"
#include "host/keys.h"

namespace host {

namespace {

constexpr uint8_t esc = 0x1B;
constexpr std::size_t max_sequence = 32;      // longer parameter runs are noise
constexpr std::size_t max_intermediates = 4;  // and so are longer runs of intermediate bytes
constexpr std::size_t max_string = 48;        // terminal string bytes held before skipping

ParsedKey make_key(KeyName name, uint8_t mods, std::size_t used, char32_t ch = 0) {
    ParsedKey p;
    p.status = ParsedKey::got_key;
    p.key = TermKey{name, ch, mods};
    p.used = used;
    return p;
}

ParsedKey make_char(char32_t ch, uint8_t mods, std::size_t used) {
    return make_key(KeyName::character, mods, used, ch);
}

ParsedKey make_drop(std::size_t used) {
    ParsedKey p;
    p.status = ParsedKey::dropped;
    p.used = used;
    return p;
}

ParsedKey make_incomplete() { return ParsedKey{}; }

// xterm modifier parameter: 1 + bit set (1 Shift, 2 Alt, 4 Ctrl, 8 Meta, taken as Alt).
uint8_t xterm_mods(int param) {
    if (param < 2) return 0;
    const int bits = param - 1;
    uint8_t m = 0;
    if (bits & 1) m |= mod_shift;
    if (bits & 2) m |= mod_alt;
    if (bits & 4) m |= mod_ctrl;
    if (bits & 8) m |= mod_alt;
    return m;
}

// The keys of "ESC [ n ~" (and rxvt's "ESC [ n $" etc.). F13-F20 are what rxvt and the Linux
// console send for Shift F3 to Shift F10 (their Shift F1 / F2 are F11 / F12).
bool tilde_key(int n, KeyName& name, uint8_t& mods) {
    mods = 0;
    switch (n) {
        case 1:
        case 7: name = KeyName::home; return true;
        case 2: name = KeyName::ins; return true;
        case 3: name = KeyName::del; return true;
        case 4:
        case 8: name = KeyName::end; return true;
        case 5: name = KeyName::pgup; return true;
        case 6: name = KeyName::pgdn; return true;
        case 11: name = KeyName::f1; return true;
        case 12: name = KeyName::f2; return true;
        case 13: name = KeyName::f3; return true;
        case 14: name = KeyName::f4; return true;
        case 15: name = KeyName::f5; return true;
        case 17: name = KeyName::f6; return true;
        case 18: name = KeyName::f7; return true;
        case 19: name = KeyName::f8; return true;
        case 20: name = KeyName::f9; return true;
        case 21: name = KeyName::f10; return true;
        case 23: name = KeyName::f11; return true;
        case 24: name = KeyName::f12; return true;
        case 25:
            name = KeyName::f3;
            mods = mod_shift;
            return true;
        case 26:
            name = KeyName::f4;
            mods = mod_shift;
            return true;
        case 28:
            name = KeyName::f5;
            mods = mod_shift;
            return true;
        case 29:
            name = KeyName::f6;
            mods = mod_shift;
            return true;
        case 31:
            name = KeyName::f7;
            mods = mod_shift;
            return true;
        case 32:
            name = KeyName::f8;
            mods = mod_shift;
            return true;
        case 33:
            name = KeyName::f9;
            mods = mod_shift;
            return true;
        case 34:
            name = KeyName::f10;
            mods = mod_shift;
            return true;
        default: return false;
    }
}

// Final letters shared by CSI and SS3: arrows, Home, End, F1-F4.
bool letter_key(char f, KeyName& name) {
    switch (f) {
        case 'A': name = KeyName::up; return true;
        case 'B': name = KeyName::down; return true;
        case 'C': name = KeyName::right; return true;
        case 'D': name = KeyName::left; return true;
        case 'H': name = KeyName::home; return true;
        case 'F': name = KeyName::end; return true;
        case 'P': name = KeyName::f1; return true;
        case 'Q': name = KeyName::f2; return true;
        case 'R': name = KeyName::f3; return true;
        case 'S': name = KeyName::f4; return true;
        default: return false;
    }
}

// rxvt's lower-case arrows: a up, b down, c right, d left.
bool rxvt_arrow(char f, KeyName& name) {
    switch (f) {
        case 'a': name = KeyName::up; return true;
        case 'b': name = KeyName::down; return true;
        case 'c': name = KeyName::right; return true;
        case 'd': name = KeyName::left; return true;
        default: return false;
    }
}

std::vector<int> split_params(std::string_view p) {
    std::vector<int> out;
    int cur = -1;
    for (char c : p) {
        if (c == ';') {
            out.push_back(cur);
            cur = -1;
        } else if (c >= '0' && c <= '9') {
            cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
            if (cur > 100000) cur = 100000;
        }
    }
    out.push_back(cur);
    return out;
}

ParsedKey make_skip(std::size_t used) {
    ParsedKey p;
    p.status = ParsedKey::skip_sequence;
    p.used = used;
    return p;
}

// ESC [ < b ; x ; y M (press, drag, wheel) or m (release): the terminal's SGR mouse report; b
// starts with ESC '[' '<'. b's bits: 0-1 the button (3 none), 4 Shift, 8 Meta, 16 Ctrl, 32 a
// move, 64 the wheel, 128 the buttons beyond the wheel. A report that is not whole and well
// formed is dropped whole up to its final byte, however long it runs, with the NUL bytes a line
// may put in it, so none of its bytes is typed; another control byte (a key typed) or an ESC
// (the start of new input) ends it early.
ParsedKey parse_sgr_mouse(std::string_view b, bool final) {
    const auto byte = [&](std::size_t j) { return static_cast<uint8_t>(b[j]); };
    const auto noise = [](uint8_t c) { return c == 0; };
    std::size_t i = 3;
    bool broken = false;
    while (i < b.size() && ((byte(i) >= 0x20 && byte(i) <= 0x3F) || noise(byte(i)))) {
        if (byte(i) < 0x20) broken = true;
        ++i;
        if (i - 3 > max_sequence) return make_skip(i);
    }
    if (i == b.size()) return final ? make_drop(i) : make_incomplete();
    const uint8_t f = byte(i);
    if (f < 0x40 || f > 0x7E) return make_drop(i);  // ESC, Ctrl C, Ctrl Z or a high byte: read on its own
    const std::size_t used = i + 1;
    const std::string_view params = b.substr(3, i - 3);
    if (broken || (f != 'M' && f != 'm') || params.find_first_not_of("0123456789;") != std::string_view::npos)
        return make_drop(used);
    const std::vector<int> p = split_params(params);
    if (p.size() != 3 || p[0] < 0 || p[1] < 1 || p[2] < 1) return make_drop(used);
    const int code = p[0];
    MouseEvent e;
    e.col = p[1];
    e.row = p[2];
    if (code & 4) e.mods |= mod_shift;
    if (code & 8) e.mods |= mod_alt;
    if (code & 16) e.mods |= mod_ctrl;
    const int low = code & 3;
    if (code & 128) return make_drop(used);  // buttons 8 to 11
    if (code & 64) {
        // The wheel: a notch up or down (no release); 66 and 67 are the sideways wheel.
        if (f == 'm' || (code & 32) || low > 1) return make_drop(used);
        e.action = low == 0 ? MouseAction::wheel_up : MouseAction::wheel_down;
        e.button = MouseButton::none;
    } else {
        if (low == 3) return make_drop(used);  // a move with no button held
        e.button = static_cast<MouseButton>(low);
        if (code & 32)
            e.action = f == 'm' ? MouseAction::release : MouseAction::drag;
        else
            e.action = f == 'm' ? MouseAction::release : MouseAction::press;
    }
    ParsedKey k = make_key(KeyName::mouse, e.mods, used);
    k.mouse = e;
    return k;
}

// The fields of CSI ... u, each its first part (the parts after ':' say more than this level of
// the protocol asks for); -1 where a field is empty.
std::vector<int> csi_u_fields(std::string_view p) {
    std::vector<int> out;
    int cur = -1;
    bool sub = false;
    for (char c : p) {
        if (c == ';') {
            out.push_back(cur);
            cur = -1;
            sub = false;
        } else if (c == ':') {
            sub = true;
        } else if (c >= '0' && c <= '9' && !sub) {
            cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
            if (cur > 0x10FFFF) cur = 0x10FFFF;
        }
    }
    out.push_back(cur);
    return out;
}

// The keypad's own codes of the keyboard protocol (57399 on): each as the key the older forms
// give for it.
bool protocol_keypad(int code, ParsedKey& k, uint8_t mods, std::size_t used) {
    static constexpr char text[] = "0123456789./*-+\r=,";
    if (code >= 57399 && code <= 57416) {
        k = make_char(static_cast<unsigned char>(text[code - 57399]), mods, used);
        return true;
    }
    static constexpr KeyName names[] = {KeyName::left, KeyName::right, KeyName::up,     KeyName::down,
                                        KeyName::pgup, KeyName::pgdn,  KeyName::home,   KeyName::end,
                                        KeyName::ins,  KeyName::del,   KeyName::nothing};
    if (code >= 57417 && code <= 57427) {
        k = make_key(names[code - 57417], mods, used);
        return true;
    }
    return false;
}

// CSI code ; modifiers u: a key of the keyboard protocol that tells ESC from the start of a
// sequence. Read as the same key in its older form: ESC, Enter, Tab and Backspace as the control
// characters, Ctrl with a letter (or @ [ \ ] ^ _ ?, and 2 to 8) as its control character, Shift
// with a letter as the capital, Alt as Alt; F13 to F24 as Shift F1 to F12 and the keypad's keys as
// themselves. The lock keys, the modifier keys alone and the keys the PC keyboard lacks are
// dropped.
ParsedKey parse_csi_u(const std::vector<int>& f, std::size_t used) {
    const int code = f[0];
    const int mp = f.size() >= 2 ? f[1] : 1;
    if (code < 0) return make_drop(used);
    // 1 + bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Super, 16 Hyper, 32 Meta (taken as Alt), 64 Caps Lock,
    // 128 Num Lock (the locks and Super / Hyper say nothing the PC keys tell).
    const int bits = mp >= 1 ? mp - 1 : 0;
    uint8_t mods = 0;
    if (bits & 1) mods |= mod_shift;
    if (bits & 2) mods |= mod_alt;
    if (bits & 4) mods |= mod_ctrl;
    if (bits & 32) mods |= mod_alt;
    ParsedKey k;
    if (protocol_keypad(code, k, mods, used)) return k;
    if (code >= 57376 && code <= 57387)
        return make_key(static_cast<KeyName>(static_cast<int>(KeyName::f1) + code - 57376),
                        static_cast<uint8_t>(mods | mod_shift), used);
    if (code >= 57344 && code <= 63743) return make_drop(used);  // lock, media and modifier keys
    char32_t ch = static_cast<char32_t>(code);
    if (code == 9 && (mods & mod_shift)) return make_key(KeyName::back_tab, mods, used);
    const uint8_t alt = mods & mod_alt;
    if ((mods & mod_ctrl) && ch < 0x80) {
        if (ch >= 'a' && ch <= 'z') return make_char(ch & 0x1F, alt, used);
        if (ch >= '2' && ch <= '8') {
            static constexpr char32_t digit[] = {0, 27, 28, 29, 30, 31, 127};
            return make_char(digit[ch - '2'], alt, used);
        }
        switch (ch) {
            case ' ':
            case '@': return make_char(0, alt, used);
            case '[': return make_char(27, alt, used);
            case '\\': return make_char(28, alt, used);
            case ']': return make_char(29, alt, used);
            case '^': return make_char(30, alt, used);
            case '_':
            case '/': return make_char(31, alt, used);
            case '?': return make_char(127, alt, used);
            default: break;
        }
    }
    if ((mods & mod_shift) && ch >= 'a' && ch <= 'z') ch -= 0x20;
    return make_char(ch, alt, used);
}

// ESC [ M b x y: the old form of the report, three bytes each 32 more than the value (a terminal
// that does not know the SGR form sends it); b's bits as above, 3 in bits 0-1 a release.
ParsedKey parse_old_mouse(std::string_view b, bool final) {
    if (b.size() < 6) return final ? make_drop(b.size()) : make_incomplete();
    const int code = static_cast<uint8_t>(b[3]) - 32;
    const int col = static_cast<uint8_t>(b[4]) - 32, row = static_cast<uint8_t>(b[5]) - 32;
    if (code < 0 || col < 1 || row < 1) return make_drop(3);  // not a report: the rest is read anew
    MouseEvent e;
    e.col = col;
    e.row = row;
    if (code & 4) e.mods |= mod_shift;
    if (code & 8) e.mods |= mod_alt;
    if (code & 16) e.mods |= mod_ctrl;
    const int low = code & 3;
    if (code & 128) return make_drop(6);
    if (code & 64) {
        if ((code & 32) || low > 1) return make_drop(6);
        e.action = low == 0 ? MouseAction::wheel_up : MouseAction::wheel_down;
        e.button = MouseButton::none;
    } else if (low == 3) {
        if (code & 32) return make_drop(6);  // a move with no button held
        e.action = MouseAction::release;
        e.button = MouseButton::none;
    } else {
        e.button = static_cast<MouseButton>(low);
        e.action = (code & 32) ? MouseAction::drag : MouseAction::press;
    }
    ParsedKey k = make_key(KeyName::mouse, e.mods, 6);
    k.mouse = e;
    return k;
}

// ESC [ ... : b starts with ESC '['. Parameter bytes (30h-3Fh), intermediate bytes (20h-2Fh),
// then one final byte (40h-7Eh); rxvt also ends its modified keys with '$'.
ParsedKey parse_csi(std::string_view b, bool final) {
    if (b.size() == 2) return final ? make_char('[', mod_alt, 2) : make_incomplete();
    // Linux console F1-F5: ESC [ [ A .. E.
    if (b[2] == '[') {
        if (b.size() == 3) return final ? make_drop(3) : make_incomplete();
        const char f = b[3];
        if (f >= 'A' && f <= 'E')
            return make_key(static_cast<KeyName>(static_cast<int>(KeyName::f1) + (f - 'A')), 0, 4);
        return make_drop(3);
    }
    if (b[2] == '<') return parse_sgr_mouse(b, final);
    if (b[2] == 'M') return parse_old_mouse(b, final);
    const auto byte = [&](std::size_t j) { return static_cast<uint8_t>(b[j]); };
    std::size_t i = 2;
    while (i < b.size() && byte(i) >= 0x30 && byte(i) <= 0x3F) {
        ++i;
        if (i - 2 > max_sequence) return make_skip(i);
    }
    const std::string_view params = b.substr(2, i - 2);
    const bool private_params = !params.empty() && (params[0] < '0' || params[0] > ';');
    const std::size_t inter = i;
    while (i < b.size() && byte(i) >= 0x20 && byte(i) <= 0x2F) ++i;
    if (i - inter > max_intermediates) return make_drop(i);
    // rxvt's "ESC [ n $": '$' ends the key unless a final byte follows it at once (a reply such
    // as "ESC [ 1 ; 2 $ y"); the wait tells.
    const bool dollar = !private_params && i == inter + 1 && b[inter] == '$';
    if (dollar && i == b.size() && !final) return make_incomplete();
    const bool rxvt_dollar = dollar && (i == b.size() || byte(i) < 0x40 || byte(i) > 0x7E);
    if (rxvt_dollar)
        i = inter;
    else if (i == b.size())
        return final ? make_drop(i) : make_incomplete();
    const uint8_t f = byte(i);
    const bool is_final = (f >= 0x40 && f <= 0x7E) || rxvt_dollar;
    if (!is_final) return make_drop(i);  // not a sequence: the odd byte is read on its own
    const std::size_t used = i + 1;
    if (private_params || (i != inter && !rxvt_dollar)) return make_drop(used);  // replies
    const std::vector<int> p = split_params(params);
    const int p0 = p[0];
    const uint8_t mods = p.size() >= 2 ? xterm_mods(p[1]) : 0;

    KeyName name{};
    if (f == '~' || f == '$' || f == '^' || f == '@') {
        uint8_t extra = 0;
        if (!tilde_key(p0, name, extra)) return make_drop(used);
        uint8_t m = static_cast<uint8_t>(mods | extra);
        if (f == '$') m |= mod_shift;
        if (f == '^') m |= mod_ctrl;
        if (f == '@') m |= mod_ctrl | mod_shift;
        return make_key(name, m, used);
    }
    if (letter_key(static_cast<char>(f), name)) {
        // Some terminals put the modifier first ("ESC [ 5 D"); xterm puts "1 ;" before it.
        uint8_t m = mods;
        if (p.size() == 1 && p0 >= 2) m = xterm_mods(p0);
        return make_key(name, m, used);
    }
    if (rxvt_arrow(static_cast<char>(f), name)) return make_key(name, mod_shift, used);
    if (f == 'Z') return make_key(KeyName::back_tab, mod_shift, used);
    if (f == 'u') return parse_csi_u(csi_u_fields(params), used);
    return make_drop(used);  // keypad 5, focus reports, and anything else
}

// ESC O ... : b starts with ESC 'O'.
ParsedKey parse_ss3(std::string_view b, bool final) {
    if (b.size() == 2) return final ? make_char('O', mod_alt, 2) : make_incomplete();
    std::size_t i = 2;
    int mparam = -1;
    while (i < b.size() && b[i] >= '0' && b[i] <= '9') {
        mparam = (mparam < 0 ? 0 : mparam) * 10 + (b[i] - '0');
        if (mparam > 1000) mparam = 1000;
        ++i;
    }
    if (i - 2 > max_sequence) return make_drop(i);
    if (i == b.size()) return final ? make_drop(i) : make_incomplete();
    const char f = b[i];
    const std::size_t used = i + 1;
    const uint8_t mods = xterm_mods(mparam);
    KeyName name{};
    if (letter_key(f, name)) return make_key(name, mods, used);
    if (rxvt_arrow(f, name)) return make_key(name, static_cast<uint8_t>(mods | mod_ctrl), used);
    // The keypad in application mode.
    if (f >= 'p' && f <= 'y') return make_char(static_cast<char32_t>('0' + (f - 'p')), mods, used);
    switch (f) {
        case 'M': return make_char(13, mods, used);
        case 'j': return make_char('*', mods, used);
        case 'k': return make_char('+', mods, used);
        case 'l': return make_char(',', mods, used);
        case 'm': return make_char('-', mods, used);
        case 'n': return make_char('.', mods, used);
        case 'o': return make_char('/', mods, used);
        case 'X': return make_char('=', mods, used);
        case 'I': return make_char(9, mods, used);
        default: break;
    }
    if (static_cast<uint8_t>(f) < 0x20) return make_drop(i);
    return make_drop(used);
}

// The second byte of the strings a terminal sends back: OSC ], DCS P, APC _, PM ^, SOS X.
bool string_introducer(uint8_t d) { return d == ']' || d == 'P' || d == '_' || d == '^' || d == 'X'; }

// ESC ] ... up to BEL or ST (ESC \): b starts with a string introducer. The whole string is a
// reply, never keys. An ESC before anything but '\' ends the string without being part of it.
// Unfinished when the wait runs out: the ESC and the letter were ALT with that letter, which
// the caller reads (status need_more with used 0 says so).
ParsedKey parse_string(std::string_view b, bool final) {
    const std::size_t n = std::min(b.size(), max_string + 2);
    for (std::size_t i = 2; i < n; ++i) {
        const uint8_t c = static_cast<uint8_t>(b[i]);
        if (c == 0x07) return make_drop(i + 1);
        if (c == esc) {
            if (i + 1 == b.size()) return final ? make_drop(i) : make_incomplete();
            return make_drop(b[i + 1] == '\\' ? i + 2 : i);
        }
    }
    if (b.size() > max_string + 2) {
        ParsedKey p;
        p.status = ParsedKey::skip_string;
        p.used = max_string + 2;
        return p;
    }
    if (final) {
        ParsedKey p;  // not a string after all: the caller reads ALT with the letter
        p.status = ParsedKey::need_more;
        p.used = 1;
        return p;
    }
    return make_incomplete();
}

ParsedKey parse_utf8(std::string_view b, bool final, bool& invalid) {
    invalid = false;
    const uint8_t c = static_cast<uint8_t>(b[0]);
    std::size_t n;
    char32_t u;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        u = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        u = c & 0x0F;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        u = c & 0x07;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        invalid = true;
        return make_drop(1);
    }
    for (std::size_t j = 1; j < n; ++j) {
        if (j >= b.size()) {
            if (!final) return make_incomplete();
            invalid = true;
            return make_drop(1);
        }
        const uint8_t d = static_cast<uint8_t>(b[j]);
        const uint8_t l = (j == 1) ? lo : 0x80, h = (j == 1) ? hi : 0xBF;
        if (d < l || d > h) {
            invalid = true;
            return make_drop(1);
        }
        u = (u << 6) | (d & 0x3F);
    }
    return make_char(u, 0, n);
}

// One key that does not start with ESC: a byte below 80h, or a character of the encoding.
ParsedKey parse_text(std::string_view b, const Decoding& dec, bool final) {
    const uint8_t c = static_cast<uint8_t>(b[0]);
    if (c < 0x80) return make_char(c, 0, 1);
    bool invalid = false;
    switch (dec.enc) {
        case InputEncoding::meta8: return make_char(c & 0x7F, mod_alt, 1);
        case InputEncoding::utf8: return parse_utf8(b, final, invalid);
        case InputEncoding::single_byte: {
            const ParsedKey p = parse_utf8(b, final, invalid);
            if (!invalid) return p;
            const char32_t u = dec.has_table ? dec.high[c - 0x80] : c;
            return u != 0 ? make_char(u, 0, 1) : make_drop(1);
        }
    }
    return make_drop(1);
}

// ESC and the key that follows (Alt with that key), read one level deep.
ParsedKey alt_of(ParsedKey inner) {
    if (inner.status == ParsedKey::need_more) return inner;
    if (inner.status == ParsedKey::skip_sequence) {
        inner.used += 1;
        return inner;
    }
    if (inner.status != ParsedKey::got_key) return make_drop(1 + inner.used);
    if (inner.key.name == KeyName::mouse) return make_char(esc, 0, 1);  // ESC, then the report
    inner.key.mods |= mod_alt;
    inner.used += 1;
    return inner;
}

}  // namespace

ParsedKey parse_key(std::string_view b, const Decoding& dec, bool final) {
    if (b.empty()) return make_incomplete();
    if (b.size() > KeyParser::max_held) b = b.substr(0, KeyParser::max_held);
    if (static_cast<uint8_t>(b[0]) != esc) return parse_text(b, dec, final);
    if (b.size() == 1) return final ? make_char(esc, 0, 1) : make_incomplete();
    const uint8_t d = static_cast<uint8_t>(b[1]);
    if (d == '[') return parse_csi(b, final);
    if (d == 'O') return parse_ss3(b, final);
    if (string_introducer(d)) {
        const ParsedKey s = parse_string(b, final);
        if (!(s.status == ParsedKey::need_more && s.used == 1)) return s;
        return make_char(d, mod_alt, 2);
    }
    // Ctrl C and Ctrl Z keep their meaning after an ESC: the ESC stands alone.
    if (d == 3 || d == 26) return make_char(esc, 0, 1);
    if (d == esc) {
        // ESC before a sequence is Alt with its key (ESC ESC [ A is Alt Up); before anything
        // else the first ESC is a key of its own.
        if (b.size() == 2) return final ? make_char(esc, 0, 1) : make_incomplete();
        const uint8_t e = static_cast<uint8_t>(b[2]);
        if (e == '[') return alt_of(parse_csi(b.substr(1), final));
        if (e == 'O') return alt_of(parse_ss3(b.substr(1), final));
        return make_char(esc, 0, 1);
    }
    return alt_of(parse_text(b.substr(1), dec, final));
}

bool KeyTable::add(std::string_view bytes, TermKey key) {
    if (n_ >= max_entries || bytes.size() < 2 || bytes.size() > max_length) return false;
    if (static_cast<uint8_t>(bytes[0]) != esc) return false;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(bytes[i]);
        if (c == 0 || c == esc || c == 3 || c == 26 || c > 0x7E) return false;
    }
    for (std::size_t i = 0; i < n_; ++i)
        if (std::string_view(entries_[i].bytes.data(), entries_[i].len) == bytes) return false;
    Entry& e = entries_[n_++];
    std::copy(bytes.begin(), bytes.end(), e.bytes.begin());
    e.len = static_cast<uint8_t>(bytes.size());
    e.key = key;
    return true;
}

KeyTable::Found KeyTable::find(std::string_view b, bool final) const {
    Found f;
    bool longer = false;
    for (std::size_t i = 0; i < n_; ++i) {
        const Entry& e = entries_[i];
        const std::string_view s(e.bytes.data(), e.len);
        if (b.size() >= s.size()) {
            if (s.size() > f.used && b.substr(0, s.size()) == s) {
                f.match = Match::whole;
                f.key = e.key;
                f.used = s.size();
            }
        } else if (!final && s.substr(0, b.size()) == b) {
            longer = true;
        }
    }
    if (longer) return Found{Match::prefix, {}, 0};
    return f;
}

ParsedKey parse_key(std::string_view b, const Decoding& dec, bool final, const KeyTable* keys) {
    if (keys != nullptr && !keys->empty() && !b.empty() && static_cast<uint8_t>(b[0]) == esc) {
        if (b.size() > KeyParser::max_held) b = b.substr(0, KeyParser::max_held);
        const KeyTable::Found f = keys->find(b, final);
        if (f.match == KeyTable::Match::whole) return make_key(f.key.name, f.key.mods, f.used, f.key.ch);
        if (f.match == KeyTable::Match::prefix) return make_incomplete();
        if (b.size() >= 2 && static_cast<uint8_t>(b[1]) == esc) {
            // ESC before a string of the table: Alt with its key.
            const KeyTable::Found a = keys->find(b.substr(1), final);
            if (a.match == KeyTable::Match::whole)
                return make_key(a.key.name, static_cast<uint8_t>(a.key.mods | mod_alt), a.used + 1, a.key.ch);
            if (a.match == KeyTable::Match::prefix) return make_incomplete();
        }
    }
    return parse_key(b, dec, final);
}

int pc_key(const TermKey& k) {
    using namespace key;
    if (k.name == KeyName::mouse) return mouse;
    if (k.name == KeyName::nothing) return -1;
    const bool alt = k.mods & mod_alt;
    const bool ctrl = k.mods & mod_ctrl;
    const bool shift = k.mods & mod_shift;
    if (k.name == KeyName::character) {
        const char32_t ch = k.ch;
        if (!alt) {
            if (ch == 0) return ext(3);  // Ctrl @ / Ctrl Space
            if (ch == 127) return backspace;
            if (ch == 10) return enter;
            if (ch < 32) return static_cast<int>(ch);
            const int c = cp437::from_unicode(ch);
            return c > 0 ? c : -1;
        }
        if (const int s = alt_letter_scan(static_cast<int>(ch)); s != 0 && ch < 128) return ext(s);
        if (ch >= '1' && ch <= '9') return ext(120 + static_cast<int>(ch - '1'));
        switch (ch) {
            case '0': return ext(129);
            case '-': return ext(130);
            case '=': return ext(131);
            case '[': return ext(26);
            case ']': return ext(27);
            case ';': return ext(39);
            case '\'': return ext(40);
            case '`': return ext(41);
            case '\\': return ext(43);
            case ',': return ext(51);
            case '.': return ext(52);
            case '/': return ext(53);
            case 27: return ext(1);
            case 8:
            case 127: return ext(14);
            case 13:
            case 10: return ext(28);
            case 9: return ext(165);
            default: return -1;
        }
    }
    struct Row {
        uint8_t plain, shift, ctrl, alt;
    };
    static const Row table[] = {
        {0, 0, 0, 0},        // character (not used)
        {72, 72, 141, 152},  // up
        {80, 80, 145, 160},  // down
        {75, 75, 115, 155},  // left
        {77, 77, 116, 157},  // right
        {71, 71, 119, 151},  // home
        {79, 79, 117, 159},  // end
        {73, 73, 132, 153},  // pgup
        {81, 81, 118, 161},  // pgdn
        {82, 82, 146, 162},  // ins
        {83, 83, 147, 163},  // del
        {59, 84, 94, 104},   // f1
        {60, 85, 95, 105},    {61, 86, 96, 106},  {62, 87, 97, 107},  {63, 88, 98, 108},  {64, 89, 99, 109},
        {65, 90, 100, 110},   {66, 91, 101, 111}, {67, 92, 102, 112}, {68, 93, 103, 113},  // f10
        {133, 135, 137, 139},                                                              // f11
        {134, 136, 138, 140},                                                              // f12
        {15, 15, 15, 15},                                                                  // back tab
    };
    const std::size_t i = static_cast<std::size_t>(k.name);
    if (i >= sizeof table / sizeof table[0]) return -1;
    const Row& r = table[i];
    return ext(alt ? r.alt : ctrl ? r.ctrl : shift ? r.shift : r.plain);
}

KeyParser::KeyParser(Decoding dec, int esc_wait_ms) : dec_(dec), esc_wait_ms_(esc_wait_ms) {}

void KeyParser::add(uint8_t byte) {
    idle_ms_ = 0;
    if (skip_seq_) {
        ++work_;
        // Parameter, intermediate and NUL bytes are the sequence's; its final byte ends it; any
        // other byte (a control key, an ESC, a byte above 7Eh) ends it and is read anew.
        if ((byte >= 0x20 && byte <= 0x3F) || byte == 0) return;
        skip_seq_ = false;
        if (byte >= 0x40 && byte <= 0x7E) return;
    }
    if (skipping_) {
        skip(byte);
        return;
    }
    held_.push_back(static_cast<char>(byte));
    run(false);
}

void KeyParser::add(std::string_view bytes) {
    for (char c : bytes) add(static_cast<uint8_t>(c));
}

// A byte inside a long terminal string: BEL or ST ends it; an ESC before anything else ends it
// too and starts what follows.
void KeyParser::skip(uint8_t byte) {
    ++work_;
    if (skip_esc_) {
        skipping_ = skip_esc_ = false;
        if (byte == '\\') return;
        held_.push_back(static_cast<char>(esc));
        held_.push_back(static_cast<char>(byte));
        run(false);
        return;
    }
    if (byte == 0x07)
        skipping_ = false;
    else if (byte == esc)
        skip_esc_ = true;
}

void KeyParser::elapse(int ms) {
    if (ms <= 0) return;
    if (skip_seq_) {
        idle_ms_ = std::min(idle_ms_ + ms, esc_wait_ms_);
        if (idle_ms_ < esc_wait_ms_) return;
        skip_seq_ = false;  // a sequence that never ended: what comes after the wait is new input
        idle_ms_ = 0;
        return;
    }
    if (skipping_) {
        idle_ms_ = std::min(idle_ms_ + ms, esc_wait_ms_);
        if (idle_ms_ < esc_wait_ms_) return;
        // A string that never ended: what comes after the wait is new input.
        skipping_ = false;
        idle_ms_ = 0;
        if (!skip_esc_) return;
        skip_esc_ = false;
        held_.push_back(static_cast<char>(esc));
        ms = esc_wait_ms_;
    }
    if (held_.empty()) return;
    idle_ms_ += ms;
    if (idle_ms_ >= esc_wait_ms_) run(true);
}

int KeyParser::wait_ms() const {
    if (skipping_ || skip_seq_) return esc_wait_ms_ - idle_ms_;
    if (held_.empty()) return -1;
    return idle_ms_ >= esc_wait_ms_ ? 0 : esc_wait_ms_ - idle_ms_;
}

int KeyParser::next_key() {
    if (keys_.empty()) return -1;
    const int k = keys_.front();
    keys_.pop_front();
    if (k == key::mouse && !mice_.empty()) {
        taken_ = mice_.front();
        mice_.pop_front();
    }
    return k;
}

std::optional<MouseEvent> KeyParser::take_mouse() {
    std::optional<MouseEvent> e = taken_;
    taken_.reset();
    return e;
}

std::optional<ReportedColour> background_reply(std::string_view s) {
    constexpr std::string_view head = "\x1b]11;";
    if (s.size() < head.size() || s.substr(0, head.size()) != head) return std::nullopt;
    s.remove_prefix(head.size());
    if (!s.empty() && s.back() == 0x07)
        s.remove_suffix(1);
    else if (s.size() >= 2 && s.substr(s.size() - 2) == "\x1b\\")
        s.remove_suffix(2);
    else
        return std::nullopt;
    if (s.substr(0, 4) == "rgb:")
        s.remove_prefix(4);
    else if (s.substr(0, 5) == "rgba:")
        s.remove_prefix(5);
    else
        return std::nullopt;
    uint16_t part[3] = {};
    for (int i = 0; i < 3; ++i) {
        std::size_t n = 0;
        unsigned v = 0;
        while (n < s.size() && n < 5 && std::isxdigit(static_cast<unsigned char>(s[n]))) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[n])));
            v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
            ++n;
        }
        if (n == 0 || n > 4) return std::nullopt;
        // Scaled to 16 bits: "f" is as bright as "ffff".
        const unsigned full = (1u << (4 * n)) - 1;
        part[i] = static_cast<uint16_t>(v * 0xFFFFu / full);
        s.remove_prefix(n);
        if (i < 2) {
            if (s.empty() || s[0] != '/') return std::nullopt;
            s.remove_prefix(1);
        }
    }
    if (!s.empty() && s[0] != '/') return std::nullopt;  // rgba: the alpha part follows
    return ReportedColour{part[0], part[1], part[2]};
}

bool TerminalReplies::note(std::string_view r) {
    if (r.size() < 4 || r.substr(0, 3) != "\x1b[?") return false;
    const char f = r.back();
    const std::string_view body = r.substr(3, r.size() - 4);
    if (f == 'c') {
        attributes = true;
        return true;
    }
    if (body.find_first_not_of("0123456789;$") != std::string_view::npos) return false;
    if (f == 'u' && body.find_first_not_of("0123456789") == std::string_view::npos && !body.empty()) {
        keyboard_flags = split_params(body)[0];
        return true;
    }
    if (f != 'y' || body.size() < 2 || body.back() != '$') return false;
    const std::vector<int> p = split_params(body.substr(0, body.size() - 1));
    if (p.size() != 2 || p[0] < 0 || p[1] < 0 || p[1] > 4) return false;
    for (int i = 0; i < mode_count; ++i) {
        if (modes[static_cast<std::size_t>(i)].mode == p[0]) {
            modes[static_cast<std::size_t>(i)].state = static_cast<ModeState>(p[1]);
            return true;
        }
    }
    if (mode_count == max_modes) return false;
    modes[static_cast<std::size_t>(mode_count++)] = Mode{p[0], static_cast<ModeState>(p[1])};
    return true;
}

void KeyParser::clear() {
    held_.clear();
    refused_ = 0;
    keys_.clear();
    mice_.clear();
    taken_.reset();
    idle_ms_ = 0;
    skipping_ = skip_esc_ = skip_seq_ = false;
}

void KeyParser::run(bool final) {
    std::size_t pos = 0;
    while (pos < held_.size()) {
        const std::string_view rest = std::string_view(held_).substr(pos);
        work_ += std::min(rest.size(), max_held);
        const ParsedKey p = parse_key(rest, dec_, final, &keys_table_);
        if (p.status == ParsedKey::need_more) break;
        if (p.status == ParsedKey::got_key) {
            const int k = pc_key(p.key);
            if (k >= 0) {
                keys_.push_back(k);
            } else if (p.key.name == KeyName::character && !(p.key.mods & mod_alt) && p.key.ch >= 0x80) {
                // A character the PC set lacks is typed as its plain form, as an import takes it;
                // one without any is refused.
                const std::string_view plain = charset::plain_form(p.key.ch);
                for (const char c : plain) keys_.push_back(static_cast<unsigned char>(c));
                if (plain.empty()) ++refused_;
            }
            if (k == key::mouse) mice_.push_back(p.mouse);
        } else if (p.status == ParsedKey::dropped && p.used > 2 && rest[1] == ']') {
            if (const auto c = background_reply(rest.substr(0, p.used))) background_ = c;
        } else if (p.status == ParsedKey::dropped && p.used > 3 && rest[1] == '[' && rest[2] == '?') {
            replies_.note(rest.substr(0, p.used));
        }
        pos += p.used > 0 ? p.used : 1;
        if (p.status == ParsedKey::skip_sequence) {
            // What is held beyond the sequence's start belongs to it up to its end.
            skip_seq_ = true;
            while (pos < held_.size() && skip_seq_) {
                const uint8_t c = static_cast<uint8_t>(held_[pos]);
                if ((c >= 0x20 && c <= 0x3F) || c == 0) {
                    ++pos;
                    continue;
                }
                skip_seq_ = false;
                if (c >= 0x40 && c <= 0x7E) ++pos;
            }
        }
        if (p.status == ParsedKey::skip_string) {
            skip_esc_ = false;
            skipping_ = true;
            // What is held beyond the string's start belongs to the string too.
            for (std::size_t i = pos; i < held_.size(); ++i) {
                const uint8_t c = static_cast<uint8_t>(held_[i]);
                if (!skipping_) break;
                ++pos;
                if (skip_esc_) {
                    skipping_ = skip_esc_ = false;
                    if (c != '\\') pos -= 2;  // the ESC and this byte are new input
                } else if (c == 0x07) {
                    skipping_ = false;
                } else if (c == esc) {
                    skip_esc_ = true;
                }
            }
        }
    }
    held_.erase(0, pos);
    // Held bytes are at most one unfinished key; anything longer is noise (never reached by the
    // parse above, kept as the bound's guarantee).
    if (held_.size() > max_held) held_.erase(0, held_.size() - max_held);
    if (held_.empty()) idle_ms_ = 0;
}

}  // namespace host
