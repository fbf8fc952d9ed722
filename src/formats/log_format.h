// The .LOG / .PIK file format: a 20-byte header, the 138-byte reel information and 83-byte scene
// records (multi-byte numbers little-endian), read and written piece by piece or as whole files.
// Pure: it opens no file and shows nothing; the flows that read and write files call it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/reel_info.h"
#include "model/scene.h"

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
    uint8_t rate = 0;             // byte 5: the model::FrameRate of the scenes' time codes
    uint8_t reserved[14] = {};
};

// The header written for count scenes of a log (is_log) or a pick list: version 3.1, the rate in
// byte 5 (0, every file's byte, for 30 frames).
void header_encode(uint8_t (&buf)[header_size], int count, bool is_log,
                   model::FrameRate rate = model::FrameRate::fps30);
LogFileHeader header_decode(const uint8_t (&bytes)[header_size]);
// The kind, kind_log (26) or kind_pick (53), of a header this program reads; nothing for any
// other: major version at least 2, minor at most 13 (both signed), kind 26 or 53.
std::optional<uint8_t> header_check(const LogFileHeader& h);
// The rate of a header; a byte no rate has reads as 30 frames (known false).
struct HeaderRate {
    model::FrameRate rate = model::FrameRate::fps30;
    bool known = true;
};
HeaderRate header_rate(const LogFileHeader& h);

// A scene record from the 83 bytes read: the description as read (58 characters when no zero ends
// it), the reel tag's texts ended within their fields, the block bit cleared; the file_colour
// byte and the reel tag as read.
void scene_from_bytes(const uint8_t* bytes, model::SceneRecord& r);
// A scene record as scene_from_bytes gives it, the reel tag zeroed when a log is being read
// (is_log): a log's scenes belong to its own reel.
void scene_from_disk(bool is_log, const uint8_t* bytes, model::SceneRecord& r);
// The reel tag of a scene read from a file of the other kind than the list: from a log (into a
// pick list) the log's ID # and Code; from a pick list (into a log) none.
void scene_retag(model::SceneRecord& r, const model::ReelInfo& file_reel, bool file_is_log);
// The reel information from the n bytes read of its 138 (the missing rest zero), each text
// ended within its field.
void reel_from_disk(const uint8_t* bytes, size_t n, model::ReelInfo& r);

// How the records of a file are written: the byte at offset 13 is scene_colour of the record's
// flags under colours, in the selection role for the scenes of selected (indexes of the scenes
// written); the block bit is left out of every record when clear_block.
struct RecordStyle {
    model::SceneColours colours;
    model::SceneRange selected;
    bool clear_block = false;
};
// The 83 bytes of a scene as a file keeps it.
void scene_to_bytes(const model::SceneRecord& r, const RecordStyle& style, bool selected, uint8_t (&out)[scene_size]);

// A whole log or pick list.
struct LogFile {
    bool is_log = true;
    model::ReelInfo reel{};
    std::vector<model::SceneRecord> scenes;
    model::FrameRate rate = model::FrameRate::fps30;
};

// A whole file as read from its bytes.
struct LogFileRead {
    LogFile file;
    bool more = false;          // the file holds more whole records than the limit; only those are taken
    bool rate_unknown = false;  // byte 5 of the header names no rate: read as 30 frames
};
// The file in bytes: the header checked (header_check), the reel information from what there is
// of its 138 bytes, then every whole record up to limit of them, each as scene_from_disk (a
// trailing piece shorter than a record is no scene). Nothing when the header is short or not a
// log's or a pick list's.
std::optional<LogFileRead> log_file_read(std::span<const uint8_t> bytes, size_t limit = model::max_scenes);

// The bytes of a whole file of the scenes: the header (version 3.1, the kind, their number), the
// reel information as it is held, each record as scene_to_bytes.
std::string log_file_bytes(std::span<const model::SceneRecord> scenes, const model::ReelInfo& reel, bool is_log,
                           const RecordStyle& style, model::FrameRate rate = model::FrameRate::fps30);
std::string log_file_bytes(const LogFile& f, const RecordStyle& style);

}  // namespace zemra
