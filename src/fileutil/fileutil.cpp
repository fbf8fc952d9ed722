/*
 * Runs four operations on a single file through z.host.dos: showing its directory entry, renaming,
 * moving and deleting it. Each operation empties the stored critical error just before its DOS
 * call, so that failure_show can report only what that call left. Rename, move and delete first
 * put a yes/no question, and any answer but Yes ends them with nothing changed. The information
 * display decodes the entry into one text of rows, sizes the box from that text and puts the
 * screen back after a key.
 */
#include "fileutil/fileutil.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "logfile/log_io.h"
#include "screen/dialogs.h"
#include "screen/file_picker.h"
#include "screen/paths.h"
#include "screen/text.h"

namespace zemra {

namespace {

// The information box: (27, 10) to (54, 18), wider to the right when a value needs it.
constexpr screen::ScreenWindow info_window{27, 10, 54, 18};
// The labels start in column 29 and the longest, "Date Saved:", takes 11 characters, so they end
// in column 39 and column 40 stays blank.
constexpr int info_values_x = 41;

// The box for the values: each value, from column 41, ends inside the right frame.
screen::ScreenWindow info_window_for(const std::string& values) {
    size_t widest = 0;
    // The last row has no newline: find then gives npos, min turns that into the text's size, and
    // end + 1 passes the size and ends the loop.
    for (size_t at = 0; at <= values.size();) {
        const size_t end = std::min(values.find('\n', at), values.size());
        widest = std::max(widest, end - at);
        at = end + 1;
    }
    screen::ScreenWindow w = info_window;
    // A 20-character name fills columns 41 to 60 and puts the frame at 61; one of 12 gives 53, so
    // the box keeps its usual 54.
    w.right = static_cast<int16_t>(
        std::clamp(info_values_x + static_cast<int>(widest), static_cast<int>(info_window.right), screen::screen_cols));
    return w;
}

std::string file_name_of(const std::string& path) {
    return path.substr(static_cast<size_t>(screen::path_file_name(path.c_str())));
}

// After a failed DOS call: the critical error's text when the call left one (question_text is
// emptied then), else the own message.
void failure_show(Zemra& z, const char* own) {
    if (!critical_error_show(z.scr)) screen::message_box(z.scr, own);
}

// Asks the question (formatted with the file name); true only for Yes.
bool confirmed(Zemra& z, const char* format, const std::string& name) {
    // A long name is cut to fit the question only; the operation itself uses the full path.
    char q[96];
    std::snprintf(q, sizeof q, format, name.c_str());
    screen::question_set(z.scr, q);
    return screen::ask_yes_no(z.scr, 0) == screen::Answer::yes;
}

// The DOS rename, with no earlier disk error left over to be taken for its own.
bool renamed(Zemra& z, const std::string& from, const std::string& to) {
    z.host.dos.take_critical_error();
    return z.host.dos.rename(from, to) == 0;
}

}  // namespace

// For example 0x5CCF gives month 6, day 15 and year 80 + 46 = 126. Nothing is range-checked: a
// zero word gives 0/0/80.
DosDate dos_date_decode(uint16_t date) { return {(date >> 5) & 0x0F, date & 0x1F, 80 + (date >> 9)}; }

// 0x6DE0 holds 13 and 47 and gives 1:47 p. Hour 0 becomes 12 a and hour 12 becomes 12 p; the half
// is taken from hour24, because hour no longer tells them apart. The low five bits are dropped.
DosTime dos_time_decode(uint16_t time) {
    const int hour24 = time >> 11;
    const int minutes = (time >> 5) & 0x3F;
    int hour = hour24 >= 12 ? hour24 - 12 : hour24;
    if (hour == 0) hour = 12;
    return {hour, minutes, hour24 >= 12 ? 'p' : 'a'};
}

std::string file_info_values(const host::DosDirEntry& e) {
    const DosDate d = dos_date_decode(e.date);
    const DosTime t = dos_time_decode(e.time);
    char buf[96];
    // The rows, the empty one included, must stay in step with the labels file_info_show draws
    // beside them. Year 126 prints as 26.
    std::snprintf(buf, sizeof buf, "%s\n\n%lu bytes\n%d/%d/%02d\n%d:%02d %c", e.name.c_str(),
                  static_cast<unsigned long>(e.size), d.month, d.day, d.year % 100, t.hour, t.minutes, t.half);
    return buf;
}

void file_info_show(Zemra& z, const std::string& path) {
    screen::Screen& s = z.scr;
    host::DosFind f;
    z.host.dos.take_critical_error();
    if (!z.host.dos.find_first(path, 0, f)) {
        failure_show(z, "Can't find that file.");
        return;
    }
    const std::string values = file_info_values(f.entry);

    int drive = 0;
    // A is 1, B is 2 and so on, in either case; 0 is passed when the path names no drive.
    if (path.size() >= 2 && path[1] == ':') drive = screen::upper_key(static_cast<unsigned char>(path[0])) - 'A' + 1;
    // The drive's free space in full, also beyond what the DOS services can tell (4294967295).
    const std::string free_text = std::to_string(screen::disk_free_total(s, drive)) + " bytes free on disk.";

    const screen::ScreenWindow box = info_window_for(values);
    screen::SaveBuffer save;
    // Saved before anything is drawn, and restored below with the same box, whose width depends on
    // the values.
    screen::window_save(s, box, save);
    screen::box_double(s, box.left, box.top, box.right, box.bottom, s.colours.info_frame, s.colours.info_text);
    // Row 18 is the bottom frame, so this has to follow box_double, which would draw over it.
    screen::text_put(s, "Press any key", 34, 18, s.colours.info_frame);
    screen::text_put(s, "      Name:\n\n      Size:\nDate Saved:\nTime Saved:", 29, 12, s.colours.info_text);
    screen::text_put(s, values.c_str(), info_values_x, 12, s.colours.info_frame);
    screen::prompt_text(s, free_text.c_str(), s.colours.prompt);
    screen::key_read(s);
    screen::window_restore(s, box, save);
}

void file_rename(Zemra& z, const std::string& path) {
    const size_t at = static_cast<size_t>(screen::path_file_name(path.c_str()));
    const std::string old_name = path.substr(at);
    const std::optional<std::string> name = screen::ask_line(z.scr, "New file name:", old_name, 12);
    if (!name) return;
    // Everything before the name is kept, so "C:\LOGS\A.LOG" with "B.LOG" entered becomes
    // "C:\LOGS\B.LOG".
    const std::string work = path.substr(0, at) + *name;
    if (!confirmed(z, "Rename %s?", old_name)) return;
    if (!renamed(z, path, work)) failure_show(z, "Can't Rename file.");
}

void file_move(Zemra& z, const std::string& path) {
    std::string work = screen::path_directory(path);
    if (!screen::file_picker(z.scr, work, screen::prompt_select_path)) return;
    const auto drive_of = [](const std::string& p) {
        return p.empty() ? 0 : screen::upper_key(static_cast<unsigned char>(p[0]));
    };
    if (drive_of(work) != drive_of(path)) {
        screen::message_box(z.scr, "Cannot move between drives.");
        return;
    }
    const std::string name = file_name_of(path);
    // Only the directory of the picked path counts; the file keeps its own name.
    work = screen::path_directory(work) + name;
    if (!confirmed(z, "Move %s?", name)) return;
    if (!renamed(z, path, work)) failure_show(z, "Can't Move file.");
}

void file_delete(Zemra& z, const std::string& path) {
    if (!confirmed(z, "Delete %s?", file_name_of(path))) return;
    // Cleared after the question, directly before remove, since failure_show prefers a stored
    // error to the message given here.
    z.host.dos.take_critical_error();
    if (z.host.dos.remove(path) != 0) failure_show(z, "Unable to delete file.");
}

}  // namespace zemra
