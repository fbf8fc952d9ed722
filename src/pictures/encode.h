// A picture made into what a terminal or a page shows: block symbols (cells of a character and
// two colours, made by libchafa), the kitty graphics protocol's bytes, sixel data (libchafa), and
// PNG files (libavcodec's encoder).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/frames.h"

namespace pictures {

// One cell of block art: a character and its colours (0xRRGGBB).
struct SymbolCell {
    char32_t ch = U' ';
    uint32_t fg = 0, bg = 0;
    bool operator==(const SymbolCell&) const = default;
};

// The picture as cols x rows cells (row by row), scaled to fill them.
std::vector<SymbolCell> encode_symbols(const Rgb& picture, int cols, int rows);
// The kitty graphics protocol's bytes that show the picture over cols x rows cells from the
// cursor, as image `id` (the cursor stays where it is).
std::string encode_kitty(const Rgb& picture, int cols, int rows, uint32_t id);
// Sixel data (DCS ... ST) of the picture, scaled to cols x rows cells of cell_w x cell_h pixels.
std::string encode_sixel(const Rgb& picture, int cols, int rows, int cell_w, int cell_h);
// The picture as a PNG file; empty when it can not be encoded.
std::string encode_png(const Rgb& picture);

// Standard base64 (with padding).
std::string base64(const uint8_t* data, size_t size);

}  // namespace pictures
