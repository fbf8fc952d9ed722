/*
 * Writes the scene list out as text or merge file through a small output-file layer. A command
 * asks for the path and about replacing, builds all its texts in memory, then passes them one by
 * one to output_line between output_open and output_close. The OutputFile carries the state
 * between these calls: an open handle and a failed mark that, once set, turns later writes away
 * and makes the close drop the new contents.
 */
#include "logfile/export.h"

#include <algorithm>
#include <span>
#include <vector>

#include "logfile/logfile.h"
#include "screen/dialogs.h"
#include "screen/paths.h"
#include "screen/text.h"

namespace zemra {

// --- the output file ---------------------------------------------------------------------------

OutputFile::~OutputFile() {
    // Reached with a handle still open only when output_close was not called; output_close sets
    // the handle to -1, so a finished file is not aborted here.
    if (fs && handle >= 0) fs->abort(handle);
}

namespace {

constexpr const char* write_error_text = "Error writing file.";

// The first failure of a file: shown once, with any disk-error text it left dropped, so that the
// text is not shown later for a failure it did not cause.
void write_failed(Zemra& z, OutputFile& out) {
    if (out.failed) return;
    out.failed = true;
    // Taken only to discard it; the box below is the one message for this file.
    z.host.dos.take_critical_error();
    screen::message_box(z.scr, write_error_text);
}

}  // namespace

bool output_open(Zemra& z, OutputFile& out, const std::string& path) {
    // An OutputFile used again finishes its earlier file first, so that handle is not lost when
    // the new one is stored.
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
    // With no text waiting in the file layer, one already moved into question_text is used before
    // the plain message.
    if (text.empty()) text = z.scr.question_text;
    if (text.empty()) text = "Can't open file " + path;
    screen::message_box_whole(z.scr, text.c_str());
    z.scr.question_text[0] = 0;
    return false;
}

bool output_line(Zemra& z, OutputFile& out, std::string_view text) {
    if (!out.is_open() || out.failed) return false;
    const std::string bytes = dos_text_bytes(text);
    // Compared with the converted length, not that of text: "a\nb" has 3 characters but must write
    // 4 bytes. A short write counts as a failure too.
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
    // Cleared before the commit or abort, so neither a second close nor the destructor touches the
    // handle again.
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

// --- the commands -------------------------------------------------------------------------------

namespace {

enum class Export { text, merge };

bool export_run(Zemra& z, int count, model::Preferences options, Export kind) {
    screen::Screen& s = z.scr;
    // The file name starts empty: only the directory of the current file is offered.
    char path[81];
    screen::copy_field(path, screen::path_directory(std::string(z.doc.current_file)));
    if (!file_name_prompt(z, path)) return false;
    if (z.host.dos.exists(path)) {
        screen::question_set(s, "Replace existing file?");
        if (screen::ask_yes_no(s, 0) != screen::Answer::yes) return false;
    }
    screen::prompt_text(s, kind == Export::text ? " Saving text file ..." : " Saving merge file ...", s.colours.prompt);

    OutputFile out;
    if (!output_open(z, out, path)) return true;
    // The clamp keeps the view within the list's records: a count of -1 gives no scenes, one above
    // max_scenes gives max_scenes.
    const std::span<const model::SceneRecord> scenes(z.doc.list.scenes.data(),
                                                     static_cast<size_t>(std::clamp(count, 0, model::max_scenes)));
    const bool marked_only = options.has(model::Preference::marked_only);
    const std::vector<std::string> texts = kind == Export::text
                                               ? text_file_texts(scenes, z.doc.reel, marked_only, z.doc.rate)
                                               : merge_file_texts(scenes, marked_only);
    for (const std::string& t : texts)
        if (!output_line(z, out, t)) break;
    output_close(z, out);
    return true;
}

}  // namespace

bool text_output(Zemra& z, int count, model::Preferences options) {
    return export_run(z, count, options, Export::text);
}

bool merge_output(Zemra& z, int count, model::Preferences options) {
    return export_run(z, count, options, Export::merge);
}

}  // namespace zemra
