// The log and pick list codec on its own: header, records and reel information piece by piece,
// and whole files read and written.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "formats/log_format.h"
#include "support/log_image.h"

using namespace logtest;
using namespace zemra;

namespace {

TEST(LogFormat, HeaderBytesOfBothKinds) {
    uint8_t b[20];
    std::memset(b, 0xAA, sizeof b);
    header_encode(b, 300, true);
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
    EXPECT_EQ(log_file_size(0), 158u);
    EXPECT_EQ(log_file_size(500), 158u + 83u * 500u);
}

// Byte 5 holds the rate: 0 (30 frames, every file written before there were rates) keeps the
// header exactly as it was; a byte no rate has reads as 30 frames and is told.
TEST(LogFormat, TheRateIsByteFiveOfTheHeader) {
    struct Case {
        uint8_t byte;
        model::FrameRate rate;
        bool known;
    } cases[] = {{0, model::FrameRate::fps30, true},  {1, model::FrameRate::fps25, true},
                 {2, model::FrameRate::fps24, true},  {3, model::FrameRate::fps2997df, true},
                 {4, model::FrameRate::fps30, false}, {0xFF, model::FrameRate::fps30, false}};
    for (const Case& c : cases) {
        Image im = image(2);
        im.rate = c.byte;
        const Bytes bytes = im.bytes();
        const auto got = log_file_read(bytes);
        ASSERT_TRUE(got) << int{c.byte};
        EXPECT_EQ(got->file.rate, c.rate) << int{c.byte};
        EXPECT_EQ(got->rate_unknown, !c.known) << int{c.byte};
        EXPECT_EQ(got->file.scenes.size(), 2u) << "the scenes are read whatever the byte";
        if (!c.known) continue;
        // written back: the same bytes, colour bytes apart (none are set here)
        const std::string again = log_file_bytes(got->file, {});
        EXPECT_EQ(Bytes(again.begin(), again.end()), bytes) << int{c.byte};
        uint8_t h[20];
        header_encode(h, 2, true, c.rate);
        EXPECT_EQ(h[5], c.byte);
        EXPECT_EQ(header_decode(h).rate, c.byte);
    }
}

TEST(LogFormat, HeaderCheckComparesVersionsAsSignedBytes) {
    struct Case {
        uint8_t major, minor, kind;
        std::optional<int> want;
    };
    const Case cases[] = {
        {3, 1, 26, 26},
        {3, 1, 53, 53},
        {2, 0, 26, 26},
        {1, 0, 26, std::nullopt},
        {3, 14, 26, std::nullopt},
        {3, 13, 53, 53},
        {127, 0, 26, 26},
        {0x80, 0, 26, std::nullopt},
        {3, 0xFF, 26, 26},
        {3, 0x80, 53, 53},
        {3, 0x7F, 26, std::nullopt},
        {3, 1, 27, std::nullopt},
        {3, 1, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const uint8_t b[20] = {c.major, c.minor, c.kind};
        EXPECT_EQ(header_check(header_decode(b)), c.want)
            << int(c.major) << "." << int(c.minor) << " kind " << int(c.kind);
    }
}

TEST(LogFormat, SceneFromDiskKeepsTheColourByteAndSetsTheTagByKind) {
    model::SceneRecord in = scene(4, true, "R1", "CAM");
    in.file_colour = 0x99;
    in.scene_flags |= model::flag_in_block;
    model::SceneRecord out;
    scene_from_disk(false, reinterpret_cast<const uint8_t*>(&in), out);
    EXPECT_EQ(out.file_colour, 0x99) << "as read";
    EXPECT_STREQ(out.reel_id, "R1");
    EXPECT_STREQ(out.reel_code, "CAM");
    EXPECT_EQ(out.scene_flags, in.scene_flags & ~model::flag_in_block) << "flags as written, the block bit cleared";
    EXPECT_EQ(0, std::memcmp(&out, &in, 12)) << "time codes as written";
    EXPECT_STREQ(out.description, "Scene 5");

    in.scene_flags &= static_cast<uint8_t>(~model::flag_marked);
    scene_from_disk(true, reinterpret_cast<const uint8_t*>(&in), out);
    EXPECT_EQ(out.file_colour, 0x99);
    EXPECT_EQ(std::string(out.reel_id, 4), std::string(4, '\0'));
    EXPECT_EQ(std::string(out.reel_code, 7), std::string(7, '\0'));
}

// A description that fills its field keeps all 58 bytes; the other texts are cut at their field.
TEST(LogFormat, TextsWithoutTheirEndAreCutAtTheFieldButTheDescription) {
    uint8_t bytes[83];
    std::memset(bytes, 'x', sizeof bytes);
    model::SceneRecord r;
    scene_from_disk(false, bytes, r);
    EXPECT_EQ(std::string(r.description, sizeof r.description), std::string(58, 'x'));
    EXPECT_EQ(model::description_text(r), std::string(58, 'x'));
    EXPECT_EQ(std::strlen(r.reel_id), 3u);
    EXPECT_EQ(std::strlen(r.reel_code), 6u);

    uint8_t info[138];
    std::memset(info, 'y', sizeof info);
    model::ReelInfo ri;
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
    EXPECT_EQ(std::string(r.reel_id, 4), std::string(4, '\0'));
    EXPECT_EQ(std::string(r.reel_code, 7), std::string(7, '\0'));
}

// Whole files of every shape: what is a log or pick list, how much of the reel information and
// which records are taken, and each scene as the piece-by-piece reading gives it.
TEST(LogFileRead, WholeFilesOfEveryShape) {
    Image log = image(3);
    log.scenes[1] = scene(1, true, "R1", "TAG");
    log.scenes[2].scene_flags |= model::flag_in_block;
    log.scenes[2].file_colour = 0x99;
    Image pick = log;
    pick.kind = 53;
    Image old = log;
    old.major = 2, old.minor = 0;
    const Bytes whole = log.bytes();
    auto cut = [](Bytes b, size_t n) {
        b.resize(n);
        return b;
    };
    auto longer = [](Bytes b, size_t n) {
        b.resize(b.size() + n, 0x55);
        return b;
    };
    Image bad_kind = log, bad_version = log;
    bad_kind.kind = 27;
    bad_version.minor = 14;
    struct Case {
        const char* what;
        Bytes bytes;
        size_t limit;
        bool zemra;
        size_t scenes;
        bool more;
    };
    const Case cases[] = {
        {"nothing", {}, 500, false, 0, false},
        {"a short header", cut(whole, 19), 500, false, 0, false},
        {"another kind", bad_kind.bytes(), 500, false, 0, false},
        {"a later minor version", bad_version.bytes(), 500, false, 0, false},
        {"the header alone", cut(whole, 20), 500, true, 0, false},
        {"a reel information cut short", cut(whole, 80), 500, true, 0, false},
        {"no scenes", cut(whole, 158), 500, true, 0, false},
        {"a record cut short", cut(whole, 158 + 83 + 82), 500, true, 1, false},
        {"a log", whole, 500, true, 3, false},
        {"a pick list", pick.bytes(), 500, true, 3, false},
        {"version 2.0", old.bytes(), 500, true, 3, false},
        {"a trailing piece", longer(whole, 40), 500, true, 3, false},
        {"as many records as the limit", whole, 3, true, 3, false},
        {"more records than the limit", whole, 2, true, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = log_file_read(c.bytes, c.limit);
        ASSERT_EQ(got.has_value(), c.zemra);
        if (!got) continue;
        const LogFile& f = got->file;
        EXPECT_EQ(f.is_log, c.bytes[2] == 26);
        EXPECT_EQ(got->more, c.more);
        ASSERT_EQ(f.scenes.size(), c.scenes);
        model::ReelInfo want_reel;
        reel_from_disk(c.bytes.data() + 20, std::min<size_t>(c.bytes.size() - 20, 138), want_reel);
        EXPECT_EQ(0, std::memcmp(&f.reel, &want_reel, sizeof want_reel));
        for (size_t i = 0; i < f.scenes.size(); ++i) {
            model::SceneRecord want;
            scene_from_disk(f.is_log, c.bytes.data() + 158 + 83 * i, want);
            EXPECT_EQ(0, std::memcmp(&f.scenes[i], &want, sizeof want)) << i;
        }
    }
    // What the pieces come to: a log's scenes lose their tags, a pick list's keep them; the block
    // bit goes; the colour byte stays as the file gave it.
    const LogFile l = log_file_read(whole)->file, p = log_file_read(pick.bytes())->file;
    EXPECT_EQ(std::string(l.scenes[1].reel_id, 4), std::string(4, '\0'));
    EXPECT_STREQ(p.scenes[1].reel_id, "R1");
    EXPECT_STREQ(p.scenes[1].reel_code, "TAG");
    EXPECT_EQ(l.scenes[2].scene_flags, model::default_record_mode);
    EXPECT_EQ(l.scenes[2].file_colour, 0x99);
    EXPECT_STREQ(l.reel.project, "Harbour");
}

// The bytes of a whole file: the header, the reel information as held, and each record with its
// colour byte from its mark, or the selection colour for the scenes shown selected, under the
// palette's roles; the block bit kept or left out. A table of lists and palettes.
TEST(LogFileBytes, EachRecordColouredByItsMarkOrTheSelectionUnderThePalette) {
    const model::SceneColours ega{0x0B, 0x0C, 0x0E}, mono{0x07, 0x0F, 0x70};
    std::vector<model::SceneRecord> list;
    for (int i = 0; i < 5; ++i) list.push_back(scene(i, i == 1 || i == 3, "ID", "CODE"));
    list[2].scene_flags |= model::flag_in_block;  // in a block but not shown so: coloured by its mark
    list[3].scene_flags |= model::flag_in_block;
    list[4].scene_flags |= model::flag_in_block;
    for (model::SceneRecord& r : list) r.file_colour = 0x99;  // what a file gave: not written again
    const model::ReelInfo info = reel("R7", "CAM-A", "Harbour");
    struct Case {
        const char* what;
        bool is_log;
        RecordStyle style;
        uint8_t colours[5];
    };
    const Case cases[] = {
        {"unmarked and marked", true, {ega, {}, false}, {0x0B, 0x0C, 0x0B, 0x0C, 0x0B}},
        {"a block shown selected", true, {ega, {3, 5}, false}, {0x0B, 0x0C, 0x0B, 0x0E, 0x0E}},
        {"the block bit left out", false, {ega, {3, 5}, true}, {0x0B, 0x0C, 0x0B, 0x0E, 0x0E}},
        {"one scene trimmed", true, {ega, {1, 2}, true}, {0x0B, 0x0E, 0x0B, 0x0C, 0x0B}},
        {"after a palette change", true, {mono, {3, 5}, false}, {0x07, 0x0F, 0x07, 0x70, 0x70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes want = {3, 1, static_cast<uint8_t>(c.is_log ? 26 : 53), 5, 0};
        want.resize(20, 0);
        const auto* reel_bytes = reinterpret_cast<const uint8_t*>(&info);
        want.insert(want.end(), reel_bytes, reel_bytes + 138);
        for (size_t i = 0; i < list.size(); ++i) {
            model::SceneRecord r = list[i];
            r.file_colour = c.colours[i];
            if (c.style.clear_block) r.scene_flags &= static_cast<uint8_t>(~model::flag_in_block);
            const auto* p = reinterpret_cast<const uint8_t*>(&r);
            want.insert(want.end(), p, p + 83);
        }
        const std::string got = log_file_bytes(list, info, c.is_log, c.style);
        EXPECT_EQ(Bytes(got.begin(), got.end()), want);
        const LogFile f{c.is_log, info, list};
        EXPECT_EQ(log_file_bytes(f, c.style), got);
    }
}

// The pick list the search saves at its limit: 500 scenes found, tagged with their reels, written
// with the list's reel information as a pick list; read back, the same scenes.
TEST(LogFileBytes, ThePickListAtTheLimit) {
    std::vector<model::SceneRecord> found;
    for (int i = 0; i < model::max_scenes; ++i) found.push_back(scene(i, i % 7 == 0, "R9", "ROLL"));
    const model::ReelInfo info = reel("R1", "OLD", "The list before");
    const std::string b = log_file_bytes(found, info, false, {{0x0B, 0x0C, 0x0E}, {}, false});
    ASSERT_EQ(b.size(), log_file_size(500));
    EXPECT_EQ(b.substr(0, 5), std::string("\x03\x01\x35\xF4\x01", 5));
    EXPECT_EQ(b.substr(5, 15), std::string(15, '\0'));
    EXPECT_EQ(0, std::memcmp(b.data() + 20, &info, 138));
    const auto back = log_file_read(Bytes(b.begin(), b.end()));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->file.is_log);
    ASSERT_EQ(back->file.scenes.size(), found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        model::SceneRecord want = found[i];
        want.file_colour = i % 7 == 0 ? 0x0C : 0x0B;
        EXPECT_EQ(0, std::memcmp(&back->file.scenes[i], &want, sizeof want)) << i;
    }
}

}  // namespace
