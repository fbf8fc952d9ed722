// UTF-8, written: one encoder for every layer that makes text for a terminal or a file.
#pragma once

#include <string>

namespace charset {

// Appends the UTF-8 bytes of a code point (one to four bytes).
void append_utf8(std::string& out, char32_t u);

}  // namespace charset
