// What the terminal says it can draw: its answers to the kitty graphics query and the primary
// device attributes, read out of what came in (keys typed meanwhile are given back), and the
// kind of picture each setting takes on it.
#include <gtest/gtest.h>

#include "host/host_settings.h"
#include "host/picture_link.h"

namespace {

using host::PictureKind;
using host::PictureMode;

TEST(PictureProbe, ReadsTheAnswersAndGivesBackTheKeys) {
    struct Case {
        const char* in;
        bool kitty, sixel, complete;
        const char* rest;
    };
    const Case cases[] = {
        {"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", true, false, true, ""},
        {"\x1b[?62;4;22c", false, true, true, ""},
        {"\x1b[?64;1;2;4;6;9;15;18;21;22c", false, true, true, ""},
        {"\x1b[?1;2c", false, false, true, ""},
        {"\x1b_Gi=31;ENOTSUPPORTED\x1b\\\x1b[?62;44c", false, false, true, ""},  // 44 is no sixel
        {"ab\x1b_Gi=31;OK\x1b\\c\x1b[?62;4cde", true, true, true, "abcde"},      // typed around the answers
        {"\x1b[?62;4", false, false, false, "\x1b[?62;4"},                       // not whole yet
        {"xy", false, false, false, "xy"},
    };
    for (const Case& c : cases) {
        std::string rest;
        const host::PictureProbe p = host::picture_probe_read(c.in, rest);
        EXPECT_EQ(p.kitty, c.kitty) << c.in;
        EXPECT_EQ(p.sixel, c.sixel) << c.in;
        EXPECT_EQ(p.complete, c.complete) << c.in;
        EXPECT_EQ(rest, c.rest) << c.in;
    }
}

TEST(PictureProbe, TheKindOfEachSetting) {
    const host::PictureProbe none{}, kitty{true, true, true}, sixel{false, true, true};
    EXPECT_EQ(host::picture_kind_of(PictureMode::auto_detect, kitty, false), PictureKind::kitty);
    EXPECT_EQ(host::picture_kind_of(PictureMode::auto_detect, sixel, false), PictureKind::sixel);
    EXPECT_EQ(host::picture_kind_of(PictureMode::auto_detect, none, false), PictureKind::symbols);
    EXPECT_EQ(host::picture_kind_of(PictureMode::auto_detect, kitty, true), PictureKind::symbols);  // tmux, screen
    EXPECT_EQ(host::picture_kind_of(PictureMode::off, kitty, false), PictureKind::off);
    EXPECT_EQ(host::picture_kind_of(PictureMode::sixel, none, true), PictureKind::sixel);
    EXPECT_EQ(host::picture_kind_of(PictureMode::symbols, kitty, false), PictureKind::symbols);
}

TEST(PictureProbe, TheHostSetting) {
    for (const auto& [v, m] : std::vector<std::pair<std::string, PictureMode>>{{"auto", PictureMode::auto_detect},
                                                                               {"off", PictureMode::off},
                                                                               {"symbols", PictureMode::symbols},
                                                                               {"kitty", PictureMode::kitty},
                                                                               {"sixel", PictureMode::sixel}})
        EXPECT_EQ(host::picture_mode_of(v), m);
    EXPECT_FALSE(host::picture_mode_of("iterm"));
    EXPECT_FALSE(host::picture_mode_of("Kitty"));
}

}  // namespace

#include "host/key_parser.h"

namespace {

// Answers that come after the time limit reach the key parser: they are dropped, never keys.
TEST(PictureProbe, LateAnswersAreNoKeys) {
    host::KeyParser p;
    p.add(std::string_view("\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22cx"));
    p.elapse(1000);
    std::vector<int> keys;
    for (int k = p.next_key(); k >= 0; k = p.next_key()) keys.push_back(k);
    EXPECT_EQ(keys, std::vector<int>{'x'});
}

}  // namespace
