// A log named on the command line, opened at the start.
#include <cstdio>

#include "logfile/guard.h"
#include "logfile/logfile.h"
#include "screen/text.h"
#include "shell/shell.h"
#include "state/list_view.h"
#include "state/status.h"

namespace zemra {

namespace {

// The length test comes first: with a tail longer than s the subtraction would wrap round and
// compare would throw.
bool ends_with(const std::string& s, const char* tail) {
    const std::string t = tail;
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

bool is_log_argument(Zemra& z, const std::string& arg) {
    // Only the copy used for the endings is in upper case, so "tape.log" counts as a log; the host
    // is asked about the name as typed, and only when neither ending fits.
    const std::string up = screen::upper_text(arg);
    return ends_with(up, ".LOG") || ends_with(up, ".PIK") || z.host.dos.host_file_exists(arg);
}

StartLog start_log_find(Zemra& z, const std::vector<std::string>& args) {
    StartLog s;
    const std::string* named = nullptr;
    for (const std::string& a : args) {
        if (!is_log_argument(z, a)) continue;
        if (named) {
            z.host.stderr_write("zemra: one log at a time: " + *named + " and " + a + "\n");
            s.exit_code = 2;
            return s;
        }
        // Points into args, which outlives this function's use of it; a second log, even the same
        // name again, ends the search above.
        named = &a;
    }
    if (!named) return s;
    s.path = z.host.dos.dos_path_of_host(*named);
    if (!s.path) {
        z.host.stderr_write("zemra: " + *named +
                            ": not on a drive, or no DOS name (8.3); C: is the start-up directory, host.conf"
                            " maps the other drives\n");
        s.exit_code = 1;
    }
    return s;
}

void start_log_open(Zemra& z, const std::string& dos_path) {
    // A new name is locked, and a journal of it left behind offered, as an existing log.
    GuardedOpen g = guard_open(z, dos_path);
    // Refused (it is open in another program): the start goes on with an empty list.
    if (g.answer == GuardedOpen::Answer::refused) {
        status_line_draw(z);
        return;
    }
    if (!z.host.dos.exists(dos_path) && !g.recovered) {
        screen::copy_field(z.doc.current_file, dos_path);
        list_kind_set(z, !ends_with(dos_path, ".PIK"));
        guard_opened(z, dos_path, std::move(g));
        status_line_draw(z);
        return;
    }
    const std::optional<int> got =
        g.recovered ? log_load_image(z, *g.recovered, dos_path.c_str()) : log_load(z, dos_path.c_str());
    if (!got) {
        status_line_draw(z);
        return;
    }
    screen::copy_field(z.doc.current_file, dos_path);
    z.doc.list.reset(*got);
    if (g.recovered) z.set_modified();
    z.doc.history_reset();
    guard_opened(z, dos_path, std::move(g));
    status_line_draw(z);
    list_draw(z, 0);
    log_media_note(z, dos_path, true);
}

}  // namespace zemra
