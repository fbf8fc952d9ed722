/*
 * Checks that flag sets can be set, cleared, toggled and combined, and that a set built from a
 * 16-bit word gives the same word back.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "model/flags.h"

using namespace model;

namespace {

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
    // auto_tag has been on since the first set, so this toggle turns it off and leaves marked_only
    // alone in the set.
    p.toggle(Preference::auto_tag);
    EXPECT_EQ(p, Preferences{Preference::marked_only});
    p.clear(Preference::marked_only);
    p.clear(Preference::marked_only);  // clearing twice leaves it clear
    EXPECT_TRUE(p.empty());

    // Bits must pass through unmasked, 0x8000 and 0xFFFF included.
    for (const uint16_t w : {0, 1, 11, 15, 0x8000, 0xFFFF}) EXPECT_EQ(EntryMode::from_word(w).word(), w);
    const EntryMode m = EntryMode::from_word(15);
    EXPECT_EQ(m & entry_mode_points, entry_mode_points);
    EXPECT_EQ(m.without(entry_mode_points), EntryMode{EntryFlag::trim_add});
    EXPECT_EQ(entry_in_out | EntryMode{EntryFlag::trim_add}, entry_mode_at_start);
}

}  // namespace
