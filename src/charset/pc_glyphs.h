// The glyphs the screen shows for the bytes of the PC character set (code page 437), control
// bytes included: 1-31 as the PC's pictures (1 a smiling face, 7 a dot, 27 an arrow...), 127 as a
// house, 0 as a blank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace charset {

char32_t pc_glyph(uint8_t c);
// The glyphs of PC text in UTF-8: text as the screen shows it, no byte of it a control character.
std::string pc_glyphs_utf8(std::string_view pc);

}  // namespace charset
