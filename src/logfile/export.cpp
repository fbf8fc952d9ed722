#include "logfile/export.h"

#include <cstdio>

#include "logfile/logfile.h"
#include "screen/dialogs.h"
#include "screen/paths.h"
#include "screen/text.h"

namespace zemra {

using model::timecode_text;
using screen::field_text;

// --- the output file ---------------------------------------------------------------------------

OutputFile::~OutputFile() {
    if (fs && handle >= 0) fs->abort(handle);
}

namespace {

constexpr const char* write_error_text = "Error writing file.";

// The first failure of a file: shown once, with any disk-error text it left dropped, so that the
// text is not shown later for a failure it did not cause.
void write_failed(Zemra& z, OutputFile& out) {
    if (out.failed) return;
    out.failed = true;
    z.host.dos.take_critical_error();
    screen::message_box(z.scr, write_error_text);
}

}  // namespace

bool output_open(Zemra& z, OutputFile& out, const std::string& path) {
    output_close(z, out);
    host::DosFs& fs = z.host.dos;
    const int h = fs.create_replacing(path);
    if (h >= 0) {
        out.fs = &fs;
        out.handle = h;
        out.failed = false;
        return true;
    }
    std::string text = fs.take_critical_error();
    if (text.empty()) text = z.scr.question_text;
    if (text.empty()) text = "Can't open file " + path;
    screen::message_box_whole(z.scr, text.c_str());
    z.scr.question_text[0] = 0;
    return false;
}

bool output_line(Zemra& z, OutputFile& out, std::string_view text) {
    if (!out.is_open() || out.failed) return false;
    std::string bytes;
    bytes.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    if (out.fs->write(out.handle, bytes.data(), bytes.size()) != static_cast<long long>(bytes.size())) {
        write_failed(z, out);
        return false;
    }
    return true;
}

bool output_close(Zemra& z, OutputFile& out) {
    if (!out.is_open()) return true;
    host::DosFs& fs = *out.fs;
    const int h = out.handle;
    out.handle = -1;
    if (out.failed) {
        fs.abort(h);
        return false;
    }
    if (fs.commit(h) != 0) {
        write_failed(z, out);
        return false;
    }
    return true;
}

// --- the lines ----------------------------------------------------------------------------------

namespace {

std::string format(const char* fmt, auto... args) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string quoted_parts(const model::Timecode& t) {
    std::string s;
    for (int part : {int{t.hours}, int{t.minutes}, int{t.seconds}, int{t.frames}})
        s += quoted(format("%02d", part)) + ",";
    return s;
}

// The texts of a record, cut at their field's end even where a file left them unterminated.
std::string description_of(const model::SceneRecord& s) { return std::string(model::description_text(s)); }
std::string reel_id_of(const model::SceneRecord& s) { return field_text(s.reel_id, sizeof s.reel_id); }
std::string reel_code_of(const model::SceneRecord& s) { return field_text(s.reel_code, sizeof s.reel_code); }

}  // namespace

std::string text_reel_block(const model::ReelInfo& r) {
    return "ID #: " + field_text(r.id_number, sizeof r.id_number) +      //
           "\nCode: " + field_text(r.code, sizeof r.code) +              //
           "\nProject: " + field_text(r.project, sizeof r.project) +     //
           "\nProducer: " + field_text(r.producer, sizeof r.producer) +  //
           "\nLocation: " + field_text(r.location, sizeof r.location) +  //
           "\nClient: " + field_text(r.client, sizeof r.client) +        //
           format("\nDate: %02d/%02d/%02d\n", int{r.month}, int{r.day}, int{r.year});
}

std::string text_scene_first_line(const model::SceneRecord& s, int position) {
    return format("%3d\t", position) + timecode_text(s.in_point) + "\t" + description_of(s) + "\n";
}

std::string text_scene_second_line(const model::SceneRecord& s) {
    return "\t" + timecode_text(s.out_point) + "\t-" + timecode_text(s.duration) + "-\t" +
           model::record_mode_text(s.scene_flags) + "\t" + reel_id_of(s) + "\t" + reel_code_of(s) + "\n";
}

std::string merge_scene_line(const model::SceneRecord& s) {
    return quoted_parts(s.in_point) + quoted_parts(s.out_point) + quoted_parts(s.duration) + quoted(description_of(s)) +
           "," + quoted(model::record_mode_text(s.scene_flags)) + "," + quoted(reel_id_of(s)) + "," +
           quoted(reel_code_of(s)) + "\n";
}

// --- the commands -------------------------------------------------------------------------------

namespace {

enum class Export { text, merge };

int export_run(Zemra& z, int count, uint16_t options, Export kind) {
    screen::Screen& s = z.scr;
    // The file name starts empty: only the directory of the current file is offered.
    char path[81];
    screen::copy_field(path, screen::path_directory(std::string(z.current_file)));
    if (file_name_prompt(z, path) != 1) return 0;
    if (z.host.dos.exists(path)) {
        screen::question_set(s, "Replace existing file?");
        if (screen::ask_yes_no(s, 0) != 1) return 0;
    }
    screen::prompt_text(s, kind == Export::text ? " Saving text file ..." : " Saving merge file ...", s.colours.prompt);

    OutputFile out;
    if (!output_open(z, out, path)) return 1;
    bool ok = kind != Export::text || output_line(z, out, text_reel_block(z.reel));
    const bool marked_only = options & model::pf_marked_only;
    for (int i = 0; ok && i < count && i < model::max_scenes; ++i) {
        const model::SceneRecord& r = z.list.scenes[static_cast<size_t>(i)];
        if (marked_only && !(r.scene_flags & model::flag_marked)) continue;
        if (kind == Export::text) {
            ok = output_line(z, out, text_scene_first_line(r, i + 1)) && output_line(z, out, text_scene_second_line(r));
        } else {
            ok = output_line(z, out, merge_scene_line(r));
        }
    }
    output_close(z, out);
    return 1;
}

}  // namespace

int text_output(Zemra& z, int count, uint16_t options) { return export_run(z, count, options, Export::text); }

int merge_output(Zemra& z, int count, uint16_t options) { return export_run(z, count, options, Export::merge); }

}  // namespace zemra
