// Test helpers that show the 80x25 cells of a host as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"

namespace zmtest {

// Row y (1-25) as UTF-8 text (code page 437 shown as Unicode), trailing blanks kept.
std::string row_text(const host::Display& d, int y);
// The 25 rows, one per line, with row numbers: readable in a failing assertion.
std::string screen_text(const host::Display& d);
// Characters of row y from column x (1-based), count cells, as UTF-8.
std::string text_at(const host::Display& d, int x, int y, int count);
// Raw code page 437 bytes of the same cells.
std::string bytes_at(const host::Display& d, int x, int y, int count);
uint8_t attr_at(const host::Display& d, int x, int y);
uint8_t char_at(const host::Display& d, int x, int y);
// Three layers (text, foreground nibbles, background/blink nibbles) and the cursor.
std::string screen_layers(const host::Display& d);

}  // namespace zmtest
