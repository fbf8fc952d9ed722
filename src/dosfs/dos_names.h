// DOS names on a host file system, as pure functions: the 8.3 name rules, short aliases for host
// names that are no 8.3 name, wildcard matching the way DOS does it, and the date and time
// words of directory entries.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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
// characters of the last extension. The prefix is as long as leaves the name part 8 characters
// (6 before ~1 to ~9, 5 before ~10 to ~99, ...). One alias; a directory's names are given
// through DosAliases.
std::string dos_alias(std::string_view host_name, const std::unordered_set<std::string>& taken);

// The DOS names of one directory as they are given out in turn: every name given or taken stays
// taken, and each alias is the one dos_alias gives against the names taken so far. An alias
// costs a few lookups however many names share its prefix: the candidates of one prefix,
// extension and number of digits are one family, and each family keeps the lowest number not
// yet known to be taken (names only ever join the taken set, so that number only grows).
class DosAliases {
public:
    void reserve(size_t names);
    bool taken(const std::string& name) const;
    void take(const std::string& name);
    // The alias of the host name, taken.
    std::string give(std::string_view host_name);
    // How many candidate aliases were looked up in the taken names so far.
    size_t tried() const { return tried_; }

    // Up to 16 bytes of a name as two big-endian words, zero-padded: two keys compare as
    // their names do in byte order (a name holds no NUL byte).
    struct Key {
        uint64_t hi = 0, lo = 0;
        bool operator==(const Key& o) const { return hi == o.hi && lo == o.lo; }
        bool operator<(const Key& o) const { return hi < o.hi || (hi == o.hi && lo < o.lo); }
        bool empty() const { return hi == 0 && lo == 0; }
    };
    // The key of a name of 1 to 16 bytes; nothing for a longer or empty one.
    static std::optional<Key> key_of(std::string_view name);
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };

private:
    // An open-addressed set of keys (the empty key marks a free slot).
    class KeySet {
    public:
        void reserve(size_t n);
        bool contains(const Key& k) const;
        bool insert(const Key& k);  // false when it was there

    private:
        size_t find_slot(const Key& k) const;
        std::vector<Key> slots_;
        size_t size_ = 0;
    };
    bool insert(std::string_view name);

    size_t tried_ = 0;
    KeySet taken_;
    std::unordered_set<std::string> taken_long_;                 // taken names of more than 16 bytes
    std::unordered_map<Key, unsigned long long, KeyHash> next_;  // family -> lowest number maybe free
    // The first 6 characters of a name part and its extension -> the fewest digits whose family
    // may have a free number (those of fewer digits are full).
    std::unordered_map<Key, size_t, KeyHash> first_width_;
};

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
