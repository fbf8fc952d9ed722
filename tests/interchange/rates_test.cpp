// The exports and imports at each frame rate: the rate's labels (';' before drop-frame's frames),
// ALE's FPS, the EDL's FCM and the timeline's rate, and round trips that give the same scenes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "formats/fields.h"
#include "interchange/interchange.h"

namespace {

using model::FrameRate;

// A scene from its in point and duration at the rate.
model::SceneRecord scene_at(FrameRate rate, model::Timecode in, model::Timecode duration, const char* desc) {
    model::SceneRecord r;
    r.in_point = in;
    r.duration = duration;
    model::out_from_duration(r, rate);
    r.scene_flags = model::default_record_mode;
    zemra::field_put(r.description, desc);
    return r;
}

// A log at the rate whose scenes cross a minute, a tenth minute and an hour, with its last frame
// of a second in the duration.
zemra::LogFile log_at(FrameRate rate) {
    const auto last = static_cast<int8_t>(model::frames_per_second(rate) - 1);
    zemra::LogFile f;
    f.rate = rate;
    zemra::field_put(f.reel.id_number, "R1");
    zemra::field_put(f.reel.code, "TAPE");
    f.scenes.push_back(scene_at(rate, {0, 0, 59, last}, {0, 0, 0, 3}, "Across a minute"));
    f.scenes.push_back(scene_at(rate, {0, 9, 59, 20}, {0, 0, 1, last}, "Across ten minutes"));
    f.scenes.push_back(scene_at(rate, {1, 59, 30, 2}, {0, 1, 0, 2}, "Across an hour"));
    return f;
}

struct RateCase {
    FrameRate rate;
    bool film;
    const char* fps;    // ALE
    const char* fcm;    // EDL
    double otio_rate;   // timeline
    const char* label;  // the first scene's out point as the exports write it (one frame past)
};

const RateCase rate_cases[] = {
    {FrameRate::fps30, false, "29.97", "NON-DROP FRAME", 29.97, "00:01:00:02"},
    {FrameRate::fps25, false, "25", "NON-DROP FRAME", 25, "00:01:00:02"},
    {FrameRate::fps24, false, "24", "NON-DROP FRAME", 24, "00:01:00:02"},
    {FrameRate::fps24, true, "23.976", "NON-DROP FRAME", 24000.0 / 1001.0, "00:01:00:02"},
    {FrameRate::fps2997df, false, "29.97", "DROP FRAME", 30000.0 / 1001.0, "00:01:00;04"},
};

void expect_same_scenes(const zemra::LogFile& got, const zemra::LogFile& want, const char* what) {
    EXPECT_EQ(got.rate, want.rate) << what;
    ASSERT_EQ(got.scenes.size(), want.scenes.size()) << what;
    for (size_t i = 0; i < want.scenes.size(); ++i) {
        EXPECT_EQ(got.scenes[i].in_point, want.scenes[i].in_point) << what << " " << i;
        EXPECT_EQ(got.scenes[i].out_point, want.scenes[i].out_point) << what << " " << i;
        EXPECT_EQ(got.scenes[i].duration, want.scenes[i].duration) << what << " " << i;
    }
}

TEST(RateExports, EachExportNamesTheRateAndWritesItsLabels) {
    for (const RateCase& c : rate_cases) {
        const zemra::LogFile f = log_at(c.rate);
        const interchange::ExportOptions o{.film_23976 = c.film};
        const std::string name = model::frame_rate_name(c.rate);
        const std::string ale = interchange::export_ale({"A.LOG", f}, o);
        EXPECT_NE(ale.find(std::string("\r\nFPS\t") + c.fps + "\r\n"), std::string::npos) << name << "\n" << ale;
        EXPECT_NE(ale.find(c.label), std::string::npos) << name << "\n" << ale;
        const interchange::EdlFiles edl = interchange::export_edl({"A.LOG", f}, o, false);
        ASSERT_EQ(edl.error, "") << name;
        EXPECT_NE(edl.files[0].find(std::string("\r\nFCM: ") + c.fcm + "\r\n"), std::string::npos) << name;
        EXPECT_NE(edl.files[0].find(c.label), std::string::npos) << name << "\n" << edl.files[0];
        const auto otio = nlohmann::json::parse(interchange::export_otio({"A.LOG", f}, o));
        const auto& clip = otio["tracks"]["children"][0]["children"][0];
        EXPECT_DOUBLE_EQ(clip["source_range"]["start_time"]["rate"].get<double>(), c.otio_rate) << name;
        // the first clip starts at its frame count at the rate
        EXPECT_DOUBLE_EQ(clip["source_range"]["start_time"]["value"].get<double>(),
                         static_cast<double>(model::timecode_frames(f.scenes[0].in_point, c.rate)))
            << name;
    }
}

TEST(RateExports, AleAndCsvReadBackTheSameScenesAtEachRate) {
    for (const RateCase& c : rate_cases) {
        const zemra::LogFile f = log_at(c.rate);
        const std::string name = model::frame_rate_name(c.rate);
        const interchange::ExportOptions o{.film_23976 = c.film};
        const interchange::Imported ale = interchange::import_ale(interchange::export_ale({"A.LOG", f}, o), true);
        ASSERT_TRUE(ale.file) << name << ": " << ale.error;
        expect_same_scenes(*ale.file, f, "ALE");
        const std::string csv = interchange::export_csv({"A.LOG", f}, o);
        if (model::is_drop_frame(c.rate)) {
            EXPECT_NE(csv.find("00:00:59;29"), std::string::npos) << csv;
        }
        const interchange::Imported back = interchange::import_csv(csv, true, c.rate);
        ASSERT_TRUE(back.file) << name << ": " << back.error;
        expect_same_scenes(*back.file, f, "CSV");
    }
    // Frame 29 is no label at 25 frames: the CSV of a 30-frame log read at 25 is refused at its
    // first scene's row.
    const std::string csv30 = interchange::export_csv({"A.LOG", log_at(FrameRate::fps30)}, {});
    EXPECT_EQ(interchange::import_csv(csv30, true, FrameRate::fps25).error,
              "row 2: In \"00:00:59:29\" is not a time code HH:MM:SS:FF");
}

}  // namespace
