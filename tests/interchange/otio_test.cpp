/*
 * Checks the OTIO export in two ways: by parsing its JSON and comparing it with the scenes it came
 * from, and by comparing its raw text with a reference writer's. SchemaCheck walks a parsed
 * document from the timeline down through the stack, tracks and clips to the media references, and
 * names a wrong key by a path such as "track 0 clip 3.source_range". Its checks are EXPECTs, which
 * record a failure and go on, so has() also tells its callers whether a key may be looked up. The
 * logs come from a seeded generator or are built by hand where an exact value matters.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "formats/fields.h"
#include "interchange/generated_log.h"
#include "interchange/interchange.h"
#include "interchange/otio_reference.h"

namespace {

using Json = nlohmann::json;
using ictest::scene_of;

// The keys the published schema requires of each object, checked as the reader of the format
// would: the schema name and version, each key there with a value of its type.
class SchemaCheck {
public:
    void rational_time(const Json& j, const std::string& at) {
        schema(j, "RationalTime.1", at);
        number(j, "rate", at);
        number(j, "value", at);
    }
    void time_range(const Json& j, const std::string& at) {
        schema(j, "TimeRange.1", at);
        // operator[] on a const Json must not be given a missing key, so has() both reports the
        // gap and keeps the lookup from running.
        if (has(j, "start_time", at)) rational_time(j["start_time"], at + ".start_time");
        if (has(j, "duration", at)) rational_time(j["duration"], at + ".duration");
    }
    // The key has to be there even when there is no range: null passes, an absent key fails.
    void optional_range(const Json& j, const char* key, const std::string& at) {
        if (has(j, key, at) && !j[key].is_null()) time_range(j[key], at + "." + key);
    }
    void item(const Json& j, const std::string& at) {
        string(j, "name", at);
        object(j, "metadata", at);
        array(j, "effects", at);
        array(j, "markers", at);
        EXPECT_TRUE(j.contains("enabled") && j["enabled"].is_boolean()) << at << ".enabled";
    }
    void media_reference(const Json& j, const std::string& at) {
        const std::string s = j.value("OTIO_SCHEMA", "");
        EXPECT_TRUE(s == "ExternalReference.1" || s == "MissingReference.1") << at << ": " << s;
        string(j, "name", at);
        object(j, "metadata", at);
        optional_range(j, "available_range", at);
        if (s == "ExternalReference.1") string(j, "target_url", at);
    }
    void clip(const Json& j, const std::string& at) {
        const std::string s = j.value("OTIO_SCHEMA", "");
        EXPECT_TRUE(s == "Clip.1" || s == "Clip.2") << at << ": " << s;
        item(j, at);
        if (has(j, "source_range", at)) time_range(j["source_range"], at + ".source_range");
        if (s == "Clip.1" && has(j, "media_reference", at))
            media_reference(j["media_reference"], at + ".media_reference");
        // Clip.2 holds its references in an object, and active_media_reference_key names the entry
        // in use; that entry alone is checked, under the clip's own path.
        if (s == "Clip.2" && has(j, "media_references", at) && has(j, "active_media_reference_key", at))
            media_reference(j["media_references"][j["active_media_reference_key"].get<std::string>()], at);
    }
    // Shared by the stack and the tracks. The children are only checked to be an array here,
    // because timeline() knows what each level holds and walks them itself.
    void composition(const Json& j, const char* schema_name, const std::string& at) {
        schema(j, schema_name, at);
        item(j, at);
        optional_range(j, "source_range", at);
        array(j, "children", at);
    }
    void timeline(const Json& j) {
        schema(j, "Timeline.1", "timeline");
        string(j, "name", "timeline");
        object(j, "metadata", "timeline");
        if (has(j, "global_start_time", "timeline") && !j["global_start_time"].is_null())
            rational_time(j["global_start_time"], "timeline.global_start_time");
        if (!has(j, "tracks", "timeline")) return;
        const Json& stack = j["tracks"];
        composition(stack, "Stack.1", "stack");
        for (size_t t = 0; t < stack["children"].size(); ++t) {
            const Json& track = stack["children"][t];
            const std::string at = "track " + std::to_string(t);
            composition(track, "Track.1", at);
            EXPECT_TRUE(track.value("kind", "") == "Video" || track.value("kind", "") == "Audio") << at;
            // Every child of a track is checked as a clip, so a gap or a transition would fail on
            // its schema name.
            for (size_t c = 0; c < track["children"].size(); ++c)
                clip(track["children"][c], at + " clip " + std::to_string(c));
        }
    }

private:
    bool has(const Json& j, const char* key, const std::string& at) {
        EXPECT_TRUE(j.is_object() && j.contains(key)) << at << " lacks " << key;
        return j.is_object() && j.contains(key);
    }
    void schema(const Json& j, const char* name, const std::string& at) {
        EXPECT_EQ(j.value("OTIO_SCHEMA", ""), name) << at;
    }
    void string(const Json& j, const char* key, const std::string& at) {
        if (has(j, key, at)) {
            EXPECT_TRUE(j[key].is_string()) << at << "." << key;
        }
    }
    void number(const Json& j, const char* key, const std::string& at) {
        if (has(j, key, at)) {
            EXPECT_TRUE(j[key].is_number()) << at << "." << key;
        }
    }
    void object(const Json& j, const char* key, const std::string& at) {
        if (has(j, key, at)) {
            EXPECT_TRUE(j[key].is_object()) << at << "." << key;
        }
    }
    void array(const Json& j, const char* key, const std::string& at) {
        if (has(j, key, at)) {
            EXPECT_TRUE(j[key].is_array()) << at << "." << key;
        }
    }
};

// Counts 30 frames to the second with no dropped numbers, which is what the export must write for
// the generated logs: {0, 1, 0, 2} gives 60 * 30 + 2 = 1802.
long frames(const model::Timecode& t) { return ((t.hours * 60L + t.minutes) * 60 + t.seconds) * 30 + t.frames; }

TEST(OtioExport, EveryGeneratedListIsATimelineOfOneVideoTrackOfAClipAScene) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        ictest::Generator g(seed);
        // Seeds 10 and 20 ask for model::max_scenes, the rest for a size drawn from the generator
        // itself, so the seed alone decides the log.
        const zemra::LogFile f = g.file(seed % 2 == 0, seed % 10 == 0 ? model::max_scenes : g.below(40));
        const Json j = Json::parse(interchange::export_otio({"Rüti é" + std::to_string(seed), f}, {}));
        SchemaCheck().timeline(j);
        EXPECT_EQ(j["name"], "Rüti é" + std::to_string(seed)) << "the name is UTF-8 already";
        ASSERT_EQ(j["tracks"]["children"].size(), 1u);
        const Json& clips = j["tracks"]["children"][0]["children"];
        EXPECT_EQ(j["tracks"]["children"][0]["kind"], "Video");
        ASSERT_EQ(clips.size(), f.scenes.size());
        for (size_t i = 0; i < f.scenes.size(); ++i) {
            const model::SceneRecord& s = f.scenes[i];
            const Json& c = clips[i];
            EXPECT_EQ(c["name"], interchange::pc_to_utf8(model::description_text(s)));
            EXPECT_EQ(c["source_range"]["start_time"]["value"].get<double>(), frames(s.in_point));
            EXPECT_EQ(c["source_range"]["duration"]["value"].get<double>(), frames(s.duration));
            // The rate is compared exactly with the literal 29.97, not with 30000/1001, while the
            // values above count whole frames at 30 a second.
            EXPECT_EQ(c["source_range"]["start_time"]["rate"].get<double>(), 29.97);
            EXPECT_EQ(c["source_range"]["duration"]["rate"].get<double>(), 29.97);
            EXPECT_EQ(c["media_reference"]["name"], interchange::pc_to_utf8(interchange::scene_tape(f, s)));
            EXPECT_EQ(c["metadata"]["zemra"]["scene"], i + 1);
            // The mask is turned into a bool because the JSON value is a boolean, and the library
            // does not hold true equal to a number such as the flag's bit.
            EXPECT_EQ(c["metadata"]["zemra"]["marked"], (s.scene_flags & model::flag_marked) != 0);
        }
    }
}

TEST(OtioExport, ANameThatIsNotUtf8IsWrittenWithReplacementCharacters) {
    // 0x82 cannot start a UTF-8 sequence, so it alone is replaced and the letters around it stay.
    // The log is empty as well, and still has to export as a document that parses.
    const Json j = Json::parse(interchange::export_otio({"A\x82.LOG", {}}, {}));
    EXPECT_EQ(j["name"], "A\uFFFD.LOG");
}

TEST(OtioExport, MarkedOnlyKeepsTheMarkedScenesWithTheirPlaces) {
    zemra::LogFile f;
    zemra::field_put(f.reel.id_number, "R7");
    zemra::field_put(f.reel.project, "Dock");
    f.scenes.push_back(scene_of({0, 0, 0, 0}, {0, 0, 1, 0}, model::flag_video, "a"));
    f.scenes.push_back(scene_of({0, 0, 1, 0}, {0, 0, 1, 0}, model::flag_video | model::flag_marked, "b"));
    const Json j = Json::parse(interchange::export_otio({"M.LOG", f}, {.marked_only = true}));
    const Json& clips = j["tracks"]["children"][0]["children"];
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0]["name"], "b");
    // The number is the scene's place in the whole log, counted from 1; its place among the
    // exported clips would be 1.
    EXPECT_EQ(clips[0]["metadata"]["zemra"]["scene"], 2);
    EXPECT_EQ(clips[0]["media_reference"]["name"], "R7");
    EXPECT_EQ(j["metadata"]["zemra"]["project"], "Dock");
    EXPECT_EQ(j["metadata"]["zemra"]["date"], "00/00/00");
}

// Written as it goes, the export is byte for byte the document the JSON library builds whole:
// every kind, rate and option, texts with every PC character, names that are not UTF-8.
TEST(OtioExport, WrittenAsItGoesItIsTheWholeDocumentsDumpByteForByte) {
    const model::FrameRate rates[] = {model::FrameRate::fps30, model::FrameRate::fps25, model::FrameRate::fps24,
                                      model::FrameRate::fps2997df};
    const char* names[] = {
        "R.LOG", "Rüti é\"\\\x01\x7F.LOG", "A\x82.LOG", "\xC3", "\xE0\x80x\xED\xA0\x80\xF4\x90\xF0\x9F\x98\x80", ""};
    // The seed also shifts the bytes put in the first description: 58 to 115 for seed 1, 116 to
    // 173 for seed 2, wrapping past 255. Five neighbouring seeds with scenes therefore pass
    // through all 256 values.
    for (unsigned seed = 1; seed <= 24; ++seed) {
        ictest::Generator g(seed);
        zemra::LogFile f = g.file(seed % 2 == 0, seed % 12 == 0 ? model::max_scenes : g.below(40));
        f.rate = rates[seed % 4];
        zemra::field_put(f.reel.client, g.pc_text(30));
        // Months run up to 24 and the day is negative, so both writers must also agree on dates no
        // calendar holds.
        f.reel.month = static_cast<int8_t>(seed), f.reel.day = -3, f.reel.year = 27;
        // Every PC character, control characters among them, in some description.
        if (!f.scenes.empty())
            for (size_t i = 0; i < 58; ++i) f.scenes[0].description[i] = static_cast<char>(seed * 58 + i);
        for (const interchange::ExportOptions o :
             {interchange::ExportOptions{}, interchange::ExportOptions{.marked_only = true, .film_23976 = true}}) {
            const interchange::Source src{names[seed % 6], f};
            // Compared as text, unlike the parsed documents above, so key order, spacing and the
            // form of numbers count too.
            EXPECT_EQ(interchange::export_otio(src, o), ictest::reference_otio(src, o)) << "seed " << seed;
        }
    }
}

}  // namespace
