/*
 * Builds the lines of the text and merge exports from scene records. text_file_texts and
 * merge_file_texts walk the list, leave out unmarked scenes when asked, and collect the finished
 * pieces in writing order. Those pieces use bare newlines; dos_text_bytes is the separate step
 * that turns them into DOS line ends.
 */
#include "formats/text_output.h"

#include <cstdio>

#include "formats/fields.h"

namespace zemra {

using model::timecode_text;

namespace {

// The result is cut at 63 characters, so only numbers go through here; texts of records are joined
// as strings.
std::string format(const char* fmt, auto... args) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Each part brings its own comma, the last one too: 1:02:03 and 4 frames gives
// "01","02","03","04", and the next field can follow directly.
std::string quoted_parts(const model::Timecode& t) {
    std::string s;
    for (int part : {int{t.hours}, int{t.minutes}, int{t.seconds}, int{t.frames}})
        s += quoted(format("%02d", part)) + ",";
    return s;
}

// The texts of a record, cut at their field's end even where a file left them unterminated.
std::string description_of(const model::SceneRecord& s) { return std::string(model::description_text(s)); }
std::string reel_id_of(const model::SceneRecord& s) { return field_string(s.reel_id, sizeof s.reel_id); }
std::string reel_code_of(const model::SceneRecord& s) { return field_string(s.reel_code, sizeof s.reel_code); }

bool taken(const model::SceneRecord& s, bool marked_only) {
    // Without marked_only the flag is not looked at and every scene is taken.
    return !marked_only || (s.scene_flags & model::flag_marked);
}

}  // namespace

std::string text_reel_block(const model::ReelInfo& r) {
    return "ID #: " + field_string(r.id_number, sizeof r.id_number) +      //
           "\nCode: " + field_string(r.code, sizeof r.code) +              //
           "\nProject: " + field_string(r.project, sizeof r.project) +     //
           "\nProducer: " + field_string(r.producer, sizeof r.producer) +  //
           "\nLocation: " + field_string(r.location, sizeof r.location) +  //
           "\nClient: " + field_string(r.client, sizeof r.client) +        //
           format("\nDate: %02d/%02d/%02d\n", int{r.month}, int{r.day}, int{r.year});
}

std::string text_scene_first_line(const model::SceneRecord& s, int position, model::FrameRate rate) {
    // The position is right-aligned in three columns, so 7 gets two spaces before it and the tabs
    // stay in line up to 999.
    return format("%3d\t", position) + timecode_text(s.in_point, rate) + "\t" + description_of(s) + "\n";
}

std::string text_scene_second_line(const model::SceneRecord& s, model::FrameRate rate) {
    // The leading tab stands where the first line has the position, which puts the out point under
    // the in point.
    return "\t" + timecode_text(s.out_point, rate) + "\t-" + timecode_text(s.duration, rate) + "-\t" +
           model::record_mode_text(s.scene_flags) + "\t" + reel_id_of(s) + "\t" + reel_code_of(s) + "\n";
}

std::string merge_scene_line(const model::SceneRecord& s) {
    // Time codes go out as separate numbers, so no frame rate is needed here.
    return quoted_parts(s.in_point) + quoted_parts(s.out_point) + quoted_parts(s.duration) + quoted(description_of(s)) +
           "," + quoted(model::record_mode_text(s.scene_flags)) + "," + quoted(reel_id_of(s)) + "," +
           quoted(reel_code_of(s)) + "\n";
}

std::vector<std::string> text_file_texts(std::span<const model::SceneRecord> scenes, const model::ReelInfo& reel,
                                         bool marked_only, model::FrameRate rate) {
    std::vector<std::string> t{text_reel_block(reel)};
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (!taken(scenes[i], marked_only)) continue;
        // Numbered by place in the whole list, skipped scenes included: if only the third scene is
        // marked, it is still number 3.
        t.push_back(text_scene_first_line(scenes[i], static_cast<int>(i) + 1, rate));
        t.push_back(text_scene_second_line(scenes[i], rate));
    }
    return t;
}

std::vector<std::string> merge_file_texts(std::span<const model::SceneRecord> scenes, bool marked_only) {
    std::vector<std::string> t;
    for (const model::SceneRecord& s : scenes)
        if (taken(s, marked_only)) t.push_back(merge_scene_line(s));
    return t;
}

std::string dos_text_bytes(std::string_view text) {
    std::string bytes;
    // The spare 8 bytes cover the carriage returns of up to eight newlines; with more of them the
    // string grows by itself.
    bytes.reserve(text.size() + 8);
    for (char c : text) {
        // Added before every newline without a look at what precedes it, so the text must not hold
        // carriage returns at its line ends already.
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return bytes;
}

}  // namespace zemra
