// The PC character set (code page 437) and UTF-8. The control bytes 1-31 stay control
// characters: in a text file a tab, a carriage return or a line feed is one.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "charset/plain_forms.h"
#include "interchange/interchange.h"
#include "interchange/rows.h"

namespace interchange {

namespace {

// Code page 437 from 127 up.
constexpr char32_t upper_half[129] = {
    0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF,
    0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1,
    0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593,
    0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518,
    0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5,
    0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264,
    0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

char32_t unicode_of(uint8_t c) { return c < 127 ? c : upper_half[c - 127]; }

void append_utf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// The PC byte of a character, -1 when the set lacks it.
int pc_of(char32_t u) {
    static const std::unordered_map<char32_t, uint8_t> reverse = [] {
        std::unordered_map<char32_t, uint8_t> m;
        for (int i = 127; i < 256; ++i) m[upper_half[i - 127]] = static_cast<uint8_t>(i);
        return m;
    }();
    if (u >= 1 && u < 127) return static_cast<int>(u);
    if (u == 0x7F) return 127;
    const auto it = reverse.find(u);
    return it == reverse.end() ? -1 : it->second;
}

// The next character of UTF-8 text at i (i moved past it); -1 for a byte that starts no
// character (i moved one byte on).
long next_char(std::string_view s, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t c = b(i);
    int n = 0;
    char32_t u = 0, least = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if (c >= 0xC2 && c < 0xE0) {
        n = 1, u = c & 0x1F, least = 0x80;
    } else if (c >= 0xE0 && c < 0xF0) {
        n = 2, u = c & 0x0F, least = 0x800;
    } else if (c >= 0xF0 && c < 0xF5) {
        n = 3, u = c & 0x07, least = 0x10000;
    } else {
        ++i;
        return -1;
    }
    for (int k = 1; k <= n; ++k) {
        if (i + k >= s.size() || (b(i + k) & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        u = (u << 6) | (b(i + k) & 0x3F);
    }
    if (u < least || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += n + 1;
    return static_cast<long>(u);
}

}  // namespace

namespace detail {

void append_pc_utf8(std::string& out, std::string_view pc) {
    struct Utf8 {
        char bytes[3];
        uint8_t n;
    };
    static const std::array<Utf8, 256> table = [] {
        std::array<Utf8, 256> t{};
        for (int c = 0; c < 256; ++c) {
            std::string u;
            append_utf8(u, unicode_of(static_cast<uint8_t>(c)));
            t[c].n = static_cast<uint8_t>(u.size());
            for (size_t k = 0; k < u.size(); ++k) t[c].bytes[k] = u[k];
        }
        return t;
    }();
    for (const char c : pc) {
        const Utf8& u = table[static_cast<uint8_t>(c)];
        if (u.n == 1)
            out += u.bytes[0];
        else
            out.append(u.bytes, u.n);
    }
}

}  // namespace detail

std::string pc_to_utf8(std::string_view pc) {
    std::string out;
    out.reserve(pc.size() + pc.size() / 4);
    detail::append_pc_utf8(out, pc);
    return out;
}

PcText utf8_to_pc(std::string_view utf8) {
    PcText t;
    t.bytes.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const long u = next_char(utf8, i);
        const int pc = u > 0 ? pc_of(static_cast<char32_t>(u)) : -1;
        if (pc >= 0) {
            t.bytes += static_cast<char>(pc);
            continue;
        }
        ++t.replaced;
        const std::string_view plain = u > 0 ? charset::plain_form(static_cast<char32_t>(u)) : std::string_view{};
        t.bytes += plain.empty() ? std::string_view("?") : plain;
    }
    return t;
}

}  // namespace interchange
