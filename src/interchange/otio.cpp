// OpenTimelineIO JSON: one timeline, one stack, one video track of a clip a scene. A clip's
// source range counts the 30-frame labels as frames at 29.97 a second (the rate the ALE gives);
// its name is the description and its media reference, missing, bears the tape's name.
//
// Written as it goes, a clip at a time, with the layout of a JSON library's dump of the whole
// document: two blanks of indent a level, each object's keys in byte order, numbers as the
// shortest text that reads back as the same double (an integral one with ".0"), strings in
// UTF-8 with only the JSON escapes (control characters as \u00xx), and each byte of a text that is
// not UTF-8 replaced by U+FFFD as such a dump does.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "formats/fields.h"
#include "interchange/interchange.h"
#include "interchange/rows.h"

namespace interchange {

namespace {

// The rate of a clip's times: 29.97 for the 30-frame labels, 25, 24 (or 24000/1001 for film at
// 23.976) and 30000/1001 for drop-frame.
double otio_rate(model::FrameRate r, bool film_23976) {
    switch (r) {
        case model::FrameRate::fps25: return 25;
        case model::FrameRate::fps24: return film_23976 ? 24000.0 / 1001.0 : 24;
        case model::FrameRate::fps2997df: return 30000.0 / 1001.0;
        case model::FrameRate::fps30: break;
    }
    return 29.97;
}

// The length of the well-formed UTF-8 character at s[i] (1 to 4), or 0 when there is none; then
// bad is how many bytes the malformed piece takes (its lead and the continuation bytes that fit).
size_t utf8_char(std::string_view s, size_t i, size_t& bad) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    if (c >= 0xE0 && c <= 0xEF) n = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    if (c >= 0xF0 && c <= 0xF4) n = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    bad = 1;
    if (n == 0) return 0;
    for (size_t k = 1; k < n; ++k) {
        if (i + k >= s.size()) return bad = k, 0;
        const unsigned char d = b(i + k);
        if (d < (k == 1 ? lo : 0x80) || d > (k == 1 ? hi : 0xBF)) return bad = k, 0;
    }
    return n;
}

// A JSON string of UTF-8 text.
void put_string(std::string& out, std::string_view s) {
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        // A run of plain characters at once.
        size_t j = i;
        while (j < s.size()) {
            const auto c = static_cast<unsigned char>(s[j]);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++j;
        }
        out.append(s.data() + i, j - i);
        i = j;
        if (i == s.size()) break;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            size_t bad = 0;
            const size_t n = utf8_char(s, i, bad);
            if (n > 0) {
                out.append(s.data() + i, n);
                i += n;
            } else {
                out += "\xEF\xBF\xBD";
                i += bad;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                char u[8];
                std::snprintf(u, sizeof u, "\\u%04x", c);
                out += u;
            }
        }
        ++i;
    }
    out += '"';
}

void put_pc_string(std::string& out, std::string_view pc, std::string& scratch) {
    scratch.clear();
    detail::append_pc_utf8(scratch, pc);
    put_string(out, scratch);
}

// A count of frames as the double it is written as: its digits and ".0".
void put_frames(std::string& out, long frames) {
    char d[24];
    const auto r = std::to_chars(d, d + sizeof d, frames);
    out.append(d, r.ptr);
    out += ".0";
}

}  // namespace

OtioWriter::OtioWriter(std::string name, const zemra::LogFile& head, const ExportOptions& o)
    : name_(std::move(name)), options_(o) {
    head_.is_log = head.is_log;
    head_.reel = head.reel;
    head_.rate = head.rate;
    rate_ = nlohmann::json(otio_rate(head.rate, o.film_23976)).dump();
}

