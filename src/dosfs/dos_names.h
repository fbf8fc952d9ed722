// DOS names on a host file system, as pure functions: the 8.3 name rules, short aliases for host
// names that are no 8.3 name, wildcard matching the way DOS does it, and the date and time
// words of directory entries.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <unordered_set>
#include <string_view>

namespace host {

// True for a character DOS allows in a file name (upper-case letters, digits and
// ! # $ % & ' ( ) - @ ^ _ ` { } ~).
bool dos_name_char(char c);

// True when `name` is a valid DOS name as it stands: 1 to 8 name characters, optionally a dot
// and 1 to 3 extension characters, all of dos_name_char (so upper case).
bool dos_name_valid(std::string_view name);

// A name the program typed, as DOS takes it for a lookup or a new file: upper-cased, the name
// part cut to 8 and the extension to 3 characters. Nothing when it holds a character DOS
// refuses (blanks, wildcards, separators, control characters) or has no name part.
std::optional<std::string> dos_name_normalize(std::string_view typed);

// The short alias of a host name that is no valid upper-cased 8.3 name, in the NAME~1.EXT
// style: upper case, blanks and inner dots dropped, other refused characters as "_", a prefix
// of the name part followed by ~N (the lowest N that gives a name not in `taken`) and up to 3
// characters of the last extension.
std::string dos_alias(std::string_view host_name, const std::unordered_set<std::string>& taken);

// A DOS wildcard pattern (the last component of a find path) as the 11 characters of the
// padded name and extension: `*` fills the rest of its field with `?`, a missing extension is
// blanks. So "*.*" matches everything (names without an extension too) and "*" matches only
// names without one.
std::string dos_pattern(std::string_view pattern);

// True when a DOS name ("." and ".." included) matches a pattern made by dos_pattern.
bool dos_pattern_match(const std::string& pattern11, std::string_view dos_name);

// True when the text holds a wildcard character.
bool dos_has_wildcards(std::string_view text);

// The directory entry's date and time words of a host time, in local time; dates before 1980
// are given as 1 January 1980 00:00:00, after 2107 as 31 December 2107 23:59:58.
struct DosStamp {
    uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
    uint16_t time = 0;  // hour << 11 | minute << 5 | second / 2
};
DosStamp dos_stamp(std::time_t t);
DosStamp dos_stamp_of(int year, int month, int day, int hour, int minute, int second);

}  // namespace host
