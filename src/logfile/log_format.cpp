#include "logfile/log_format.h"

#include <algorithm>
#include <cstring>

#include "screen/screen.h"
#include "screen/text.h"

namespace zemra {

void header_encode(uint8_t (&buf)[header_size], int count, bool is_log) {
    std::memset(buf, 0, sizeof buf);
    buf[0] = 3;
    buf[1] = 1;
    buf[2] = is_log ? kind_log : kind_pick;
    const auto n = static_cast<uint16_t>(count);
    buf[3] = static_cast<uint8_t>(n & 0xFF);
    buf[4] = static_cast<uint8_t>(n >> 8);
}

LogFileHeader header_decode(const uint8_t (&bytes)[header_size]) {
    LogFileHeader h;
    h.version_major = static_cast<int8_t>(bytes[0]);
    h.version_minor = static_cast<int8_t>(bytes[1]);
    h.kind = bytes[2];
    h.scenes_written = static_cast<uint16_t>(bytes[3] | bytes[4] << 8);
    return h;
}

int header_check(const LogFileHeader& h) {
    if (h.version_major < 2 || h.version_minor > 13) return -1;
    if (h.kind == kind_log || h.kind == kind_pick) return h.kind;
    return -1;
}

void scene_from_bytes(const uint8_t* bytes, model::SceneRecord& r) {
    std::memcpy(&r, bytes, sizeof r);
    // The description is kept byte for byte: one that fills its field has no zero, and every
    // user of it stops at the field's end. The reel tag is ended within its fields.
    r.reel_id[sizeof r.reel_id - 1] = 0;
    r.reel_code[sizeof r.reel_code - 1] = 0;
    // A file written while a block was being chosen holds the block bit; outside a block
    // command it is clear.
    r.scene_flags &= static_cast<uint8_t>(~model::flag_in_block);
}

void scene_from_disk(const screen::ColourSet& colours, bool is_log, const uint8_t* bytes, model::SceneRecord& r) {
    scene_from_bytes(bytes, r);
    r.display_colour = (r.scene_flags & model::flag_marked) ? colours.marked : colours.normal;
    if (is_log) {
        std::memset(r.reel_id, 0, sizeof r.reel_id);
        std::memset(r.reel_code, 0, sizeof r.reel_code);
    }
}

void scene_retag(model::SceneRecord& r, const model::ReelInfo& file_reel, bool file_is_log) {
    std::memset(r.reel_id, 0, sizeof r.reel_id);
    std::memset(r.reel_code, 0, sizeof r.reel_code);
    if (!file_is_log) return;
    screen::copy_field(r.reel_id, screen::field_text(file_reel.id_number, sizeof r.reel_id - 1));
    screen::copy_field(r.reel_code, screen::field_text(file_reel.code, sizeof r.reel_code - 1));
}

void reel_from_disk(const uint8_t* bytes, size_t n, model::ReelInfo& r) {
    r = model::ReelInfo{};
    std::memcpy(&r, bytes, std::min(n, sizeof r));
    r.id_number[sizeof r.id_number - 1] = 0;
    r.code[sizeof r.code - 1] = 0;
    r.project[sizeof r.project - 1] = 0;
    r.producer[sizeof r.producer - 1] = 0;
    r.location[sizeof r.location - 1] = 0;
    r.client[sizeof r.client - 1] = 0;
}

}  // namespace zemra
