/*
 * Converts between PC character bytes and Unicode through one glyph table, which from_unicode
 * inverts into a map on its first call.
 */
#include "host/cp437.h"

#include <unordered_map>

#include "charset/pc_glyphs.h"
#include "charset/utf8.h"

namespace host::cp437 {

char32_t to_unicode(uint8_t c) { return charset::pc_glyph(c); }

int from_unicode(char32_t u) {
    static const std::unordered_map<char32_t, int> reverse = [] {
        std::unordered_map<char32_t, int> m;
        // Counting down leaves the lowest byte where two share a glyph; the next loop then makes
        // 32-126 map to themselves.
        for (int i = 255; i >= 1; --i) m[charset::pc_glyph(static_cast<uint8_t>(i))] = i;
        for (int i = 32; i < 127; ++i) m[static_cast<char32_t>(i)] = i;
        return m;
    }();
    // Control codes pass through unchanged, 0 included.
    if (u < 32) return static_cast<int>(u);
    auto it = reverse.find(u);
    return it == reverse.end() ? -1 : it->second;
}

std::string to_utf8(uint8_t c) {
    std::string s;
    charset::append_utf8(s, charset::pc_glyph(c));
    return s;
}

std::string to_utf8(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) charset::append_utf8(s, charset::pc_glyph(c));
    return s;
}

}  // namespace host::cp437
