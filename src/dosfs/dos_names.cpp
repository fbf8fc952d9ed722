/*
 * Converts and checks names between host and DOS form, matches wildcards and packs dates.
 * Checking, normalizing and matching split a name at its first dot, while alias making splits at
 * the last one, so inner dots of a host name can be dropped. DosAliases carries state from one
 * name to the next: names already in use must be taken before aliases are given. Patterns and
 * names are compared as 11 padded characters, so a pattern has to pass through dos_pattern before
 * dos_pattern_match.
 */
#include "dosfs/dos_names.h"

#include <cstring>

namespace host {

namespace {

// Changes ASCII letters only, whatever the locale; bytes of UTF-8 characters pass unaltered.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// One host name character as it goes into an alias: upper case, refused characters as "_",
// a multi-byte UTF-8 character as one "_" (its continuation bytes give nothing).
void alias_put(std::string& out, char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 && u < 0xC0) return;
    const char up = upper(c);
    out += dos_name_char(up) ? up : '_';
}

std::string alias_clean(std::string_view part) {
    std::string out;
    for (char c : part) {
        if (c == ' ' || c == '.') continue;
        alias_put(out, c);
    }
    return out;
}

// One field of a pattern: `width` characters, `*` fills the rest with `?`.
void pattern_field(std::string& out, std::string_view field, size_t width) {
    size_t n = 0;
    for (char c : field) {
        if (n == width) break;
        // The rest of the field after a star is ignored: "A*B" at width 8 gives A and seven
        // question marks.
        if (c == '*') {
            while (n < width) out += '?', ++n;
            break;
        }
        out += upper(c);
        ++n;
    }
    while (n < width) out += ' ', ++n;
}

}  // namespace

bool dos_name_char(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the terminating null, so a zero character has to be ruled out first.
    return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool dos_name_valid(std::string_view name) {
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    if (base.empty() || base.size() > 8) return false;
    for (char c : base) {
        if (!dos_name_char(c)) return false;
    }
    if (dot == std::string_view::npos) return true;
    // A second dot lands in the extension and is refused there, as a dot is no name character.
    const std::string_view ext = name.substr(dot + 1);
    if (ext.empty() || ext.size() > 3) return false;
    for (char c : ext) {
        if (!dos_name_char(c)) return false;
    }
    return true;
}

std::optional<std::string> dos_name_normalize(std::string_view typed) {
    const size_t dot = typed.find('.');
    std::string base, ext;
    for (char c : typed.substr(0, dot)) {
        if (!dos_name_char(upper(c))) return std::nullopt;
        // Characters past the eighth are dropped but still checked, so "longfilename.text" gives
        // LONGFILE.TEX and a blank anywhere refuses the name.
        if (base.size() < 8) base += upper(c);
    }
    if (base.empty()) return std::nullopt;
    if (dot != std::string_view::npos) {
        for (char c : typed.substr(dot + 1)) {
            if (!dos_name_char(upper(c))) return std::nullopt;
            if (ext.size() < 3) ext += upper(c);
        }
    }
    // A trailing dot leaves no extension: "foo." becomes FOO.
    return ext.empty() ? base : base + "." + ext;
}

std::string dos_alias(std::string_view host_name, const std::unordered_set<std::string>& taken) {
    DosAliases a;
    a.reserve(taken.size() + 1);
    for (const std::string& t : taken) a.take(t);
    return a.give(host_name);
}

std::string DosAliases::give(std::string_view host_name) {
    const size_t dot = host_name.rfind('.');
    // A leading dot starts no extension, so ".profile" is treated as a name part and gives
    // PROFIL~1.
    const bool has_ext = dot != std::string_view::npos && dot > 0;
    std::string base = alias_clean(has_ext ? host_name.substr(0, dot) : host_name);
    std::string ext = has_ext ? alias_clean(host_name.substr(dot + 1)) : std::string();
    // A name of only dots or blanks cleans to nothing; the underscore makes it _~1.
    if (base.empty()) base += '_';
    if (ext.size() > 3) ext.resize(3);
    // Prefix and extension hold no control character, so the keys below are unambiguous. Every
    // family of a name is fixed by its first 6 characters and its extension: the widths whose
    // families are full are passed over at once.
    std::string stem = base.substr(0, 6);
    stem += '\x1f';
    stem += ext;
    // This is a reference into the map, so the loop's increment is remembered and later calls
    // start at the width reached here.
    size_t& digits = first_width_.try_emplace(std::move(stem), 1).first->second;
    for (;; ++digits) {
        // The numbers of `digits` digits.
        unsigned long long low = 1;
        // Two digits give the range 10 to 99, three give 100 to 999.
        for (size_t i = 1; i < digits; ++i) low *= 10;
        const unsigned long long high = low * 10 - 1;
        const size_t tail = digits + 1;  // "~" and the number
        // From seven digits on the tail takes all 8 characters or more; the test keeps the
        // unsigned subtraction from wrapping.
        const std::string prefix = base.substr(0, tail < 8 ? 8 - tail : 0);
        std::string family = prefix;
        family += '\x1f';
        family += ext;
        family += '\x1f';
        family += std::to_string(digits);
        // Stems that differ only in their sixth character share the two-digit family, so its
        // counter may already have moved on.
        unsigned long long& next = next_.try_emplace(std::move(family), low).first->second;
        for (; next <= high; ++next) {
            std::string name = prefix;
            name += '~';
            name += std::to_string(next);
            if (!ext.empty()) {
                name += '.';
                name += ext;
            }
            ++tried_;
            // The insert both tests the name and claims it. A name that was already taken just
            // moves the counter on.
            if (taken_.insert(name).second) {
                ++next;
                return name;
            }
        }
    }
}

std::string dos_pattern(std::string_view pattern) {
    const size_t dot = pattern.find('.');
    std::string out;
    pattern_field(out, pattern.substr(0, dot), 8);
    pattern_field(out, dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1), 3);
    return out;
}

