// OpenTimelineIO JSON: one timeline, one stack, one video track of a clip a scene. A clip's
// source range counts the 30-frame labels as frames at 29.97 a second (the rate the ALE gives);
// its name is the description and its media reference, missing, bears the tape's name.
#include <nlohmann/json.hpp>
#include <string>

#include "formats/fields.h"
#include "interchange/interchange.h"
#include "interchange/rows.h"

namespace interchange {

namespace {

using Json = nlohmann::ordered_json;
constexpr double otio_rate = 29.97;

Json rational_time(long frames) {
    return {{"OTIO_SCHEMA", "RationalTime.1"}, {"rate", otio_rate}, {"value", static_cast<double>(frames)}};
}

std::string utf8_field(const char* p, size_t n) { return pc_to_utf8(zemra::field_view(p, n)); }

Json reel_metadata(const zemra::LogFile& f) {
    const model::ReelInfo& r = f.reel;
    char date[16];
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", r.month, r.day, r.year);
    Json m = {{"kind", f.is_log ? "log" : "pick list"}};
    if (f.is_log) {
        m["reel_id"] = utf8_field(r.id_number, sizeof r.id_number);
        m["reel_code"] = utf8_field(r.code, sizeof r.code);
        m["project"] = utf8_field(r.project, sizeof r.project);
        m["producer"] = utf8_field(r.producer, sizeof r.producer);
        m["location"] = utf8_field(r.location, sizeof r.location);
        m["client"] = utf8_field(r.client, sizeof r.client);
        m["date"] = date;
    }
    return m;
}

}  // namespace

std::string export_otio(const Source& src, const ExportOptions& o) {
    Json clips = Json::array();
    for (const detail::Numbered& n : detail::exported_scenes(src.file, o)) {
        const model::SceneRecord& s = *n.scene;
        const detail::Tape t = detail::tape_of(src.file, s);
        const long in = std::max(0L, detail::frames_of(s.in_point));
        const long length = std::max(0L, detail::end_frames(s) - in);
        Json reference = {{"OTIO_SCHEMA", "MissingReference.1"},
                          {"metadata", Json::object()},
                          {"name", pc_to_utf8(scene_tape(src.file, s))},
                          {"available_range", nullptr}};
        Json zemra = {{"scene", n.position},
                      {"tracks", detail::tracks_word(s.scene_flags)},
                      {"marked", (s.scene_flags & model::flag_marked) != 0},
                      {"reel_id", pc_to_utf8(t.id)},
                      {"reel_code", pc_to_utf8(t.code)}};
        clips.push_back(
            {{"OTIO_SCHEMA", "Clip.1"},
             {"metadata", {{"zemra", std::move(zemra)}}},
             {"name", pc_to_utf8(model::description_text(s))},
             {"source_range",
              {{"OTIO_SCHEMA", "TimeRange.1"}, {"duration", rational_time(length)}, {"start_time", rational_time(in)}}},
             {"effects", Json::array()},
             {"markers", Json::array()},
             {"enabled", true},
             {"media_reference", std::move(reference)}});
    }
    const Json track = {{"OTIO_SCHEMA", "Track.1"}, {"metadata", Json::object()},   {"name", "V1"},
                        {"source_range", nullptr},  {"effects", Json::array()},     {"markers", Json::array()},
                        {"enabled", true},          {"children", std::move(clips)}, {"kind", "Video"}};
    const Json stack = {{"OTIO_SCHEMA", "Stack.1"}, {"metadata", Json::object()},      {"name", "tracks"},
                        {"source_range", nullptr},  {"effects", Json::array()},        {"markers", Json::array()},
                        {"enabled", true},          {"children", Json::array({track})}};
    const Json timeline = {{"OTIO_SCHEMA", "Timeline.1"},
                           {"metadata", {{"zemra", reel_metadata(src.file)}}},
                           {"name", src.name},
                           {"global_start_time", nullptr},
                           {"tracks", stack}};
    // A name that is not UTF-8 has each bad byte written as U+FFFD.
    return timeline.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace) + "\n";
}

}  // namespace interchange
