// CMX 3600 EDL: TITLE: and FCM: NON-DROP FRAME, then an event a scene, cut (C), its source in and
// out from the scene, the record times laid end to end from 01:00:00:00, both outs one frame past
// the last, and the description as a FROM CLIP NAME comment.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/interchange.h"
#include "interchange/rows.h"

namespace interchange {

namespace {

// The record times run from 01:00:00:00 to the day's last frame (23:59:59:29 at 30) at the log's
// rate.
long record_start_of(model::FrameRate r) { return model::frames_per_hour(r); }
long record_last_of(model::FrameRate r) { return 24L * model::frames_per_hour(r) - 1; }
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
    // Each file's events: at most 999, their record times within the day from 01:00:00:00.
    struct Event {
        const model::SceneRecord* scene;
        long in, length;
    };
    std::vector<std::vector<Event>> files(1);
    const model::FrameRate rate = src.file.rate;
    const long record_start = record_start_of(rate), record_last = record_last_of(rate);
    const std::string last_label = detail::label_of_frames(record_last, rate);
    long record = record_start;
    for (const detail::Numbered& n : scenes) {
        const model::SceneRecord& s = *n.scene;
        const long in = std::max(0L, detail::frames_of(s.in_point, rate));
        const long length = std::max(0L, detail::end_frames(s, rate) - in);
        if (record_start + length > record_last) {
            result.error = "scene " + std::to_string(n.position) + " runs " + detail::label_of_frames(length, rate) +
                           ", longer than the record time of an EDL from 01:00:00:00 to " + last_label;
            return result;
        }
        if (files.back().size() == static_cast<size_t>(edl_max_events) || record + length > record_last) {
            if (!split) {
                result.error =
                    files.back().size() == static_cast<size_t>(edl_max_events)
                        ? std::to_string(scenes.size()) + " events, more than the " + std::to_string(edl_max_events) +
                              " an EDL holds (split them into several files)"
                        : "the events run past " + last_label + " of record time from 01:00:00:00 at scene " +
                              std::to_string(n.position) + " (split them into several files)";
                return result;
            }
            files.emplace_back();
            record = record_start;
        }
        files.back().push_back({&s, in, length});
        record += length;
    }
    const std::string title = one_line(src.name);
    for (size_t k = 0; k < files.size(); ++k) {
        // The number of a split file stays; the name before it is cut at a character's start.
        const std::string number = k == 0 ? std::string() : " " + std::to_string(k + 1);
        std::string t = title;
        if (t.size() + number.size() > edl_title_chars) {
            size_t cut = edl_title_chars - number.size();
            while (cut > 0 && (static_cast<uint8_t>(t[cut]) & 0xC0) == 0x80) --cut;
            t.resize(cut);
        }
        t += number;
        std::string out =
            "TITLE: " + t + (model::is_drop_frame(rate) ? "\r\nFCM: DROP FRAME\r\n" : "\r\nFCM: NON-DROP FRAME\r\n");
        record = record_start;
        int event = 0;
        for (const Event& e : files[k]) {
            char line[160];
            std::snprintf(line, sizeof line, "\r\n%03d  %-8s %-5s C        %s %s %s %s\r\n", ++event,
                          edl_reel(detail::tape_of(src.file, *e.scene)).c_str(), edl_channel(e.scene->scene_flags),
                          detail::label_of_frames(e.in, rate).c_str(),
                          detail::label_of_frames(e.in + e.length, rate).c_str(),
                          detail::label_of_frames(record, rate).c_str(),
                          detail::label_of_frames(record + e.length, rate).c_str());
            out += line;
            const std::string name = one_line(pc_to_utf8(model::description_text(*e.scene)));
            if (!name.empty()) out += "* FROM CLIP NAME: " + name + "\r\n";
            record += e.length;
        }
        result.files.push_back(std::move(out));
    }
    return result;
}

}  // namespace interchange
