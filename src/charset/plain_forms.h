// The plain forms of the characters the PC character set (code page 437) lacks: the one map that
// typing and every imported text go through, so a character comes out the same whichever way it
// came in.
#pragma once

#include <string_view>

namespace charset {

// The plain form of a character the PC set lacks (– to -, ’ to ', Ø to O, … to ...); "" when it
// has none. Characters of the PC set (é, ü, ½, the box lines...) are not asked for here.
std::string_view plain_form(char32_t u);

}  // namespace charset
