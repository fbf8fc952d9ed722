// The byte each saved record keeps at offset 13 is the attribute the scene was shown in at the
// time: normal or marked by its mark, the selection colour for the scenes of a block being chosen
// or worked on and for a scene being trimmed, each under the palette then in use. The byte a file
// gave is not kept: a load and a save write it afresh.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "logfile/logfile.h"
#include "screen/screen.h"
#include "support/log_env.h"

using namespace logtest;

namespace {

namespace scan = host::scan;

// The attributes of the palettes, as their colour sets give them.
constexpr int ega_normal = 0x0B, ega_marked = 0x0C, ega_selection = 0x0E;
constexpr int mono_normal = 0x07, mono_marked = 0x0F, mono_selection = 0x70;

// What a case saves, and where it is looked at.
enum class Saved { list, block, recovery };

struct Case {
    const char* what;
    bool mono;
    std::vector<int> keys;  // in the editor; when they run out the program is still inside
    Saved saved;
    std::vector<int> colours;  // offset 13 of each record
};

// The bytes at offset 13 of each record of a file's bytes, and whether any record holds the
// block bit.
std::vector<int> colours_of(const std::string& b, bool& block_bit) {
    std::vector<int> c;
    block_bit = false;
    for (size_t at = 158; at + 83 <= b.size(); at += 83) {
        c.push_back(static_cast<unsigned char>(b[at + offsetof(model::SceneRecord, scene_flags) + 1]));
        block_bit = block_bit || (b[at + offsetof(model::SceneRecord, scene_flags)] & model::flag_in_block);
    }
    return c;
}

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(SavedColours, EachRecordKeepsTheColourItsSceneWasShownIn) {
    const int N = ega_normal, M = ega_marked, S = ega_selection;
    const std::vector<Case> cases = {
        {"as loaded", false, ks({key::ctrl_s, key::esc}), Saved::list, {N, M, N, N}},
        {"a mark set and one cleared",
         false,
         ks({'M', key::ext(scan::down), 'M', key::ctrl_s, key::esc}),
         Saved::list,
         {M, N, N, N}},
        {"after a palette change",
         true,
         ks({key::ctrl_s, key::esc}),
         Saved::list,
         {mono_normal, mono_marked, mono_normal, mono_normal}},
        {"the block saved",
         false,
         ks({key::ext(scan::down), 'B', key::ext(scan::down), key::enter, 'S', key::enter, "PART", key::enter}),
         Saved::block,
         {S, S}},
        {"the block saved under another palette",
         true,
         ks({key::ext(scan::down), 'B', key::ext(scan::down), key::enter, 'S', key::enter, "PART", key::enter}),
         Saved::block,
         {mono_selection, mono_selection}},
        {"the list saved after a block",
         false,
         ks({key::ext(scan::down), 'B', key::ext(scan::down), key::enter, key::esc, key::ctrl_s, key::esc}),
         Saved::list,
         {N, M, N, N}},
        {"recovery while a block is being chosen",
         false,
         ks({key::ext(scan::down), 'B', key::ext(scan::down)}),
         Saved::recovery,
         {N, S, N, N}},
        {"recovery while a block is worked on",
         false,
         ks({key::ext(scan::down), 'B', key::ext(scan::down), key::enter}),
         Saved::recovery,
         {N, S, S, N}},
        {"recovery while a scene is trimmed",
         false,
         ks({key::ext(scan::down), key::ext(scan::down), 'T'}),
         Saved::recovery,
         {N, M, S, N}},
        {"recovery while a trim's amount is typed", false, ks({'T', 'I'}), Saved::recovery, {S, M, N, N}},
        {"recovery after a trim", false, ks({'T', key::esc}), Saved::recovery, {N, M, N, N}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogEnv e;
        Image im = image(4);
        im.scenes[1] = scene(1, true);
        Bytes file = im.bytes();
        for (size_t at = 158 + 13; at < file.size(); at += 83) file[at] = 0x99;  // another program's byte
        e.put("REEL.LOG", file);
        int n = -1;
        ASSERT_EQ(e.run([&] { n = zemra::log_load(e.Z(), "C:\\REEL.LOG").value_or(-1); }), zmtest::Ran::returned);
        ASSERT_EQ(n, 4);
        e.L().set_count(4);
        std::strcpy(e.Z().doc.current_file, "C:\\REEL.LOG");
        if (c.mono) screen::colour_set_select(e.Z().scr, screen::palette_mono);
        e.show();

        e.editor(c.keys);
        std::string bytes;
        switch (c.saved) {
            case Saved::list: bytes = text_of(e.get("REEL.LOG")); break;
            case Saved::block: bytes = text_of(e.get("PART.LOG")); break;
            case Saved::recovery: bytes = zemra::log_recovery_image(e.Z()).bytes; break;
        }
        bool block_bit = true;
        EXPECT_EQ(colours_of(bytes, block_bit), c.colours);
        EXPECT_FALSE(block_bit);
    }
}

}  // namespace