bool dos_pattern_match(const std::string& pattern11, std::string_view dos_name) {
    std::string padded;
    // Splitting at the dot would leave these two with an empty name part, so they are padded
    // whole.
    if (dos_name == "." || dos_name == "..") {
        padded = std::string(dos_name);
    } else {
        const size_t dot = dos_name.find('.');
        padded = std::string(dos_name.substr(0, dot));
        padded.resize(8, ' ');
        if (dot != std::string_view::npos) padded += dos_name.substr(dot + 1);
    }
    padded.resize(11, ' ');
    if (pattern11.size() != 11) return false;
    for (size_t i = 0; i < 11; ++i) {
        // A question mark also matches the padding blank, which is how "*.*" finds names without
        // an extension.
        if (pattern11[i] != '?' && pattern11[i] != upper(padded[i])) return false;
    }
    return true;
}

bool dos_has_wildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

DosStamp dos_stamp_of(int year, int month, int day, int hour, int minute, int second) {
    // The year field is 7 bits counted from 1980, so 2107 is its last value. Both limits are
    // themselves in range, so the call recurses only once.
    if (year < 1980) return dos_stamp_of(1980, 1, 1, 0, 0, 0);
    if (year > 2107) return dos_stamp_of(2107, 12, 31, 23, 59, 58);
    DosStamp s;
    // 15 March 1996 gives 16 << 9 | 3 << 5 | 15, which is 0x206F.
    s.date = static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
    // Seconds are kept in steps of two: 59 is stored as 29 and reads back as 58.
    s.time = static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
    return s;
}

DosStamp dos_stamp(std::time_t t) {
    std::tm tm{};
    // A time that can't be broken down into calendar fields gets the earliest DOS date.
    if (!localtime_r(&t, &tm)) return dos_stamp_of(1980, 1, 1, 0, 0, 0);
    // A leap second (60) is given as 59.
    return dos_stamp_of(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec > 59 ? 59 : tm.tm_sec);
}

}  // namespace host
