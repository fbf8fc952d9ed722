/*
 * Opens log files and turns failures into messages. After a failed open the disk-error text goes
 * into question_text first, then the DOS error code is shown as a message box. The text stays in
 * question_text, where critical_error_show can still find it later.
 */
#include "logfile/log_io.h"

#include <cstring>

#include "screen/dialogs.h"
#include "screen/paths.h"

namespace zemra {

namespace {

constexpr const char* disk_error_text = "DISK ERROR on drive ";
constexpr const char* printer_error_text = "Printer not ready...";

}  // namespace

int log_open_read(Zemra& z, const char* path) {
    const int h = z.host.dos.open(path, host::OpenMode::read_only);
    if (h < 0) critical_error_handler(z.scr);
    return open_error_report(z, h) ? -1 : h;
}

int log_open_write(Zemra& z, const char* path) {
    const int h = z.host.dos.create_replacing(path);
    if (h < 0) critical_error_handler(z.scr);
    return open_error_report(z, h) ? -1 : h;
}

const char* open_error_text(int dos_error) {
    switch (dos_error) {
        case host::dos_error::not_found:
        case host::dos_error::path_not_found: return "File/direct. doesn't exist.";
        case host::dos_error::too_many_open_files: return "Too many open files.";
        case host::dos_error::access_denied:
        case host::dos_error::invalid_access: return "File permission denied.";
        case host::dos_error::invalid_function: return "Invalid access code.";
        default: return "Unknown disk error.";
    }
}

bool open_error_report(Zemra& z, int handle) {
    if (handle != -1) return false;
    screen::message_box(z.scr, open_error_text(z.host.dos.last_error()));
    return true;
}

bool disk_room_check(Zemra& z, const char* path, uint32_t size) {
    if (screen::disk_has_room(z.scr, path, size)) return true;
    screen::message_box(z.scr, "Disk nearly full. Use another.");
    return false;
}

void break_handler_install(host::Host& h) { h.set_break_action(host::BreakAction::Continue); }

bool critical_error_handler(screen::Screen& s) {
    // When nothing is waiting, question_text is left untouched, so an earlier text survives.
    const std::string text = s.host.dos.take_critical_error();
    if (text.empty()) return false;
    screen::question_set(s, text);
    return true;
}

bool critical_error_show(screen::Screen& s) {
    // Collects a newer text first; it then replaces whatever question_text held.
    critical_error_handler(s);
    // question_text also holds ordinary questions, so its wording decides. The disk text is
    // compared by its first 20 characters because the drive letter follows them; the printer text
    // must match whole.
    const bool pending = std::strncmp(s.question_text, disk_error_text, std::strlen(disk_error_text)) == 0 ||
                         std::strcmp(s.question_text, printer_error_text) == 0;
    if (!pending) return false;
    screen::message_box(s, s.question_text);
    // Emptied after showing, so the same error is not reported again by the next call.
    s.question_text[0] = 0;
    return true;
}

}  // namespace zemra
