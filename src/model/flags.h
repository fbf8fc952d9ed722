// The main program's switches as typed sets: the list's own (modified, log or pick list), the
// preferences, the search's, and the entry mode. Each flag keeps the bit it has in the program's
// flag word, so a set converts to and from that word (word(), from_word()) unchanged.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace model {

// A set of the flags of one enum class E, each flag a bit of E's underlying word.
template <class E>
class FlagSet {
public:
    using Word = std::underlying_type_t<E>;

    constexpr FlagSet() = default;
    constexpr FlagSet(std::initializer_list<E> flags) {
        for (E f : flags) set(f);
    }
    // The set whose word is w.
    static constexpr FlagSet from_word(Word w) { return FlagSet(w); }
    constexpr Word word() const { return bits_; }

    constexpr bool has(E f) const { return (bits_ & bit(f)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr void set(E f, bool on = true) { bits_ = static_cast<Word>(on ? (bits_ | bit(f)) : (bits_ & ~bit(f))); }
    constexpr void clear(E f) { set(f, false); }
    constexpr void toggle(E f) { bits_ = static_cast<Word>(bits_ ^ bit(f)); }

    // The flags of both sets, the flags in both, and the flags of this set that other lacks.
    constexpr FlagSet operator|(FlagSet o) const { return FlagSet(static_cast<Word>(bits_ | o.bits_)); }
    constexpr FlagSet operator&(FlagSet o) const { return FlagSet(static_cast<Word>(bits_ & o.bits_)); }
    constexpr FlagSet without(FlagSet o) const { return FlagSet(static_cast<Word>(bits_ & ~o.bits_)); }
    constexpr bool operator==(const FlagSet&) const = default;

private:
    constexpr explicit FlagSet(Word w) : bits_(w) {}
    static constexpr Word bit(E f) { return static_cast<Word>(f); }
    Word bits_ = 0;
};

// The list's state: changed since it was loaded or saved, and whether it is a log (else a pick
// list).
enum class ListFlag : uint16_t {
    modified = 1,
    is_log = 2,
};
using ListFlags = FlagSet<ListFlag>;

// The preferences: automatic hour, no beeps, only marked scenes read, automatic tag.
enum class Preference : uint16_t {
    auto_hour = 4,
    sound_off = 8,
    marked_only = 16,
    auto_tag = 256,
};
using Preferences = FlagSet<Preference>;

// The multi-file search's and the report's switches: ask before each file, match the case,
// whole words only.
enum class SearchFlag : uint16_t {
    ask = 32,
    match_case = 64,
    whole_words = 128,
};
using SearchFlags = FlagSet<SearchFlag>;

// The entry mode: which time codes are typed, and the trim direction.
enum class EntryFlag : uint16_t {
    enter_in = 1,
    enter_out = 2,
    enter_duration = 4,
    trim_add = 8,
};
using EntryMode = FlagSet<EntryFlag>;

// The three ways of typing a scene, and the mode at start (IN-OUT, trimming adds).
inline constexpr EntryMode entry_in_out{EntryFlag::enter_in, EntryFlag::enter_out};
inline constexpr EntryMode entry_in_duration{EntryFlag::enter_in, EntryFlag::enter_duration};
inline constexpr EntryMode entry_duration_out{EntryFlag::enter_duration, EntryFlag::enter_out};
inline constexpr EntryMode entry_mode_points{EntryFlag::enter_in, EntryFlag::enter_out, EntryFlag::enter_duration};
inline constexpr EntryMode entry_mode_at_start{EntryFlag::enter_in, EntryFlag::enter_out, EntryFlag::trim_add};
static_assert(entry_mode_at_start.word() == 11);

}  // namespace model
