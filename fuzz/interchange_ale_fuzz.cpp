// Arbitrary bytes as an ALE to import (the first byte chooses a log or a pick list): either a list
// or one line of error, never both; at most 500 scenes, each with time codes a label holds and its
// duration its out point less its in point, no bit but the mark and the tracks, its tag ended
// (empty in a log). Exported as ALE, it imports again with the same time codes, tracks, mark and
// tags (a log's reel), and the descriptions and tags with their control characters as blanks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/fields.h"
#include "interchange/interchange.h"
#include "seeds.h"

namespace {

using zm_fuzz::check;

// A label of the rate: hours 0-99, the rate's frames, none of drop-frame's skipped labels.
bool label(const model::Timecode& t, model::FrameRate rate) {
    return t.hours >= 0 && t.hours <= 99 && model::timecode_label_exists(t, rate);
}

std::string blanked(std::string_view s) {
    std::string b(s);
    for (char& c : b)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string top = "Heading\r\nFIELD_DELIM\tTABS\r\nVIDEO_FORMAT\tNTSC\r\nFPS\t29.97\r\n\r\nColumn\r\n";
    zm_fuzz::write_seeds_if_asked({
        "\x01" + top + "Name\tTracks\tStart\tEnd\tDuration\tTape\tDescription\r\n\r\nData\r\n" +
            "Intro\tVA1\t01:02:03:04\t01:02:13:04\t00:00:10:00\tR7/CAM-A\tIntro\r\n" +
            "Scene 2\tVA1A2\t01:02:13:04\t01:02:18:19\t00:00:05:15\tR7/CAM-A\t\r\n",
        "\x01" + top + "Name\tTracks\tStart\tEnd\tDuration\tTape\tDescription\tMarked\r\n\r\nData\r\n" +
            "Intro\tVA1\t01:02:03:04\t01:02:13:04\t00:00:10:00\tR7/CAM-A\tIntro\tYes\r\n" +
            "Scene 2\tV\t01:02:13:04\t01:02:18:19\t00:00:05:15\tR7/CAM-A\t\tNo\r\n" +
            "x\tA1\t01:02:18:19\t01:02:18:20\t\tR7/CAM-A\t\tmaybe\r\n",
        std::string(1, '\0') + top + "Name\tSource File\tTracks\tStart\tDuration\tTape\tComments\n\nData\n" +
            "clip 1\ta.mov\tVA1A2A3A4\t10:00:00:00\t00:00:02:15\tA001\t“Wide” shot\n",
        std::string(1, '\0') +
            "Heading\n\nColumn\nName\tTracks\tStart\tEnd\tTape\n\nData\nBeach\tV\t00:00:01:00\t00:00:02:00\t7/B\n",
        "\x01Heading\r\nFPS\t25\r\n",
        // A Code with '/' and no ID: its Tape alone reads back as an ID too long.
        std::string(1, '\0') + top + "Name\tTracks\tStart\tEnd\tDuration\tTape\tDescription\r\n\r\nData\r\n" +
            "x\tV\t00:00:01:00\t00:00:02:00\t00:00:01:00\t/rV14/\tx\r\n",
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 200000) return 0;
    const bool as_log = data[0] & 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const interchange::Imported got = interchange::import_ale(bytes, as_log);
    check(got.file.has_value() != !got.error.empty(), "a list and an error, or neither");
    check(got.error.find('\n') == std::string::npos, "an error of more than one line");
    if (!got.file) return 0;
    const zemra::LogFile& a = *got.file;
    check(a.is_log == as_log, "not the kind asked for");
    check(a.scenes.size() <= static_cast<size_t>(model::max_scenes), "more scenes than a list holds");
    for (const model::SceneRecord& r : a.scenes) {
        const model::FrameRate rate = got.file->rate;
        check(label(r.in_point, rate) && label(r.out_point, rate) && label(r.duration, rate),
              "a time code no label holds");
        model::SceneRecord d = r;
        check(model::duration_from_points(d, rate) && d.duration == r.duration, "a duration not out less in");
        check((r.scene_flags & ~(model::flag_marked | model::record_mode_bits)) == 0, "a bit past the mark and tracks");
        check(zm_fuzz::ended(r.reel_id, sizeof r.reel_id) && zm_fuzz::ended(r.reel_code, sizeof r.reel_code),
              "a tag runs past its field");
        if (as_log) check(r.reel_id[0] == 0 && r.reel_code[0] == 0, "a log's scene keeps a tag");
    }

    const interchange::Imported again = interchange::import_ale(interchange::export_ale({"F", a}, {}), as_log);
    check(again.file.has_value(), "an imported list does not import again");
    const zemra::LogFile& b = *again.file;
    if (!a.scenes.empty()) check(b.rate == a.rate, "the rate changed in the round trip");
    check(a.scenes.size() == b.scenes.size(), "scenes lost in the round trip");
    for (size_t i = 0; i < a.scenes.size(); ++i) {
        const model::SceneRecord &x = a.scenes[i], &y = b.scenes[i];
        check(x.in_point == y.in_point && x.out_point == y.out_point && x.duration == y.duration,
              "a time code changed in the round trip");
        const uint8_t tracks = (x.scene_flags & model::record_mode_bits) ? x.scene_flags & model::record_mode_bits
                                                                         : model::default_record_mode;
        check(y.scene_flags == (tracks | (x.scene_flags & model::flag_marked)),
              "the tracks or the mark changed in the round trip");
        check(blanked(model::description_text(x)) == model::description_text(y),
              "a description changed in the round trip");
        check(
            blanked(zemra::field_view(x.reel_id, sizeof x.reel_id)) == zemra::field_view(y.reel_id, sizeof y.reel_id) &&
                blanked(zemra::field_view(x.reel_code, sizeof x.reel_code)) ==
                    zemra::field_view(y.reel_code, sizeof y.reel_code),
            "a tag changed in the round trip");
    }
    if (!a.scenes.empty())
        check(blanked(zemra::field_view(a.reel.id_number, sizeof a.reel.id_number)) ==
                      zemra::field_view(b.reel.id_number, sizeof b.reel.id_number) &&
                  blanked(zemra::field_view(a.reel.code, sizeof a.reel.code)) ==
                      zemra::field_view(b.reel.code, sizeof b.reel.code),
              "the reel changed in the round trip");
    return 0;
}
