// The .LOG / .PIK file format: a 20-byte header, the 138-byte reel information and 83-byte scene
// records, all byte for byte as held in memory (multi-byte numbers little-endian). The pure
// parts: the header, a scene record as read, the reel tag of a scene read into the other kind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/reel_info.h"
#include "model/scene.h"

namespace screen {
struct ColourSet;
}

namespace zemra {

constexpr int header_size = 20;
constexpr int reel_info_size = static_cast<int>(sizeof(model::ReelInfo));  // 138
constexpr int scene_size = static_cast<int>(sizeof(model::SceneRecord));   // 83
constexpr uint8_t kind_log = 26;
constexpr uint8_t kind_pick = 53;

// The length of a file of count scenes: 158 + 83 x count.
constexpr uint32_t log_file_size(int count) {
    return static_cast<uint32_t>(header_size + reel_info_size) +
           static_cast<uint32_t>(scene_size) * static_cast<uint32_t>(count);
}

struct LogFileHeader {
    int8_t version_major = 0;
    int8_t version_minor = 0;
    uint8_t kind = 0;
    uint16_t scenes_written = 0;  // read by the report only; loading goes by the file's length
    uint8_t reserved[15] = {};
};

// The header written for count scenes of a log (is_log) or a pick list: version 3.1.
void header_encode(uint8_t (&buf)[header_size], int count, bool is_log);
LogFileHeader header_decode(const uint8_t (&bytes)[header_size]);
// 26 (log) or 53 (pick list) for a header this program reads, -1 for any other: major version
// at least 2, minor at most 13 (both signed), kind 26 or 53.
int header_check(const LogFileHeader& h);

// A scene record from the 83 bytes read: the description as read (58 characters when no zero ends
// it), the reel tag's texts ended within their fields, the block bit cleared; the display colour
// and the reel tag as read.
void scene_from_bytes(const uint8_t* bytes, model::SceneRecord& r);
// A scene record from the 83 bytes read as scene_from_bytes gives it, the display colour set
// again from its mark and the reel tag zeroed when a log is being read (is_log).
void scene_from_disk(const screen::ColourSet& colours, bool is_log, const uint8_t* bytes, model::SceneRecord& r);
// The reel tag of a scene read from a file of the other kind than the list: from a log (into a
// pick list) the log's ID # and Code; from a pick list (into a log) none.
void scene_retag(model::SceneRecord& r, const model::ReelInfo& file_reel, bool file_is_log);
// The reel information from the n bytes read of its 138 (the missing rest zero), each text
// ended within its field.
void reel_from_disk(const uint8_t* bytes, size_t n, model::ReelInfo& r);

}  // namespace zemra
