// How a screen cell looks on a terminal: the pure part of the terminal view, free of curses.
// PC attribute bytes become colour pairs and text attributes; code page 437 characters become
// Unicode glyphs, or ASCII and the terminal's line-drawing set where the locale is not UTF-8.
#pragma once

#include <cstdint>

namespace host::term {

// What the terminal offers.
struct Caps {
    int colours = 0;     // 0 or 1: monochrome; 8; 16 and more
    int pairs = 0;       // colour pairs the terminal can define
    bool blink = false;  // the terminal has a blink attribute
};

// The ANSI colour number of a PC colour number 0-15: PC counts blue-green-red from bit 0, ANSI
// red-green-blue, so bits 0 and 2 swap; bit 3 (bright) stays.
int ansi_colour(int pc);

// Colour pairs are numbered bg * fg_count + fg (PC colour numbers); fg_count is 16 where the
// terminal has 16 colours, else 8. Pair 0 is the terminal's own and never defined: black on
// black is drawn as a blank in another pair with a black background, and where bold black (dark
// grey on eight colours) needs it, in pair fg_count * 8 when the terminal has that one.
int fg_count(const Caps& caps);
int pair_count(const Caps& caps);  // pairs used, 0 when the terminal is shown in monochrome
bool uses_colour(const Caps& caps);
struct PairColours {
    int fg, bg;  // ANSI colour numbers
};
PairColours pair_colours(int pair, const Caps& caps);

// A colour as red, green and blue.
struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
// The sixteen PC colours as the PC's adapters showed them, by PC colour number: the dark eight at
// two thirds, the bright eight with a third added, and brown (6) as dark yellow with half its
// green.
Rgb pc_rgb(int pc);
// An entry of the xterm 256-colour palette from 16 on: the 6x6x6 cube (16-231) and the grey ramp
// (232-255). Entries 0-15 are the terminal's own sixteen.
Rgb xterm256_rgb(int index);
// The entry from 16 on nearest a PC colour (the least squared distance of red, green and blue;
// of two as near the lower).
int xterm256_nearest(int pc);

// How the sixteen colours reach the terminal: as its own sixteen (ANSI numbers), as the PC's
// values through the nearest entries of the 256-colour palette, or as the PC's values in direct
// colour.
enum class ColourSend { ansi, xterm256, direct };

struct Look {
    int pair = 0;
    bool bold = false;
    bool dim = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
    bool blank = false;  // the character is not shown (black on black, or the off phase of a blink)
    bool operator==(const Look&) const = default;
};

// The look of a cell with attribute byte attr. blink_on: the phase of the software blink, used
// where the terminal has no blink attribute of its own (the text disappears in the off phase).
Look look_for(uint8_t attr, const Caps& caps, bool blink_on);

struct Glyph {
    char32_t ch = ' ';
    bool line_drawing = false;  // ch is a letter of the terminal's line-drawing set (ACS)
    bool operator==(const Glyph&) const = default;
};

// The glyph of a code page 437 character; utf8 false: ASCII or line drawing only.
Glyph glyph_for(uint8_t ch, bool utf8);

}  // namespace host::term
