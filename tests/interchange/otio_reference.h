// The OpenTimelineIO export as it was built before it was written as it goes: the whole
// document made with the JSON library and dumped. The export's bytes are checked against it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "formats/fields.h"
#include "interchange/interchange.h"
#include "interchange/rows.h"

namespace ictest {

using interchange::ExportOptions;
using interchange::pc_to_utf8;
using interchange::scene_tape;
using interchange::Source;
namespace detail = interchange::detail;

namespace otio_reference {

using Json = nlohmann::json;
// The rate of a clip's times: 29.97 for the 30-frame labels, 25, 24 (or 24000/1001 for film at
// 23.976) and 30000/1001 for drop-frame.
inline double otio_rate(model::FrameRate r, bool film_23976) {
    // The film choice matters for fps24 alone, where it gives 24000/1001, about 23.976. There is
    // no default case: fps30 leaves the switch and takes the 29.97 below.
    switch (r) {
        case model::FrameRate::fps25: return 25;
        case model::FrameRate::fps24: return film_23976 ? 24000.0 / 1001.0 : 24;
        case model::FrameRate::fps2997df: return 30000.0 / 1001.0;
        case model::FrameRate::fps30: break;
    }
    return 29.97;
}

inline Json rational_time(long frames, double rate) {
    Json t(Json::value_t::object);
    t["OTIO_SCHEMA"] = "RationalTime.1";
    t["rate"] = rate;
    // Stored as a double so that the dump writes 300 frames as 300.0. A whole number would be
    // written as 300, and the bytes would no longer match.
    t["value"] = static_cast<double>(frames);
    return t;
}

// What every item of a timeline has: its schema, name, metadata, effects, markers and whether it
// is enabled.
inline Json item(const char* schema, std::string name) {
    // nlohmann::json keeps the keys of an object sorted, so the order of these assignments does
    // not show in the dump. A key added or left out does.
    Json j(Json::value_t::object);
    j["OTIO_SCHEMA"] = schema;
    j["name"] = std::move(name);
    j["metadata"] = Json::object();
    j["effects"] = Json::array();
    j["markers"] = Json::array();
    j["enabled"] = true;
    return j;
}

// The length is passed along because a text may fill its field and leave no closing zero.
inline std::string utf8_field(const char* p, size_t n) { return pc_to_utf8(zemra::field_view(p, n)); }

inline Json reel_metadata(const zemra::LogFile& f) {
    const model::ReelInfo& r = f.reel;
    // Large enough for any int8_t values: three numbers of up to 4 characters, two slashes and the
    // closing zero make 15.
    char date[16];
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", r.month, r.day, r.year);
    // The inner braces make a pair of key and value, so the library builds an object. A pick list
    // gets this one key and no reel fields.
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

}  // namespace otio_reference

inline std::string reference_otio(const Source& src, const ExportOptions& o) {
    using namespace otio_reference;
    Json clips = Json::array();
    // The scenes come already chosen by the options, together with the position that is written as
    // the scene's number.
    for (const detail::Numbered& n : detail::exported_scenes(src.file, o)) {
        const model::SceneRecord& s = *n.scene;
        const detail::Tape t = detail::tape_of(src.file, s);
        const long in = std::max(0L, detail::frames_of(s.in_point, src.file.rate));
        // Both values are held at 0 or above, so a scene that ends before it starts gets a length
        // of 0 and not a negative one.
        const long length = std::max(0L, detail::end_frames(s, src.file.rate) - in);
        Json clip = item("Clip.1", pc_to_utf8(model::description_text(s)));
        // Asking for a key that is absent adds it as null, and the first assignment through the
        // reference turns it into an object.
        Json& range = clip["source_range"];
        range["OTIO_SCHEMA"] = "TimeRange.1";
        const double rate = otio_rate(src.file.rate, o.film_23976);
        range["start_time"] = rational_time(in, rate);
        range["duration"] = rational_time(length, rate);
        Json& reference = clip["media_reference"];
        reference["OTIO_SCHEMA"] = "MissingReference.1";
        reference["metadata"] = Json::object();
        // The reference names the tape the scene is on and points to no media file.
        reference["name"] = pc_to_utf8(scene_tape(src.file, s));
        reference["available_range"] = nullptr;
        // The metadata object is already there from item, and the scene's own values go under one
        // key in it.
        Json& zemra = clip["metadata"]["zemra"];
        zemra["scene"] = n.position;
        zemra["tracks"] = detail::tracks_word(s.scene_flags);
        zemra["marked"] = (s.scene_flags & model::flag_marked) != 0;
        zemra["reel_id"] = pc_to_utf8(t.id);
        zemra["reel_code"] = pc_to_utf8(t.code);
        // The clip is moved away here, so the references into it taken above must not be used
        // after this line.
        clips.push_back(std::move(clip));
    }
    Json track = item("Track.1", "V1");
    track["kind"] = "Video";
    track["source_range"] = nullptr;
    // Moves the finished clips into the one track, so the list is not copied, and clips must not
    // be read afterwards.
    track["children"] = std::move(clips);
    Json stack = item("Stack.1", "tracks");
    stack["source_range"] = nullptr;
    stack["children"] = Json::array();
    stack["children"].push_back(std::move(track));
    Json timeline(Json::value_t::object);
    timeline["OTIO_SCHEMA"] = "Timeline.1";
    // The name goes in as it stands, without the change from PC characters that the descriptions
    // get, which is why the dump has to cope with bytes that are not UTF-8.
    timeline["name"] = src.name;
    timeline["metadata"]["zemra"] = reel_metadata(src.file);
    timeline["global_start_time"] = nullptr;
    timeline["tracks"] = std::move(stack);
    // A name that is not UTF-8 has each bad byte written as U+FFFD.
    return timeline.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace) + "\n";
}

}  // namespace ictest
