#include "host/cp437.h"

#include <unordered_map>

#include "charset/pc_glyphs.h"

namespace host::cp437 {

char32_t to_unicode(uint8_t c) { return charset::pc_glyph(c); }

int from_unicode(char32_t u) {
    static const std::unordered_map<char32_t, int> reverse = [] {
        std::unordered_map<char32_t, int> m;
        for (int i = 255; i >= 1; --i) m[charset::pc_glyph(static_cast<uint8_t>(i))] = i;
        for (int i = 32; i < 127; ++i) m[static_cast<char32_t>(i)] = i;
        return m;
    }();
    if (u < 32) return static_cast<int>(u);
    auto it = reverse.find(u);
    return it == reverse.end() ? -1 : it->second;
}

void append_utf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

std::string to_utf8(uint8_t c) {
    std::string s;
    append_utf8(s, charset::pc_glyph(c));
    return s;
}

std::string to_utf8(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) append_utf8(s, charset::pc_glyph(c));
    return s;
}

}  // namespace host::cp437
