#include <cstdio>
#include <string>

#include "state/status.h"

#include "screen/paths.h"

namespace zemra {

using namespace screen;

namespace {
void field_put(Zemra& z, const char* text, int column) { text_put(z.scr, text, column, 24, z.scr.colours.marked); }
}  // namespace

void status_line_draw(Zemra& z) {
    status_count_show(z, z.doc.list.count());
    status_auto_hour_show(z);
    status_auto_tag_show(z);
    status_entry_mode_show(z);
    status_trim_show(z);
    status_file_show(z, z.doc.current_file);
}

void status_count_show(Zemra& z, int count) {
    char text[16];
    // Nine cells for a count of up to three digits: 42 gives three blanks, 42 and four blanks,
    // filling columns 1 to 9 up to the next field at 10.
    std::snprintf(text, sizeof text, "  %3d    ", count);
    field_put(z, text, 1);
}

void status_auto_hour_show(Zemra& z) {
    field_put(z, z.prefs.flags.has(model::Preference::auto_hour) ? "AutoHr +   " : "AutoHr -   ", 10);
}

void status_auto_tag_show(Zemra& z) {
    field_put(z, z.prefs.flags.has(model::Preference::auto_tag) ? "AutoTag +    " : "AutoTag -    ", 21);
}

void status_entry_mode_show(Zemra& z) {
    // Masked before comparing because entry_mode holds other flags too, such as the trim_add that
    // status_trim_show reads.
    const model::EntryMode m = z.prefs.entry_mode & model::entry_mode_points;
    const char* text = "IN-OUT         ";
    if (m == model::entry_in_duration)
        text = "IN-DURATION    ";
    else if (m == model::entry_duration_out)
        text = "DURATION-OUT   ";
    field_put(z, text, 34);
}

void status_trim_show(Zemra& z) {
    // The field shows a list's frame rate when it is not 30 frames, a blank before the unsaved mark.
    std::string text = z.prefs.entry_mode.has(model::EntryFlag::trim_add) ? "Trim +    " : "Trim -    ";
    switch (z.doc.rate) {
        case model::FrameRate::fps25: text.replace(7, 2, "25"); break;
        case model::FrameRate::fps24: text.replace(7, 2, "24"); break;
        case model::FrameRate::fps2997df: text.replace(7, 2, "DF"); break;
        case model::FrameRate::fps30: break;
    }
    field_put(z, text.c_str(), 49);
}

void status_modified_show(Zemra& z) { field_put(z, z.modified() ? "* " : "  ", 59); }

void status_file_show(Zemra& z, const char* path) {
    cells_fill(z.scr, ' ', z.scr.colours.marked, 61, 24, 20);
    std::string text = z.doc.is_log() ? "Log: " : "Pick: ";
    // A list whose file is open in another program says so before its name.
    if (z.guard.read_only) text = "RO " + text;
    text += path + path_file_name(path);
    // The field has 20 cells; a longer name never runs into the prompt line.
    if (text.size() > 20) text.resize(20);
    field_put(z, text.c_str(), 61);
    status_modified_show(z);
}

}  // namespace zemra
