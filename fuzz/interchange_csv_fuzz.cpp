// Arbitrary bytes as a CSV to import (the first byte chooses a log or a pick list and, in its bits
// 1 and 2, the frame rate of the time codes, in bit 3 raw cells): either a list
// or one line of error, never both; at most 500 scenes, each with time codes a label holds, its
// duration its out point less its in point, no bit but the mark and the tracks, its tag ended (and
// empty in a log). Exported as CSV (raw or guarded) and imported again it gives the same scenes
// and reel information, nothing replaced, and the same CSV once more. The guard of a cell taken
// away gives the cell back.
#include <cstddef>
#include <cstdint>
#include <cstring>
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

void check_list(const interchange::Imported& got, bool as_log) {
    check(got.file.has_value() != !got.error.empty(), "a list and an error, or neither");
    check(got.error.find('\n') == std::string::npos, "an error of more than one line");
    if (!got.file) return;
    check(got.file->is_log == as_log, "not the kind asked for");
    check(got.file->scenes.size() <= static_cast<size_t>(model::max_scenes), "more scenes than a list holds");
    for (const model::SceneRecord& r : got.file->scenes) {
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
    check(zm_fuzz::ended(got.file->reel.id_number, sizeof got.file->reel.id_number) &&
              zm_fuzz::ended(got.file->reel.code, sizeof got.file->reel.code),
          "the reel runs past its field");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string head = "Scene,In,Out,Duration,Description,Tracks,Reel ID,Reel Code,Marked\r\n";
    zm_fuzz::write_seeds_if_asked({
        "\x01" + head + "1,01:02:03:04,01:02:13:04,00:00:10:00,Intro,VA1,R7,CAM-A,No\r\n" +
            "2,01:02:13:04,01:02:18:19,00:00:05:15,\"Say \"\"hi\"\", Café\",VA1A2,R7,CAM-A,Yes\r\n",
        std::string(1, '\0') + head +
            "1,00:00:00:00,,00:00:01:00,\"two\nlines\",,7,B,\r\n3,00:00:01:00,00:00:02:00,,–“”,A2,8,B,1\r\n",
        std::string(1, '\0') + "marked,in,duration,description\n1,00:00:00:00,00:00:00:01,x\n",
        "\x01In,Out,Description\r\n00:00:00:00,00:00:00:00,\"unclosed\r\n",
        // As spreadsheets write it: ';', blank rows, other names, a Tape.
        "\x01SOURCE IN; end ;Clip Name;Comment;tape;Mark\n;;;;;\n01:00:00:00;01:00:05:00;clip;\"a; b\";CAM/2;x\n\n"
        " ; ;;;;\n01:00:05:00;01:00:06:00;;=1+1;CAM/2;\n",
        std::string(1, '\0') + "Start,Length,Name,Reel\r\n,,,\r\n00:00:00:00,00:00:01:00,a,7/B\r\n",
        // The reel information, guarded cells, and a row of the reel information alone.
        "\x01Scene,In,Out,Duration,Description,Tracks,Reel ID,Reel "
        "Code,Marked,Project,Producer,Location,Client,Date\r\n"
        "1,00:00:00:00,00:00:01:00,00:00:01:00,'=SUM(A1:A2),V,'007,CAM/2,No,'+44,''=x,Caf\xC3\xA9,'@c,06/15/92\r\n",
        "\x09Scene,In,Out,Duration,Description,Tracks,Reel ID,Reel "
        "Code,Marked,Project,Producer,Location,Client,Date\r\n"
        ",,,,,,'007,CAM,,P,,,,'-1/05/92\r\n",
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 200000) return 0;
    const bool as_log = data[0] & 1;
    const auto rate = static_cast<model::FrameRate>(data[0] >> 1 & 3);
    const bool raw = data[0] & 8;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    check(interchange::csv_unguard(interchange::csv_guard(bytes)) == bytes, "the guard does not come off again");
    const interchange::Imported got = interchange::import_csv(bytes, as_log, rate, raw);
    check_list(got, as_log);
    if (!got.file) return 0;
    check(got.file->rate == rate, "not the rate asked for");

    interchange::ExportOptions o;
    o.csv_raw = raw;
    const std::string csv = interchange::export_csv({"F", *got.file}, o);
    const interchange::Imported again = interchange::import_csv(csv, as_log, rate, raw);
    check(again.file.has_value(), "an imported list does not import again");
    check(again.replaced == 0, "characters replaced in a list exported");
    const zemra::LogFile &a = *got.file, &b = *again.file;
    check(a.scenes.size() == b.scenes.size(), "scenes lost in the round trip");
    if (as_log && !a.scenes.empty())
        check(std::memcmp(a.reel.id_number, b.reel.id_number, 4) == 0 && std::memcmp(a.reel.code, b.reel.code, 7) == 0,
              "the tape changed in the round trip");
    for (size_t i = 0; i < a.scenes.size(); ++i)
        check(std::memcmp(&a.scenes[i], &b.scenes[i], sizeof a.scenes[i]) == 0, "a scene changed in the round trip");
    const size_t own =
        as_log ? 0 : sizeof a.reel.id_number + sizeof a.reel.code;  // a pick list writes no tape of its own
    check(std::memcmp(reinterpret_cast<const char*>(&a.reel) + own, reinterpret_cast<const char*>(&b.reel) + own,
                      sizeof a.reel - own) == 0,
          "the reel information changed in the round trip");
    check(interchange::export_csv({"F", b}, o) == csv, "the CSV changed in the round trip");
    return 0;
}
