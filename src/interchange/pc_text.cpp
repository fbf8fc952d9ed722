// The PC character set (code page 437) and UTF-8. The control bytes 1-31 stay control
// characters: in a text file a tab, a carriage return or a line feed is one.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "charset/pc_glyphs.h"
#include "charset/plain_forms.h"
#include "charset/utf8.h"
#include "interchange/interchange.h"
#include "interchange/rows.h"

namespace interchange {

namespace {

// Code page 437 from 127 up; below it, the byte itself.
char32_t unicode_of(uint8_t c) { return c < 127 ? c : charset::pc_glyph(c); }

// The PC byte of a character, -1 when the set lacks it.
int pc_of(char32_t u) {
    static const std::unordered_map<char32_t, uint8_t> reverse = [] {
        std::unordered_map<char32_t, uint8_t> m;
        for (int i = 127; i < 256; ++i) m[charset::pc_glyph(static_cast<uint8_t>(i))] = static_cast<uint8_t>(i);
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
    // The caller must make sure that i is inside s, as the first byte is read without a test.
    const uint8_t c = b(i);
    int n = 0;
    char32_t u = 0, least = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if (c >= 0xC2 && c < 0xE0) {
        // n is the number of bytes that follow and least the smallest value allowed at this
        // length. Lead bytes C0 and C1 are not accepted, since they could encode nothing but
        // values below 0x80, which fit in one byte.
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
            // A broken sequence costs one byte, not its full length, so a good character right
            // behind it is still read: E2 41 gives -1 and then 'A'. E2 94 at the end of the text
            // gives -1 twice.
            ++i;
            return -1;
        }
        u = (u << 6) | (b(i + k) & 0x3F);
    }
    // Refuses values written with more bytes than they need, values past the end of Unicode and
    // the surrogates. E0 80 80, for example, decodes to 0, which is below the least value of
    // 0x800.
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
            charset::append_utf8(u, unicode_of(static_cast<uint8_t>(c)));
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
    // The extra quarter is a guess that saves regrowth when few characters lie beyond ASCII; the
    // string still grows past it when needed.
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
