// CMX 3600 EDL: TITLE: and FCM: NON-DROP FRAME, then an event a scene, cut (C), its source in and
// out from the scene, the record times laid end to end from 01:00:00:00, both outs one frame past
// the last, and the description as a FROM CLIP NAME comment.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "interchange/interchange.h"
#include "interchange/rows.h"

namespace interchange {

namespace {

constexpr long record_start = 108000;  // 01:00:00:00
constexpr size_t edl_title_chars = 70;

std::string one_line(std::string_view utf8) {
    std::string c(detail::trim(utf8));
    for (char& ch : c)
        if (static_cast<unsigned char>(ch) < 32) ch = ' ';
    return c;
}

// The reel of an event: upper-case letters and digits of the reel code, or of the ID when there
// is no code, each other character '_', at most 8; AX when there is neither.
std::string edl_reel(const detail::Tape& t) {
    const std::string& from = t.code.empty() ? t.id : t.code;
    std::string reel;
    for (const char ch : from) {
        if (reel.size() == 8) break;
        const auto c = static_cast<unsigned char>(ch);
        reel += (c < 128 && std::isalnum(c)) ? static_cast<char>(std::toupper(c)) : '_';
    }
    return reel.empty() ? "AX" : reel;
}

// The channel of a record mode; a scene with no track counts as one with all of them.
const char* edl_channel(uint8_t flags) {
    switch (flags & model::record_mode_bits) {
        case model::flag_video: return "V";
        case model::flag_audio1: return "A";
        case model::flag_audio2: return "A2";
        case model::flag_audio1 | model::flag_audio2: return "AA";
        case model::flag_video | model::flag_audio1: return "B";
        case model::flag_video | model::flag_audio2: return "A2/V";
        default: return "AA/V";
    }
}

}  // namespace

EdlFiles export_edl(const Source& src, const ExportOptions& o, bool split) {
    EdlFiles result;
    const auto scenes = detail::exported_scenes(src.file, o);
    if (!split && scenes.size() > static_cast<size_t>(edl_max_events)) {
        result.error = std::to_string(scenes.size()) + " events, more than the " + std::to_string(edl_max_events) +
                       " an EDL holds (split them into several files)";
        return result;
    }
    const std::string title = one_line(pc_to_utf8(src.name));
    size_t next = 0;
    do {
        const size_t part = result.files.size() + 1;
        std::string t = part == 1 ? title : title + " " + std::to_string(part);
        if (t.size() > edl_title_chars) t.resize(edl_title_chars);
        std::string out = "TITLE: " + t + "\r\nFCM: NON-DROP FRAME\r\n";
        long record = record_start;
        for (int event = 1; event <= edl_max_events && next < scenes.size(); ++event, ++next) {
            const model::SceneRecord& s = *scenes[next].scene;
            const long in = detail::frames_of(s.in_point);
            const long length = std::max(0L, detail::end_frames(s) - std::max(0L, in));
            char line[160];
            std::snprintf(line, sizeof line, "\r\n%03d  %-8s %-5s C        %s %s %s %s\r\n", event,
                          edl_reel(detail::tape_of(src.file, s)).c_str(), edl_channel(s.scene_flags),
                          detail::label_of_frames(in).c_str(),
                          detail::label_of_frames(std::max(0L, in) + length).c_str(),
                          detail::label_of_frames(record).c_str(), detail::label_of_frames(record + length).c_str());
            out += line;
            const std::string name = one_line(pc_to_utf8(model::description_text(s)));
            if (!name.empty()) out += "* FROM CLIP NAME: " + name + "\r\n";
            record += length;
        }
        result.files.push_back(std::move(out));
    } while (next < scenes.size());
    return result;
}

}  // namespace interchange
