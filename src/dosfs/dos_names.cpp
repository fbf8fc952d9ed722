/*
 * Turns host names into DOS 8.3 names, matches padded wildcard patterns and packs dates for
 * directory entries. To give an alias, the code cleans the host name, looks up the fewest digits
 * and the lowest number not yet ruled out, then probes candidates until one enters the taken set.
 * That set and both lookup maps only grow, which is what lets a search resume where the last one
 * stopped. Names that aliases must avoid therefore have to be taken before aliases are given.
 * Patterns are expanded to 11 characters first, so matching is a comparison position by position.
 */
#include "dosfs/dos_names.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace host {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A part of a host name as it goes into an alias, at most `limit` characters of it: upper case,
// blanks and dots dropped, refused characters as "_", a multi-byte UTF-8 character as one "_"
// (its continuation bytes give nothing). Returns how many characters it wrote.
size_t alias_clean(std::string_view part, char* out, size_t limit) {
    size_t n = 0;
    for (char c : part) {
        if (n == limit) break;
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ' || c == '.' || (u >= 0x80 && u < 0xC0)) continue;
        const char up = upper(c);
        out[n++] = dos_name_char(up) ? up : '_';
    }
    return n;
}

// One field of a pattern: `width` characters, `*` fills the rest with `?`.
void pattern_field(std::string& out, std::string_view field, size_t width) {
    size_t n = 0;
    for (char c : field) {
        if (n == width) break;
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
    // strchr also finds the terminating NUL, so zero is ruled out first.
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
    // The split is at the first dot, so a second one lands here and is refused: "A.B.C" is not
    // valid.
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
        // The check comes before the cut, so a refused character past the eighth still rejects the
        // name. "longfilename.text" gives "LONGFILE.TEX", and "name." gives "NAME".
        if (!dos_name_char(upper(c))) return std::nullopt;
        if (base.size() < 8) base += upper(c);
    }
    if (base.empty()) return std::nullopt;
    if (dot != std::string_view::npos) {
        for (char c : typed.substr(dot + 1)) {
            if (!dos_name_char(upper(c))) return std::nullopt;
            if (ext.size() < 3) ext += upper(c);
        }
    }
    return ext.empty() ? base : base + "." + ext;
}

std::string dos_alias(std::string_view host_name, const std::unordered_set<std::string>& taken) {
    DosAliases a;
    // Room for the alias too, so the table does not grow again when it is added.
    a.reserve(taken.size() + 1);
    for (const std::string& t : taken) a.take(t);
    return a.give(host_name);
}

std::optional<DosAliases::Key> DosAliases::key_of(std::string_view name) {
    if (name.empty() || name.size() > 16) return std::nullopt;
    Key k;
    for (size_t i = 0; i < name.size(); ++i) {
        // The first byte goes to the top of its word: "AB" gives hi 0x4142000000000000 and lo 0.
        const uint64_t byte = static_cast<unsigned char>(name[i]);
        (i < 8 ? k.hi : k.lo) |= byte << (56 - 8 * (i % 8));
    }
    return k;
}

size_t DosAliases::KeyHash::operator()(const Key& k) const {
    // Short names leave the low bits of both words zero, and find_slot uses just the low bits of
    // the hash. Without the mixing they would crowd into the same slot.
    uint64_t h = k.hi ^ (k.lo * 0x9E3779B97F4A7C15ull);  // then splitmix64's finish
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    return static_cast<size_t>(h);
}

void DosAliases::KeySet::reserve(size_t n) {
    // The table is kept at most half full and its size a power of two, as the mask in find_slot
    // needs: 100 names get 256 slots.
    if (n * 2 <= slots_.size()) return;
    size_t cap = 16;
    while (cap < n * 2) cap *= 2;
    std::vector<Key> old = std::move(slots_);
    slots_.assign(cap, Key{});
    // Slots depend on the table size, so each key is placed anew.
    for (const Key& k : old)
        if (!k.empty()) slots_[find_slot(k)] = k;
}

// Gives the slot holding the key, or the free one where it belongs. The table must not be empty
// and needs a free slot, or the probe would not end. Keys are never removed, so no gap can cut a
// probe short.
size_t DosAliases::KeySet::find_slot(const Key& k) const {
    const size_t mask = slots_.size() - 1;
    size_t i = KeyHash{}(k)&mask;
    while (!slots_[i].empty() && !(slots_[i] == k)) i = (i + 1) & mask;
    return i;
}

bool DosAliases::KeySet::contains(const Key& k) const { return !slots_.empty() && !slots_[find_slot(k)].empty(); }

bool DosAliases::KeySet::insert(const Key& k) {
    // Growing comes before the slot is looked up, because it replaces the array the reference
    // points into.
    if ((size_ + 1) * 2 > slots_.size()) reserve(size_ + 1 < 8 ? 8 : (size_ + 1) * 2);
    Key& slot = slots_[find_slot(k)];
    if (!slot.empty()) return false;
    slot = k;
    ++size_;
    return true;
}

