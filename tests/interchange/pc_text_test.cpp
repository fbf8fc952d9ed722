/*
 * Checks the conversion between PC text and UTF-8 both ways, with the count of replaced characters
 * that utf8_to_pc returns beside the bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "interchange/interchange.h"

namespace {

using interchange::pc_to_utf8;
using interchange::utf8_to_pc;

TEST(PcText, EveryPcByteComesBackFromItsUtf8) {
    // Starts at 1 because a zero byte does not come back: it turns into a question mark, as the
    // last test shows.
    for (int c = 1; c < 256; ++c) {
        const std::string pc(1, static_cast<char>(c));
        const interchange::PcText back = utf8_to_pc(pc_to_utf8(pc));
        EXPECT_EQ(back.bytes, pc) << "byte " << c;
        EXPECT_EQ(back.replaced, 0) << "byte " << c;
    }
}

TEST(PcText, PcCharactersBecomeTheirUnicode) {
    struct Case {
        std::string pc, utf8;
    } cases[] = {
        {"Caf\x82", "Café"},     {"\x80\x9A", "ÇÜ"}, {"\xE1\xE3", "ßπ"},       {"\x7F", "⌂"},
        {"\xC9\xCD\xBB", "╔═╗"}, {"\xFF", "\u00A0"}, {"a\tb\r\n", "a\tb\r\n"}, {"\x9E", "₧"},
    };
    for (const Case& c : cases) EXPECT_EQ(pc_to_utf8(c.pc), c.utf8) << c.utf8;
}

// The count goes by characters read, not bytes written: the ellipsis gives three dots but counts
// once. Characters the PC has are not counted, so in Ærøskøbing the Æ becomes 92h and just the two
// ø count. The literal after \xA2 is split because the d that follows would be read as part of the
// hex escape.
TEST(PcText, CharactersThePcLacksBecomeTheirPlainFormOrAQuestionMarkAndAreCounted) {
    struct Case {
        std::string utf8, pc;
        int replaced;
    } cases[] = {
        {"a – b — c", "a - b - c", 2},
        {"“quoted” ‘single’", "\"quoted\" 'single'", 4},
        {"wait…", "wait...", 1},
        {"Ærøskøbing",
         "\x92rosk"
         "obing",
         2},
        {"Łódź Škoda",
         "L\xA2"
         "dz Skoda",
         3},
        {"€5 ©", "EUR5 (C)", 2},
        {"日本", "??", 2},
        {"🎬 take", "? take", 1},
        {"plain ASCII", "plain ASCII", 0},
    };
    for (const Case& c : cases) {
        const interchange::PcText t = utf8_to_pc(c.utf8);
        EXPECT_EQ(t.bytes, c.pc) << c.utf8;
        EXPECT_EQ(t.replaced, c.replaced) << c.utf8;
    }
}

// Here the count goes by bytes: a broken sequence of three bytes gives three question marks, while
// a valid four-byte character the PC lacks gives one.
TEST(PcText, BytesThatAreNotUtf8BecomeQuestionMarks) {
    struct Case {
        std::string utf8, pc;
        int replaced;
    } cases[] = {
        {"a\x82z", "a?z", 1},                // a PC byte in place of UTF-8
        {"\xC3", "?", 1},                    // cut short
        {"\xC0\xAF", "??", 2},               // over-long
        {"\xED\xA0\x80", "???", 3},          // a surrogate
        {"\xF4\x90\x80\x80", "????", 4},     // past U+10FFFF
        {std::string("a\0b", 3), "a?b", 1},  // a zero would end a field
    };
    for (const Case& c : cases) {
        const interchange::PcText t = utf8_to_pc(c.utf8);
        EXPECT_EQ(t.bytes, c.pc);
        EXPECT_EQ(t.replaced, c.replaced);
    }
}

}  // namespace
