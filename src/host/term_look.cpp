/*
 * Turns PC attributes and characters into terminal terms by pure calculation, without output.
 * look_for picks a pair number and text attributes, pair_colours turns that number back into ANSI
 * colours, and both rest on fg_count, so they have to be given the same Caps. The RGB functions
 * serve terminals that are sent the PC's own shades. glyph_for draws on a table built at its first
 * use.
 */
#include "host/term_look.h"

#include <array>

#include "host/cp437.h"

namespace host::term {

int ansi_colour(int pc) {
    pc &= 15;
    // The mask 0x0A keeps bits 1 and 3 in place. PC 1 (blue) becomes 4, and PC 11 (8 + 2 + 1)
    // becomes 8 + 2 + 4 = 14.
    return (pc & 0x0A) | ((pc & 1) << 2) | ((pc & 4) >> 2);
}

int fg_count(const Caps& caps) { return caps.colours >= 16 ? 16 : 8; }

// Eight colours need 64 pairs and sixteen need 128, so a terminal with 16 colours but 64 pairs is
// treated as monochrome.
bool uses_colour(const Caps& caps) { return caps.colours >= 8 && caps.pairs >= fg_count(caps) * 8; }

int pair_count(const Caps& caps) {
    if (!uses_colour(caps)) return 0;
    const int n = fg_count(caps) * 8;
    return caps.pairs > n ? n + 1 : n;  // the extra one is black on black, where there is room
}

PairColours pair_colours(int pair, const Caps& caps) {
    const int n = fg_count(caps);
    // With eight colours, pair 12 is PC 4 on PC 1, ANSI 1 on 4. The extra pair 64 divides to 8,
    // which the mask turns into 0: black on black.
    return {ansi_colour(pair % n), ansi_colour((pair / n) & 7)};
}

Rgb pc_rgb(int pc) {
    pc &= 15;
    if (pc == 6) return {0xAA, 0x55, 0x00};
    const uint8_t low = (pc & 8) ? 0x55 : 0x00, high = (pc & 8) ? 0xFF : 0xAA;
    return {(pc & 4) ? high : low, (pc & 2) ? high : low, (pc & 1) ? high : low};
}

Rgb xterm256_rgb(int index) {
    static constexpr uint8_t levels[6] = {0, 95, 135, 175, 215, 255};
    if (index >= 232 && index <= 255) {
        // The ramp runs from 8 at entry 232 to 238 at entry 255.
        const auto v = static_cast<uint8_t>(8 + 10 * (index - 232));
        return {v, v, v};
    }
    if (index < 16 || index > 255) return {};
    // Entry 110 gives i = 94, cube steps 2, 3 and 4, hence 135, 175, 215.
    const int i = index - 16;
    return {levels[i / 36], levels[i / 6 % 6], levels[i % 6]};
}

int xterm256_nearest(int pc) {
    const Rgb want = pc_rgb(pc);
    int best = 16;
    long best_distance = -1;
    for (int i = 16; i < 256; ++i) {
        const Rgb c = xterm256_rgb(i);
        const long dr = c.r - want.r, dg = c.g - want.g, db = c.b - want.b;
        const long d = dr * dr + dg * dg + db * db;
        // Light grey (170 in each part) lands on entry 248 (168, distance 12) ahead of the cube's
        // entry 145 (175, distance 75).
        if (best_distance < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

Look look_for(uint8_t attr, const Caps& caps, bool blink_on) {
    Look l;
    int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 7;
    if (uses_colour(caps)) {
        // Eight colours show a bright foreground as bold: attribute 0x1E becomes bold with fg 6,
        // pair 1 * 8 + 6 = 14.
        if (fg >= 8 && caps.colours < 16) {
            l.bold = true;
            fg &= 7;
        }
        l.pair = bg * fg_count(caps) + fg;
        if (l.pair == 0) {
            // Black on black. Shown as bold (dark grey) it needs a pair of its own; without one
            // it is light grey made dim. Plain black on black is a blank on black.
            const int extra = fg_count(caps) * 8;
            if (!l.bold) {
                l.pair = 7;
                l.blank = true;
            } else if (pair_count(caps) > extra) {
                // For attribute 0x08 on eight colours this is pair 64, which needs at least 65
                // pairs. With exactly 64 the dim form below is used.
                l.pair = extra;
            } else {
                l.pair = 7;
                l.bold = false;
                l.dim = true;
            }
        }
    } else {
        // Monochrome, as on the PC's monochrome adapter: black on light grey is reverse video,
        // blue on black underlined, black on black invisible, bright bold.
        const int f = fg & 7;
        // Other combinations are shown as normal text: 0x1F, for example, comes out as bold alone.
        if (bg == 7 && f == 0)
            l.reverse = true;
        else if (bg == 0 && f == 0)
            l.blank = true;
        else if (bg == 0 && f == 1)
            l.underline = true;
        if (fg & 8) l.bold = true;
    }
    // Bit 7 is the blink bit. In the off phase the pair stays as it is, so the cell's background
    // remains visible.
    if (attr & 0x80) {
        if (caps.blink)
            l.blink = true;
        else if (!blink_on)
            l.blank = true;
    }
    return l;
}

namespace {

struct Fallback {
    std::array<char, 256> ch{};
    std::array<bool, 256> acs{};
};

const Fallback& fallback() {
    static const Fallback f = [] {
        Fallback t;
        // Plain ASCII stand-ins for 0-31 and 128-255.
        const char* low = " oo**** #o#mfdd*><|!PS_|^v><L-^v";
        const char* high =
            "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>"  // 128-175
            "::#|++++++|+++++++++-++++++++-+++++++++++++#####"  // 176-223
            "aBGpSsutFOOd8fen=+><()/~o..vn2# ";                 // 224-255
        for (int i = 0; i < 32; ++i) t.ch[i] = low[i];
        for (int i = 32; i < 127; ++i) t.ch[i] = static_cast<char>(i);
        t.ch[127] = '^';
        for (int i = 128; i < 256; ++i) t.ch[i] = high[i - 128];
        // The terminal's line-drawing set where it has the glyph (double lines become single).
        struct Acs {
            uint8_t code;
            char letter;
        };
        static const Acs acs[] = {
            {4, '`'},   {7, '~'},   {24, '-'},  {25, '.'},  {26, '+'},  {27, ','},  {156, '}'}, {176, 'h'}, {177, 'a'},
            {178, 'a'}, {179, 'x'}, {180, 'u'}, {181, 'u'}, {182, 'u'}, {183, 'k'}, {184, 'k'}, {185, 'u'}, {186, 'x'},
            {187, 'k'}, {188, 'j'}, {189, 'j'}, {190, 'j'}, {191, 'k'}, {192, 'm'}, {193, 'v'}, {194, 'w'}, {195, 't'},
            {196, 'q'}, {197, 'n'}, {198, 't'}, {199, 't'}, {200, 'm'}, {201, 'l'}, {202, 'v'}, {203, 'w'}, {204, 't'},
            {205, 'q'}, {206, 'n'}, {207, 'v'}, {208, 'v'}, {209, 'w'}, {210, 'w'}, {211, 'm'}, {212, 'm'}, {213, 'l'},
            {214, 'l'}, {215, 'n'}, {216, 'n'}, {217, 'j'}, {218, 'l'}, {219, '0'}, {220, '0'}, {221, '0'}, {222, '0'},
            {223, '0'}, {227, '{'}, {241, 'g'}, {242, 'z'}, {243, 'y'}, {248, 'f'}, {249, '~'}, {254, '0'},
        };
        for (const Acs& a : acs) {
            t.ch[a.code] = a.letter;
            t.acs[a.code] = true;
        }
        return t;
    }();
    return f;
}

}  // namespace

Glyph glyph_for(uint8_t ch, bool utf8) {
    if (ch == 0) return {U' ', false};
    if (utf8) return {cp437::to_unicode(ch), false};
    const Fallback& f = fallback();
    // The cast through unsigned char keeps a negative char from being sign-extended into a huge
    // code point.
    return {static_cast<char32_t>(static_cast<unsigned char>(f.ch[ch])), f.acs[ch]};
}

}  // namespace host::term
