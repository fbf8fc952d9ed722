/*
 * Turns the bytes of a log or pick list into records and back. Reading goes through log_file_read,
 * which checks the header, takes the reel information and then passes each record through
 * scene_from_disk; log_file_bytes writes the same three parts in the same order. Records and reel
 * information are copied as raw memory, so the layout of their structs is the layout of the file
 * and must not change. Reading repairs what the rest relies on: the reel texts get their ending
 * zeros and the block bit is cleared.
 */
#include "formats/log_format.h"

#include <algorithm>
#include <cstring>

#include "formats/fields.h"

namespace zemra {

void header_encode(uint8_t (&buf)[header_size], int count, bool is_log, model::FrameRate rate) {
    // Bytes 6 to 19 are not set below and stay zero.
    std::memset(buf, 0, sizeof buf);
    buf[0] = 3;
    buf[1] = 1;
    buf[2] = is_log ? kind_log : kind_pick;
    // Only the low 16 bits are kept, low byte first: 300 scenes are stored as 44, then 1.
    const auto n = static_cast<uint16_t>(count);
    buf[3] = static_cast<uint8_t>(n & 0xFF);
    buf[4] = static_cast<uint8_t>(n >> 8);
    buf[5] = static_cast<uint8_t>(rate);
}

LogFileHeader header_decode(const uint8_t (&bytes)[header_size]) {
    LogFileHeader h;
    // Read as signed: a major byte of 128 or more turns negative and fails the check for at least
    // 2.
    h.version_major = static_cast<int8_t>(bytes[0]);
    h.version_minor = static_cast<int8_t>(bytes[1]);
    h.kind = bytes[2];
    h.scenes_written = static_cast<uint16_t>(bytes[3] | bytes[4] << 8);
    h.rate = bytes[5];
    std::memcpy(h.reserved, bytes + 6, sizeof h.reserved);
    return h;
}

std::optional<uint8_t> header_check(const LogFileHeader& h) {
    // The limit on the minor number holds for every major one: 2.13 and 3.1 pass, 3.14 does not.
    if (h.version_major < 2 || h.version_minor > 13) return std::nullopt;
    if (h.kind == kind_log || h.kind == kind_pick) return h.kind;
    return std::nullopt;
}

HeaderRate header_rate(const LogFileHeader& h) {
    const std::optional<model::FrameRate> r = model::frame_rate_of_byte(h.rate);
    if (!r) return {model::FrameRate::fps30, false};
    return {*r, true};
}

void scene_from_bytes(const uint8_t* bytes, model::SceneRecord& r) {
    // Replaces the whole record; the caller must have all 83 bytes at hand, as no length is
    // checked here.
    std::memcpy(&r, bytes, sizeof r);
    // The description is kept byte for byte: one that fills its field has no zero, and every
    // user of it stops at the field's end. The reel tag is ended within its fields.
    r.reel_id[sizeof r.reel_id - 1] = 0;
    r.reel_code[sizeof r.reel_code - 1] = 0;
    // A file written while a block was being chosen holds the block bit; outside a block
    // command it is clear.
    r.scene_flags &= static_cast<uint8_t>(~model::flag_in_block);
}

void scene_from_disk(bool is_log, const uint8_t* bytes, model::SceneRecord& r) {
    // Must come first: it overwrites all of r, and would bring back a tag zeroed earlier.
    scene_from_bytes(bytes, r);
    if (is_log) {
        std::memset(r.reel_id, 0, sizeof r.reel_id);
        std::memset(r.reel_code, 0, sizeof r.reel_code);
    }
}

void scene_retag(model::SceneRecord& r, const model::ReelInfo& file_reel, bool file_is_log) {
    // Zeroed first because field_put leaves the bytes after its ending zero alone, and a longer
    // old tag would remain there.
    std::memset(r.reel_id, 0, sizeof r.reel_id);
    std::memset(r.reel_code, 0, sizeof r.reel_code);
    if (!file_is_log) return;
    field_put(r.reel_id, field_view(file_reel.id_number, sizeof r.reel_id - 1));
    field_put(r.reel_code, field_view(file_reel.code, sizeof r.reel_code - 1));
}

void reel_from_disk(const uint8_t* bytes, size_t n, model::ReelInfo& r) {
    // With only 50 bytes given, those 50 are filled in and the other 88 stay zero.
    r = model::ReelInfo{};
    std::memcpy(&r, bytes, std::min(n, sizeof r));
    r.id_number[sizeof r.id_number - 1] = 0;
    r.code[sizeof r.code - 1] = 0;
    r.project[sizeof r.project - 1] = 0;
    r.producer[sizeof r.producer - 1] = 0;
    r.location[sizeof r.location - 1] = 0;
    r.client[sizeof r.client - 1] = 0;
}

void scene_to_bytes(const model::SceneRecord& r, const RecordStyle& style, bool selected, uint8_t (&out)[scene_size]) {
    // Colour and flags are changed in a copy, so writing a file leaves the list untouched.
    model::SceneRecord w = r;
    // The colour comes from the flags of r, with the block bit still in them even when clear_block
    // drops it from the written record.
    w.file_colour = model::scene_colour(r.scene_flags, style.colours, selected);
    if (style.clear_block) w.scene_flags &= static_cast<uint8_t>(~model::flag_in_block);
    std::memcpy(out, &w, sizeof out);
}

std::optional<LogFileRead> log_file_read(std::span<const uint8_t> bytes, size_t limit) {
    if (bytes.size() < static_cast<size_t>(header_size)) return std::nullopt;
    uint8_t head[header_size];
    std::memcpy(head, bytes.data(), sizeof head);
    const LogFileHeader header = header_decode(head);
    const std::optional<uint8_t> kind = header_check(header);
    if (!kind) return std::nullopt;
    LogFileRead got;
    LogFile& f = got.file;
    f.is_log = *kind == kind_log;
    const HeaderRate rate = header_rate(header);
    f.rate = rate.rate;
    got.rate_unknown = !rate.known;
    const std::span<const uint8_t> rest = bytes.subspan(header_size);
    reel_from_disk(rest.data(), std::min(rest.size(), static_cast<size_t>(reel_info_size)), f.reel);
    // A file that ends within or right after the reel information is still valid and gives no
    // scenes; this also keeps the subspan below in range.
    if (rest.size() <= static_cast<size_t>(reel_info_size)) return got;
    const std::span<const uint8_t> records = rest.subspan(reel_info_size);
    // 200 bytes hold two whole records; the remaining 34 are ignored.
    const size_t whole = records.size() / scene_size;
    // Compared before the cut to limit, so the caller can tell that scenes were left out.
    got.more = whole > limit;
    const size_t n = std::min(whole, limit);
    f.scenes.resize(n);
    for (size_t i = 0; i < n; ++i) scene_from_disk(f.is_log, records.data() + i * scene_size, f.scenes[i]);
    return got;
}

std::string log_file_bytes(std::span<const model::SceneRecord> scenes, const model::ReelInfo& reel, bool is_log,
                           const RecordStyle& style, model::FrameRate rate) {
    std::string b;
    // The exact final length, 324 bytes for two scenes, so the appends need no reallocation.
    b.reserve(log_file_size(static_cast<int>(scenes.size())));
    uint8_t header[header_size];
    header_encode(header, static_cast<int>(scenes.size()), is_log, rate);
    b.append(reinterpret_cast<const char*>(header), sizeof header);
    b.append(reinterpret_cast<const char*>(&reel), sizeof reel);
    uint8_t record[scene_size];
    for (size_t i = 0; i < scenes.size(); ++i) {
        // The selection is matched by place in the span given, so its indexes must count from the
        // first scene written.
        scene_to_bytes(scenes[i], style, style.selected.holds(static_cast<int>(i)), record);
        b.append(reinterpret_cast<const char*>(record), sizeof record);
    }
    return b;
}

std::string log_file_bytes(const LogFile& f, const RecordStyle& style) {
    return log_file_bytes(f.scenes, f.reel, f.is_log, style, f.rate);
}

}  // namespace zemra
