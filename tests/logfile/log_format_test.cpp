/*
 * Checks how the bytes of log and pick-list files turn into headers, scene records and reel
 * information, without opening a file. Headers are encoded, decoded and tested for version and
 * kind; scene and reel bytes are read into records that must end up with cleared block bits, fresh
 * colours, tags that suit the kind of list, and texts kept inside their fields. Retagging covers
 * scenes that move between lists.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/log_env.h"
#include "logfile/log_format.h"

using namespace logtest;
using namespace zemra;

namespace {

TEST(LogFormat, HeaderBytesOfBothKinds) {
    uint8_t b[20];
    // Filled with a pattern first: a byte that header_encode skipped would still be 0xAA and fail
    // the comparison of all 20.
    std::memset(b, 0xAA, sizeof b);
    header_encode(b, 300, true);
    // The scene count is stored low byte first: 300 is 0x012C, so 0x2C, 0x01. The bytes not listed
    // are zero.
    const uint8_t log_header[20] = {3, 1, 26, 0x2C, 0x01};
    EXPECT_EQ(0, std::memcmp(b, log_header, 20));
    header_encode(b, 7, false);
    const uint8_t pick_header[20] = {3, 1, 53, 7, 0};
    EXPECT_EQ(0, std::memcmp(b, pick_header, 20));

    const LogFileHeader h = header_decode(log_header);
    EXPECT_EQ(h.version_major, 3);
    EXPECT_EQ(h.version_minor, 1);
    EXPECT_EQ(h.kind, 26);
    EXPECT_EQ(h.scenes_written, 300);
    // 158 is the 20-byte header and 138 bytes of reel information; each scene adds 83.
    EXPECT_EQ(log_file_size(0), 158u);
    EXPECT_EQ(log_file_size(500), 158u + 83u * 500u);
}

TEST(LogFormat, HeaderCheckComparesVersionsAsSignedBytes) {
    struct Case {
        uint8_t major, minor, kind;
        int want;
    };
    // As signed bytes 0x80 is -128, so major 0x80 is too old, while minors 0xFF (-1) and 0x80
    // (-128) lie below the limit of 13. Minor 0x7F is 127 and is refused like 14.
    const Case cases[] = {
        {3, 1, 26, 26},    {3, 1, 53, 53},   {2, 0, 26, 26},    {1, 0, 26, -1},    {3, 14, 26, -1},
        {3, 13, 53, 53},   {127, 0, 26, 26}, {0x80, 0, 26, -1}, {3, 0xFF, 26, 26}, {3, 0x80, 53, 53},
        {3, 0x7F, 26, -1}, {3, 1, 27, -1},   {3, 1, 0, -1},
    };
    for (const Case& c : cases) {
        const uint8_t b[20] = {c.major, c.minor, c.kind};
        EXPECT_EQ(header_check(header_decode(b)), c.want)
            << int(c.major) << "." << int(c.minor) << " kind " << int(c.kind);
    }
}

TEST(LogFormat, SceneFromDiskSetsTheColourAndTheTagByKind) {
    const screen::ColourSet colours = screen::colour_set_ega();
    model::SceneRecord in = scene(4, true, "R1", "CAM");
    // A colour that must not survive: the one in the result is chosen from the marked flag.
    in.display_colour = 0x99;
    in.scene_flags |= model::flag_in_block;
    model::SceneRecord out;
    // A record in memory has the layout of its 83 bytes on disk, so it can be passed as the file's
    // bytes.
    scene_from_disk(colours, false, reinterpret_cast<const uint8_t*>(&in), out);
    EXPECT_EQ(out.display_colour, colours.marked);
    EXPECT_STREQ(out.reel_id, "R1");
    EXPECT_STREQ(out.reel_code, "CAM");
    EXPECT_EQ(out.scene_flags, in.scene_flags & ~model::flag_in_block) << "flags as written, the block bit cleared";
    EXPECT_EQ(0, std::memcmp(&out, &in, 12)) << "time codes as written";
    EXPECT_STREQ(out.description, "Scene 5");

    in.scene_flags &= static_cast<uint8_t>(~model::flag_marked);
    scene_from_disk(colours, true, reinterpret_cast<const uint8_t*>(&in), out);
    EXPECT_EQ(out.display_colour, colours.normal);
    // All 4 and 7 bytes are compared, so characters left behind a leading zero would be found.
    EXPECT_EQ(std::string(out.reel_id, 4), std::string(4, '\0'));
    EXPECT_EQ(std::string(out.reel_code, 7), std::string(7, '\0'));
}

// A description that fills its field keeps all 58 bytes; the other texts are cut at their field.
TEST(LogFormat, TextsWithoutTheirEndAreCutAtTheFieldButTheDescription) {
    uint8_t bytes[83];
    std::memset(bytes, 'x', sizeof bytes);
    model::SceneRecord r;
    scene_from_disk(screen::colour_set_ega(), false, bytes, r);
    EXPECT_EQ(std::string(r.description, sizeof r.description), std::string(58, 'x'));
    EXPECT_EQ(model::description_text(r), std::string(58, 'x'));
    EXPECT_EQ(std::strlen(r.reel_id), 3u);
    EXPECT_EQ(std::strlen(r.reel_code), 6u);

    uint8_t info[138];
    std::memset(info, 'y', sizeof info);
    model::ReelInfo ri;
    // 60 of the 138 bytes are given. ID, code and project take 4 + 7 + 31 = 42, the producer gets
    // the other 18, and the fields after it stay empty or zero.
    reel_from_disk(info, 60, ri);  // a file ending inside the reel information
    EXPECT_EQ(std::strlen(ri.id_number), 3u);
    EXPECT_EQ(std::strlen(ri.code), 6u);
    EXPECT_EQ(std::strlen(ri.project), 30u);
    EXPECT_EQ(std::string(ri.producer), std::string(60 - 42, 'y'));
    EXPECT_EQ(ri.client[0], 0);
    EXPECT_EQ(ri.month, 0);
}

TEST(LogFormat, RetagGivesAPickListTheLogsReelAndALogNone) {
    model::SceneRecord r = scene(0, false, "OLD", "OLDTAG");
    scene_retag(r, reel("ID9", "CODE12"), true);
    EXPECT_STREQ(r.reel_id, "ID9");
    EXPECT_STREQ(r.reel_code, "CODE12");
    scene_retag(r, reel("ID9", "CODE12"), false);
    // As on loading, the tags are cleared over their whole fields.
    EXPECT_EQ(std::string(r.reel_id, 4), std::string(4, '\0'));
    EXPECT_EQ(std::string(r.reel_code, 7), std::string(7, '\0'));
}

}  // namespace
