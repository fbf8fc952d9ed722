// UTF-8 as the terminal and the files are given it: each length at its edges.
#include <gtest/gtest.h>

#include <string>

#include "charset/utf8.h"

TEST(Utf8, EveryLengthAtItsEdges) {
    struct Case {
        char32_t u;
        const char* bytes;
    };
    // The pairs straddle each change of length: 0x7F takes one byte and 0x80 two, 0x7FF two and
    // 0x800 three, 0xFFFD three and 0x10000 four.
    const Case cases[] = {
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x2302, "\xE2\x8C\x82"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1FB00, "\xF0\x9F\xAC\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    // NUL is tested apart because a C string in the table would end at it.
    std::string nul = "x";
    charset::append_utf8(nul, U'\0');
    EXPECT_EQ(nul, std::string("x") + '\0');
    for (const Case& c : cases) {
        std::string out = "x";
        charset::append_utf8(out, c.u);
        EXPECT_EQ(out, std::string("x") + c.bytes) << std::hex << static_cast<unsigned long>(c.u);
    }
}
