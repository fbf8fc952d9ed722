/*
 * Turns one code point into a short ASCII text. A switch answers punctuation, signs and the
 * two-letter forms first, then two tables indexed by code point answer the accented Latin letters;
 * whatever is left gives an empty text.
 */
#include "charset/plain_forms.h"

namespace charset {

namespace {

// The plain letters of À to ÿ and of Ā to ſ, for the letters the PC set lacks ('?': none).
constexpr std::string_view latin1_plain = "AAAAAAACEEEEIIIIDNOOOOO?OUUUUYTsaaaaaaaceeeeiiiidnooooo?ouuuuyty";
constexpr std::string_view latin_a_plain =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUu"
    "UuWwYyYZzZzZzs";
// One entry for each code point of U+00C0 to U+00FF and U+0100 to U+017F, so the range checks in
// plain_form keep each index inside its table.
static_assert(latin1_plain.size() == 64 && latin_a_plain.size() == 128);

}  // namespace

std::string_view plain_form(char32_t u) {
    switch (u) {
        case 0x2010:
        case 0x2011:
        case 0x2012:
        case 0x2013:
        case 0x2014:
        case 0x2015:
        case 0x2212: return "-";
        case 0x2018:
        case 0x2019:
        case 0x201A:
        case 0x201B:
        case 0x2032:
        case 0x00B4: return "'";
        case 0x201C:
        case 0x201D:
        case 0x201E:
        case 0x201F:
        case 0x2033: return "\"";
        case 0x2026: return "...";
        case 0x2022: return "*";
        case 0x00A9: return "(C)";
        case 0x00AE: return "(R)";
        case 0x2122: return "TM";
        case 0x00D7: return "x";
        case 0x2039: return "<";
        case 0x203A: return ">";
        case 0x20AC: return "EUR";
        case 0x2002:
        case 0x2003:
        case 0x2009:
        case 0x200A:
        case 0x202F: return " ";
        case 0x0152: return "OE";
        case 0x0153: return "oe";
        case 0x0132: return "IJ";
        case 0x0133: return "ij";
        default: break;
    }
    // U+00D8 is index 24 and gives "O"; U+00F7 is index 55, a '?', and falls through to the empty
    // text.
    if (u >= 0xC0 && u <= 0xFF && latin1_plain[u - 0xC0] != '?') return latin1_plain.substr(u - 0xC0, 1);
    // U+0132, U+0133, U+0152 and U+0153 never get here: the switch has already given their two
    // letters.
    if (u >= 0x100 && u <= 0x17F) return latin_a_plain.substr(u - 0x100, 1);
    return "";
}

}  // namespace charset
