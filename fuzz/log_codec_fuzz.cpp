// Arbitrary bytes as a whole log or pick list read by the codec alone (the first byte chooses the
// limit of scenes and the colours of a write): a file is taken only with a header this program
// reads; no more scenes than whole records or than the limit, the rest said; every scene without
// the block bit, its reel tag ended within its fields and, from a log, empty. Written again and
// read back it gives the same file, each colour byte from its mark; its texts end their lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "formats/log_format.h"
#include "formats/text_output.h"
#include "seeds.h"

namespace {

using zm_fuzz::check;

using zm_fuzz::ended;

std::string seed(uint8_t major, uint8_t kind, int n, size_t extra) {
    std::string b(158, '\0');
    b[0] = static_cast<char>(major), b[1] = 1, b[2] = static_cast<char>(kind);
    b[3] = static_cast<char>(n);
    std::memcpy(&b[20], "R7\0\0CAM-A", 9);
    for (int i = 0; i < n; ++i) {
        std::string r(83, '\0');
        r[12] = static_cast<char>(0x1F & (i * 3));
        std::snprintf(&r[14], 57, "Scene %d", i);
        std::memcpy(&r[72], "ID9", 3);
        b += r;
    }
    return std::string(1, '\x05') + b + std::string(extra, 'x');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zm_fuzz::write_seeds_if_asked({seed(3, 26, 4, 0), seed(2, 53, 3, 40), seed(3, 53, 0, 0), seed(3, 26, 7, 82)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 + zemra::log_file_size(model::max_scenes + 20)) return 0;
    const size_t limit = data[0] % 8 == 0 ? model::max_scenes : data[0] % 8;
    const model::SceneColours colours{static_cast<uint8_t>(data[0] ^ 0x55), static_cast<uint8_t>(data[0] ^ 0xAA),
                                      static_cast<uint8_t>(data[0])};
    const std::span<const uint8_t> file(data + 1, size - 1);
    const auto got = zemra::log_file_read(file, limit);
    const bool header_ok = file.size() >= 20 && [&] {
        uint8_t head[20];
        std::memcpy(head, file.data(), sizeof head);
        return zemra::header_check(zemra::header_decode(head)).has_value();
    }();
    check(got.has_value() == header_ok, "a file taken or refused against its header");
    if (!got) return 0;
    const zemra::LogFile& f = got->file;
    const size_t records = file.size() >= 158 ? (file.size() - 158) / 83 : 0;
    check(f.scenes.size() == std::min(records, limit), "not the whole records up to the limit");
    check(got->more == (records > limit), "records past the limit not said");
    check(f.is_log == (file[2] == zemra::kind_log), "the kind is not the header's");
    check(got->rate_unknown == (file[5] > 3), "a rate byte no rate has not said");
    check(static_cast<uint8_t>(f.rate) == (file[5] > 3 ? 0 : file[5]), "the rate is not the header's");
    for (const model::SceneRecord& r : f.scenes) {
        check(!(r.scene_flags & model::flag_in_block), "a scene read holds the block bit");
        check(ended(r.reel_id, sizeof r.reel_id) && ended(r.reel_code, sizeof r.reel_code),
              "a tag runs past its field");
        if (f.is_log) check(r.reel_id[0] == 0 && r.reel_code[0] == 0, "a log's scene keeps a tag");
    }

    const zemra::RecordStyle style{colours, {0, static_cast<int>(data[0] % 3)}, (data[0] & 8) != 0};
    const std::string bytes = zemra::log_file_bytes(f, style);
    check(bytes.size() == zemra::log_file_size(static_cast<int>(f.scenes.size())), "not the size of the scenes");
    const auto back = zemra::log_file_read({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    check(back && back->file.is_log == f.is_log && !back->more, "a written file does not read back");
    check(back->file.rate == f.rate && !back->rate_unknown && static_cast<uint8_t>(bytes[5]) == uint8_t(f.rate),
          "the rate changed in writing");
    check(std::memcmp(&back->file.reel, &f.reel, sizeof f.reel) == 0, "the reel information changed");
    check(back->file.scenes.size() == f.scenes.size(), "scenes lost in writing");
    for (size_t i = 0; i < f.scenes.size(); ++i) {
        model::SceneRecord want = f.scenes[i];
        want.file_colour = model::scene_colour(want.scene_flags, colours, style.selected.holds(static_cast<int>(i)));
        check(std::memcmp(&back->file.scenes[i], &want, sizeof want) == 0, "a scene changed in writing");
    }

    for (const auto& texts :
         {zemra::text_file_texts(f.scenes, f.reel, data[0] & 1), zemra::merge_file_texts(f.scenes, data[0] & 2)})
        for (const std::string& t : texts) {
            check(!t.empty() && t.back() == '\n', "a text does not end its line");
            const std::string dos = zemra::dos_text_bytes(t);
            check(dos.size() == t.size() + static_cast<size_t>(std::count(t.begin(), t.end(), '\n')), "CR LF");
        }
    return 0;
}
