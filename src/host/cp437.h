// Code page 437, the PC's character set, to and from Unicode.
#pragma once

#include <cstdint>
#include <string>

namespace host::cp437 {

// The Unicode glyph of a code page 437 byte (0 shows as a blank, 1-31 as the PC glyphs).
char32_t to_unicode(uint8_t c);
// The code page 437 byte of a Unicode character; -1 when the code page has none.
int from_unicode(char32_t u);
// UTF-8 text of one byte, and of a whole byte string.
std::string to_utf8(uint8_t c);
std::string to_utf8(const std::string& bytes);

}  // namespace host::cp437
