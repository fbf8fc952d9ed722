/*
 * Pins the flag types to the numbers they have as words, so that reordering or renumbering a flag
 * shows up here. One test builds sets from single flags and from the ready-made entry modes and
 * compares their words with fixed numbers. The other changes a set step by step, then takes entry
 * modes from raw words and combines them.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "model/flags.h"

using namespace model;

namespace {

// Each flag stands for the bit it has in the program's flag word and the entry-mode word.
TEST(FlagSets, EachFlagIsItsBitOfTheWord) {
    struct Case {
        uint16_t word;
        uint16_t bit;
    };
    // The last two rows are sums of entry flags: the start mode is 1 + 2 + 8 = 11, the points mask
    // 1 + 2 + 4 = 7.
    const Case cases[] = {
        {ListFlags{ListFlag::modified}.word(), 1},
        {ListFlags{ListFlag::is_log}.word(), 2},
        {Preferences{Preference::auto_hour}.word(), 4},
        {Preferences{Preference::sound_off}.word(), 8},
        {Preferences{Preference::marked_only}.word(), 16},
        {SearchFlags{SearchFlag::ask}.word(), 32},
        {SearchFlags{SearchFlag::match_case}.word(), 64},
        {SearchFlags{SearchFlag::whole_words}.word(), 128},
        {Preferences{Preference::auto_tag}.word(), 256},
        {EntryMode{EntryFlag::enter_in}.word(), 1},
        {EntryMode{EntryFlag::enter_out}.word(), 2},
        {EntryMode{EntryFlag::enter_duration}.word(), 4},
        {EntryMode{EntryFlag::trim_add}.word(), 8},
        {entry_mode_at_start.word(), 11},
        {entry_mode_points.word(), 7},
    };
    for (const Case& c : cases) EXPECT_EQ(c.word, c.bit);
}

TEST(FlagSets, SetClearToggleAndTheWordBack) {
    Preferences p;
    EXPECT_TRUE(p.empty());
    p.set(Preference::auto_tag);
    p.set(Preference::sound_off);
    EXPECT_TRUE(p.has(Preference::auto_tag));
    EXPECT_FALSE(p.has(Preference::auto_hour));
    p.set(Preference::sound_off, false);
    EXPECT_FALSE(p.has(Preference::sound_off));
    p.toggle(Preference::marked_only);
    p.toggle(Preference::auto_tag);
    EXPECT_EQ(p, Preferences{Preference::marked_only});
    p.clear(Preference::marked_only);
    p.clear(Preference::marked_only);  // clearing twice leaves it clear
    EXPECT_TRUE(p.empty());

    // 0x8000 and 0xFFFF hold bits outside the four entry flags tested above; from_word has to keep
    // them too.
    for (const uint16_t w : {0, 1, 11, 15, 0x8000, 0xFFFF}) EXPECT_EQ(EntryMode::from_word(w).word(), w);
    const EntryMode m = EntryMode::from_word(15);
    // 15 masked with 7 leaves 7, and 15 without 7 leaves 8, the trim flag alone.
    EXPECT_EQ(m & entry_mode_points, entry_mode_points);
    EXPECT_EQ(m.without(entry_mode_points), EntryMode{EntryFlag::trim_add});
    EXPECT_EQ(entry_in_out | EntryMode{EntryFlag::trim_add}, entry_mode_at_start);
}

}  // namespace