void OtioWriter::begin(std::string& out) const {
    const model::ReelInfo& r = head_.reel;
    std::string s;
    out +=
        "{\n  \"OTIO_SCHEMA\": \"Timeline.1\",\n  \"global_start_time\": null,\n  \"metadata\": {\n"
        "    \"zemra\": {\n";
    if (head_.is_log) {
        char date[16];
        std::snprintf(date, sizeof date, "%02d/%02d/%02d", r.month, r.day, r.year);
        const auto field = [&](const char* key, const char* p, size_t n, bool last = false) {
            out += "      \"";
            out += key;
            out += "\": ";
            put_pc_string(out, zemra::field_view(p, n), s);
            out += last ? "\n" : ",\n";
        };
        field("client", r.client, sizeof r.client);
        out += "      \"date\": ";
        put_string(out, date);
        out += ",\n      \"kind\": \"log\",\n";
        field("location", r.location, sizeof r.location);
        field("producer", r.producer, sizeof r.producer);
        field("project", r.project, sizeof r.project);
        field("reel_code", r.code, sizeof r.code);
        field("reel_id", r.id_number, sizeof r.id_number, true);
    } else {
        out += "      \"kind\": \"pick list\"\n";
    }
    out += "    }\n  },\n  \"name\": ";
    put_string(out, name_);
    out +=
        ",\n  \"tracks\": {\n    \"OTIO_SCHEMA\": \"Stack.1\",\n    \"children\": [\n      {\n"
        "        \"OTIO_SCHEMA\": \"Track.1\",\n        \"children\": ";
}

void OtioWriter::scene(std::string& out, int position, const model::SceneRecord& s) {
    if (options_.marked_only && !(s.scene_flags & model::flag_marked)) return;
    const detail::Tape t = detail::tape_of(head_, s);
    const long in = std::max(0L, detail::frames_of(s.in_point, head_.rate));
    const long length = std::max(0L, detail::end_frames(s, head_.rate) - in);
    out += clips_++ == 0 ? "[\n" : ",\n";
    out +=
        "          {\n            \"OTIO_SCHEMA\": \"Clip.1\",\n            \"effects\": [],\n"
        "            \"enabled\": true,\n            \"markers\": [],\n            \"media_reference\": {\n"
        "              \"OTIO_SCHEMA\": \"MissingReference.1\",\n              \"available_range\": null,\n"
        "              \"metadata\": {},\n              \"name\": ";
    put_pc_string(out, scene_tape(head_, s), scratch_);
    out +=
        "\n            },\n            \"metadata\": {\n              \"zemra\": {\n"
        "                \"marked\": ";
    out += (s.scene_flags & model::flag_marked) ? "true" : "false";
    out += ",\n                \"reel_code\": ";
    put_pc_string(out, t.code, scratch_);
    out += ",\n                \"reel_id\": ";
    put_pc_string(out, t.id, scratch_);
    out += ",\n                \"scene\": ";
    char d[16];
    out.append(d, std::to_chars(d, d + sizeof d, position).ptr);
    out += ",\n                \"tracks\": \"";
    out += detail::tracks_word(s.scene_flags);
    out += "\"\n              }\n            },\n            \"name\": ";
    put_pc_string(out, model::description_text(s), scratch_);
    out +=
        ",\n            \"source_range\": {\n              \"OTIO_SCHEMA\": \"TimeRange.1\",\n"
        "              \"duration\": {\n                \"OTIO_SCHEMA\": \"RationalTime.1\",\n"
        "                \"rate\": ";
    out += rate_;
    out += ",\n                \"value\": ";
    put_frames(out, length);
    out +=
        "\n              },\n              \"start_time\": {\n"
        "                \"OTIO_SCHEMA\": \"RationalTime.1\",\n                \"rate\": ";
    out += rate_;
    out += ",\n                \"value\": ";
    put_frames(out, in);
    out += "\n              }\n            }\n          }";
}

void OtioWriter::end(std::string& out) const {
    out += clips_ == 0 ? "[]" : "\n        ]";
    out +=
        ",\n        \"effects\": [],\n        \"enabled\": true,\n        \"kind\": \"Video\",\n"
        "        \"markers\": [],\n        \"metadata\": {},\n        \"name\": \"V1\",\n"
        "        \"source_range\": null\n      }\n    ],\n    \"effects\": [],\n    \"enabled\": true,\n"
        "    \"markers\": [],\n    \"metadata\": {},\n    \"name\": \"tracks\",\n    \"source_range\": null\n"
        "  }\n}\n";
}

std::string export_otio(const Source& src, const ExportOptions& o) {
    OtioWriter w(src.name, src.file, o);
    std::string out;
    out.reserve(2048 + src.file.scenes.size() * 1300);
    w.begin(out);
    int position = 0;
    for (const model::SceneRecord& s : src.file.scenes) w.scene(out, ++position, s);
    w.end(out);
    return out;
}

}  // namespace interchange
