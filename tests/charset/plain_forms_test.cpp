// The plain forms of the characters the PC character set lacks.
#include <gtest/gtest.h>

#include <string>

#include "charset/plain_forms.h"

TEST(PlainForms, DashesQuotesLettersAndSigns) {
    struct Case {
        char32_t u;
        const char* plain;
    };
    const Case cases[] = {
        {U'\u2013', "-"},
        {U'\u2014', "-"},
        {U'\u2212', "-"},
        {U'\u2019', "'"},
        {U'\u2018', "'"},
        {U'\u201C', "\""},
        {U'\u201E', "\""},
        {U'\u2026', "..."},
        {U'\u00D8', "O"},
        {U'\u00F8', "o"},
        {U'\u0160', "S"},
        {U'\u0142', "l"},
        {U'\u0152', "OE"},
        {U'\u20AC', "EUR"},
        {U'\u00A9', "(C)"},
        {U'\u00D7', "x"},
        {U'\u00C0', "A"},
        {U'\u00FD', "y"},
        {U'\u202F', " "},
        // No plain form: a letter of another script, an emoji, the signs Latin-1 has no letter for.
        {U'\u05D0', ""},
        {U'\U0001F600', ""},
        {U'\u00F7', ""},
        {U'\u0627', ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(charset::plain_form(c.u)), c.plain) << "U+" << std::hex << static_cast<unsigned>(c.u);
}
