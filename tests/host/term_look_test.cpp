// How cells look on a terminal: PC colours to terminal colours, code page 437 to glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "host/cp437.h"
#include "host/term_look.h"

namespace {

using host::term::Caps;
using host::term::Glyph;
using host::term::Look;

const Caps colour16{256, 65536, true};
const Caps colour8{8, 64, true};
const Caps colour8_no_blink{8, 64, false};
const Caps mono{0, 0, true};

TEST(TermColours, PcColourNumbersBecomeAnsiNumbers) {
    // PC: black blue green cyan red magenta brown light-grey, then the bright eight.
    // ANSI: black red green yellow blue magenta cyan white.
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(host::term::ansi_colour(pc), expected[pc]) << "PC colour " << pc;
}

TEST(TermColours, EveryAttributeGetsAPairWithItsOwnColours) {
    for (const Caps* caps : {&colour16, &colour8}) {
        for (int attr = 0; attr < 128; ++attr) {
            const Look l = host::term::look_for(static_cast<uint8_t>(attr), *caps, true);
            if ((attr & 0x77) == 0) continue;  // black on black: below
            ASSERT_GT(l.pair, 0) << "attr " << attr;
            ASSERT_LT(l.pair, host::term::pair_count(*caps)) << "attr " << attr;
            const host::term::PairColours c = host::term::pair_colours(l.pair, *caps);
            const int fg = attr & 15, bg = (attr >> 4) & 7;
            EXPECT_EQ(c.bg, host::term::ansi_colour(bg)) << "attr " << attr;
            if (caps->colours >= 16) {
                EXPECT_EQ(c.fg, host::term::ansi_colour(fg)) << "attr " << attr;
                EXPECT_FALSE(l.bold) << "attr " << attr;
            } else {
                // Eight colours: the bright foregrounds are bold.
                EXPECT_EQ(c.fg, host::term::ansi_colour(fg & 7)) << "attr " << attr;
                EXPECT_EQ(l.bold, fg >= 8) << "attr " << attr;
            }
            EXPECT_FALSE(l.blank) << "attr " << attr;
        }
    }
}

TEST(TermColours, BlackOnBlackIsABlankOnBlackNotTheTerminalDefault) {
    for (const Caps* caps : {&colour16, &colour8}) {
        const Look l = host::term::look_for(0x00, *caps, true);
        EXPECT_TRUE(l.blank);
        EXPECT_NE(l.pair, 0);
        EXPECT_EQ(host::term::pair_colours(l.pair, *caps).bg, 0);
    }
}

TEST(TermColours, DarkGreyOnBlackStaysVisible) {
    // Sixteen colours: a pair like any other.
    const Look l16 = host::term::look_for(0x08, colour16, true);
    EXPECT_FALSE(l16.blank);
    EXPECT_EQ(host::term::pair_colours(l16.pair, colour16).fg, 8);
    // Eight colours with a spare pair: bold black on black.
    const Caps roomy{8, 256, true};
    const Look l8 = host::term::look_for(0x08, roomy, true);
    EXPECT_TRUE(l8.bold);
    EXPECT_FALSE(l8.blank);
    EXPECT_EQ(host::term::pair_colours(l8.pair, roomy).fg, 0);
    EXPECT_EQ(host::term::pair_colours(l8.pair, roomy).bg, 0);
    EXPECT_LT(l8.pair, host::term::pair_count(roomy));
    // Eight colours and exactly 64 pairs: dim light grey.
    const Look tight = host::term::look_for(0x08, colour8, true);
    EXPECT_TRUE(tight.dim);
    EXPECT_FALSE(tight.blank);
    EXPECT_EQ(host::term::pair_colours(tight.pair, colour8).bg, 0);
}

TEST(TermColours, TooFewPairsFallsBackToMonochrome) {
    EXPECT_TRUE(host::term::uses_colour(colour8));
    EXPECT_FALSE(host::term::uses_colour(Caps{8, 32, true}));
    EXPECT_FALSE(host::term::uses_colour(mono));
    EXPECT_EQ(host::term::look_for(0x1E, Caps{8, 32, true}, true).pair, 0);
}

TEST(TermColours, MonochromeFollowsTheMonochromeAdapter) {
    struct Case {
        uint8_t attr;
        Look look;
    };
    const Case cases[] = {
        {0x07, Look{}},
        {0x0F, Look{.bold = true}},
        {0x70, Look{.reverse = true}},
        {0x01, Look{.underline = true}},
        {0x00, Look{.blank = true}},
        {0x87, Look{.blink = true}},
    };
    for (const Case& c : cases) EXPECT_EQ(host::term::look_for(c.attr, mono, true), c.look) << "attr " << int(c.attr);
}

TEST(TermColours, BlinkIsTheTerminalsOwnOrASoftwareBlink) {
    // With a blink attribute: always shown, blinking.
    for (bool phase : {true, false}) {
        const Look l = host::term::look_for(0x8C, colour8, phase);
        EXPECT_TRUE(l.blink);
        EXPECT_FALSE(l.blank);
    }
    // Without one: the text is there in the on phase and gone in the off phase.
    const Look on = host::term::look_for(0x8C, colour8_no_blink, true);
    const Look off = host::term::look_for(0x8C, colour8_no_blink, false);
    EXPECT_FALSE(on.blink);
    EXPECT_FALSE(on.blank);
    EXPECT_TRUE(off.blank);
    EXPECT_EQ(on.pair, off.pair);  // the background stays
    // A cell without the blink bit is not touched by the phase.
    EXPECT_FALSE(host::term::look_for(0x0C, colour8_no_blink, false).blank);
}

// Relative luminance and contrast ratio as the web's accessibility guidelines count them.
double luminance(host::term::Rgb c) {
    auto lin = [](uint8_t v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double contrast(host::term::Rgb a, host::term::Rgb b) {
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST(PcColours, TheValuesOfThePcsAdapters) {
    const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                   0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int pc = 0; pc < 16; ++pc) {
        const host::term::Rgb c = host::term::pc_rgb(pc);
        EXPECT_EQ(static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b), expected[pc]) << "PC colour " << pc;
    }
}

TEST(PcColours, TheNearestEntriesOfThe256ColourPalette) {
    // Cube levels 0, 95, 135, 175, 215, 255; grey ramp 8, 18, ..., 238.
    EXPECT_EQ(host::term::xterm256_rgb(16), (host::term::Rgb{0, 0, 0}));
    EXPECT_EQ(host::term::xterm256_rgb(130), (host::term::Rgb{0xAF, 0x5F, 0x00}));
    EXPECT_EQ(host::term::xterm256_rgb(231), (host::term::Rgb{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(host::term::xterm256_rgb(232), (host::term::Rgb{8, 8, 8}));
    EXPECT_EQ(host::term::xterm256_rgb(255), (host::term::Rgb{238, 238, 238}));
    // Exact where the palette has the colour, else the nearest; never the terminal's own 0-15.
    const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(host::term::xterm256_nearest(pc), expected[pc]) << "PC colour " << pc;
}

TEST(PcColours, The256ColourChoiceKeepsTheContrastOfEveryPair) {
    using host::term::pc_rgb;
    using host::term::xterm256_nearest;
    using host::term::xterm256_rgb;
    for (int fg = 0; fg < 16; ++fg) {
        for (int bg = 0; bg < 8; ++bg) {
            if (fg == bg) continue;
            const double pc = contrast(pc_rgb(fg), pc_rgb(bg));
            const double near = contrast(xterm256_rgb(xterm256_nearest(fg)), xterm256_rgb(xterm256_nearest(bg)));
            EXPECT_GE(near, 0.85 * pc) << "PC colour " << fg << " on " << bg;
        }
    }
    // White on brown, the pull-down menus' bar, stays readable text (the terminal's dark yellow
    // gave 1.7:1).
    EXPECT_GE(contrast(xterm256_rgb(xterm256_nearest(15)), xterm256_rgb(xterm256_nearest(6))), 4.5);
}

TEST(Cp437, RoundTripOfTypicalCharacters) {
    struct Case {
        uint8_t code;
        char32_t unicode;
    };
    const Case cases[] = {
        {130, U'\u00E9'}, {128, U'\u00C7'}, {196, U'\u2500'}, {179, U'\u2502'}, {201, U'\u2554'}, {188, U'\u255D'},
        {219, U'\u2588'}, {1, U'\u263A'},   {3, U'\u2665'},   {24, U'\u2191'},  {25, U'\u2193'},  {26, U'\u2192'},
        {27, U'\u2190'},  {31, U'\u25BC'},  {127, U'\u2302'}, {225, U'\u00DF'}, {'A', U'A'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::cp437::to_unicode(c.code), c.unicode) << "code " << int(c.code);
        EXPECT_EQ(host::cp437::from_unicode(c.unicode), c.code) << "code " << int(c.code);
    }
    EXPECT_EQ(host::cp437::from_unicode(U'\u20AC'), -1);  // the euro sign is not in the code page
    EXPECT_EQ(host::cp437::to_utf8(static_cast<uint8_t>(130)), "\xc3\xa9");
}

TEST(Cp437, GlyphsShownOnTheTerminal) {
    EXPECT_EQ(host::term::glyph_for(0, true), (Glyph{U' ', false}));
    EXPECT_EQ(host::term::glyph_for(201, true), (Glyph{U'\u2554', false}));
    EXPECT_EQ(host::term::glyph_for(1, true), (Glyph{U'\u263A', false}));
    // Without UTF-8: line drawing from the terminal's set, letters without accents, ASCII as is.
    EXPECT_EQ(host::term::glyph_for(0, false), (Glyph{U' ', false}));
    EXPECT_EQ(host::term::glyph_for(201, false), (Glyph{U'l', true}));
    EXPECT_EQ(host::term::glyph_for(205, false), (Glyph{U'q', true}));
    EXPECT_EQ(host::term::glyph_for(179, false), (Glyph{U'x', true}));
    EXPECT_EQ(host::term::glyph_for(130, false), (Glyph{U'e', false}));
    EXPECT_EQ(host::term::glyph_for(153, false), (Glyph{U'O', false}));
    EXPECT_EQ(host::term::glyph_for('Q', false), (Glyph{U'Q', false}));
    for (int c = 0; c < 256; ++c) {
        const Glyph g = host::term::glyph_for(static_cast<uint8_t>(c), false);
        EXPECT_TRUE(g.ch >= 32 && g.ch < 127) << "code " << c;
    }
}

}  // namespace