void DosAliases::reserve(size_t names) { taken_.reserve(names); }

bool DosAliases::insert(std::string_view name) {
    // Lookups in taken() must choose between the two sets by the same rule.
    if (const auto k = key_of(name)) return taken_.insert(*k);
    return taken_long_.emplace(name).second;
}

bool DosAliases::taken(const std::string& name) const {
    if (const auto k = key_of(name)) return taken_.contains(*k);
    return taken_long_.count(name) != 0;
}

void DosAliases::take(const std::string& name) { insert(name); }

std::string DosAliases::give(std::string_view host_name) {
    const size_t dot = host_name.rfind('.');
    // A leading dot starts no extension: ".profile" becomes "PROFIL~1".
    const bool has_ext = dot != std::string_view::npos && dot > 0;
    // Only the first 6 characters of the name part ever go into an alias, and 3 of the extension.
    char base[6], ext[3];
    size_t base_n = alias_clean(has_ext ? host_name.substr(0, dot) : host_name, base, sizeof base);
    const size_t ext_n = has_ext ? alias_clean(host_name.substr(dot + 1), ext, sizeof ext) : 0;
    // A name of nothing but blanks and dots still needs a prefix, and gives "_~1".
    if (base_n == 0) base[base_n++] = '_';
    // Prefix and extension hold no control character, so the keys below are unambiguous. Every
    // family of a name is fixed by its first 6 characters and its extension: the widths whose
    // families are full are passed over at once.
    char key[16];
    std::memcpy(key, base, base_n);
    key[base_n] = '\x1f';
    std::memcpy(key + base_n + 1, ext, ext_n);
    // A reference into the map, so each ++digits below is remembered for later names. The key has
    // 2 to 10 bytes and the family key at most 12, so key_of always yields one.
    size_t& digits = first_width_.try_emplace(*key_of({key, base_n + 1 + ext_n}), 1).first->second;
    for (;; ++digits) {
        // The numbers of `digits` digits.
        unsigned long long low = 1;
        for (size_t i = 1; i < digits; ++i) low *= 10;
        const unsigned long long high = low * 10 - 1;
        const size_t tail = digits + 1;  // "~" and the number
        // With 2 digits the tail is 3 and at most 5 prefix characters stay; from 7 digits on none
        // do.
        const size_t prefix_n = std::min(base_n, tail < 8 ? 8 - tail : 0);
        // The family: prefix, extension and the number of digits.
        std::memcpy(key, base, prefix_n);
        key[prefix_n] = '\x1f';
        std::memcpy(key + prefix_n + 1, ext, ext_n);
        key[prefix_n + 1 + ext_n] = '\x1f';
        key[prefix_n + 2 + ext_n] = static_cast<char>(digits);
        // Names with different first 6 characters can meet here: "ABCDEF" and "ABCDEX" share the
        // prefix "ABCDE" at two digits, and so one counter.
        unsigned long long& next = next_.try_emplace(*key_of({key, prefix_n + 3 + ext_n}), low).first->second;
        char name[40];
        std::memcpy(name, base, prefix_n);
        name[prefix_n] = '~';
        char* const number = name + prefix_n + 1;
        for (; next <= high; ++next) {
            char* end = std::to_chars(number, name + sizeof name, next).ptr;
            if (ext_n != 0) {
                *end++ = '.';
                std::memcpy(end, ext, ext_n);
                end += ext_n;
            }
            ++tried_;
            const std::string_view candidate(name, static_cast<size_t>(end - name));
            // Tests and takes the candidate in one step.
            if (insert(candidate)) {
                // The return skips the loop's own increment, so the number just used is passed
                // here.
                ++next;
                return std::string(candidate);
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
    // Splitting these at the dot would leave an empty name part.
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
        // A "?" also matches padding, so "A?.TXT" matches "A.TXT".
        if (pattern11[i] != '?' && pattern11[i] != upper(padded[i])) return false;
    }
    return true;
}

bool dos_has_wildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// The year has 7 bits, hence 1980 to 2107. The other fields are not checked and must be in range,
// or they spill into their neighbours. 15 March 2024 13:45:31 gives date 0x586F and time 0x6DAF,
// which reads back as 30 seconds.
DosStamp dos_stamp_of(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1980) return dos_stamp_of(1980, 1, 1, 0, 0, 0);
    if (year > 2107) return dos_stamp_of(2107, 12, 31, 23, 59, 58);
    DosStamp s;
    s.date = static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
    s.time = static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
    return s;
}

DosStamp dos_stamp(std::time_t t) {
    std::tm tm{};
    // A time that cannot be converted gets the earliest stamp.
    if (!localtime_r(&t, &tm)) return dos_stamp_of(1980, 1, 1, 0, 0, 0);
    // A leap second (60) is given as 59.
    return dos_stamp_of(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec > 59 ? 59 : tm.tm_sec);
}

}  // namespace host
