/*
 * Loads the logs matching a pattern one after another into the single scene list and prints them
 * from there. Each load replaces the list, so the loop returns a count and the last path, which
 * the reconcile step then uses to set the document's name and unsaved-changes mark.
 */
#include <cstdio>
#include <optional>
#include <string>

#include "dosfs/dos_fs.h"
#include "listing/listing.h"
#include "logfile/logfile.h"
#include "screen/dialogs.h"
#include "screen/paths.h"
#include "screen/text.h"
#include "state/list_view.h"
#include "state/status.h"

namespace zemra {

PrintQueueRun print_queue(Zemra& z) {
    using namespace screen;
    char pattern[81];
    copy_field(pattern, path_directory(std::string(z.doc.current_file)) + "*.LOG");
    PrintQueueRun run;
    if (!file_name_prompt(z, pattern)) return run;
    // Taken after the prompt, as the user may have edited the directory; the entries found are
    // joined to it.
    const std::string dir = path_directory(std::string(pattern));

    host::DosFind f;
    if (!z.host.dos.find_first(pattern, 0, f)) return run;
    do {
        // In this do-while, continue still runs find_next, so a skipped entry cannot stall the
        // loop.
        if (f.entry.attr & host::dos_attr::directory) continue;
        const std::string path = dir + f.entry.name;
        const std::optional<int> got = log_load(z, path.c_str());
        if (!got) break;
        const int n = *got;
        // Counted before the question: answering No to the first log and ESC at the second gives
        // loaded 2, with the second in the list.
        ++run.loaded;
        run.last_loaded = path;
        z.doc.list.reset(n);
        list_draw(z, 0);
        status_file_show(z, path.c_str());
        status_count_show(z, n);

        if (z.search.flags.has(model::SearchFlag::ask)) {
            char q[81];
            std::snprintf(q, sizeof q, "Print %s? (ESC to cancel)", f.entry.name.c_str());
            question_set(z.scr, q);
            const Answer answer = ask_yes_no(z.scr, 0);
            if (answer == Answer::escape) break;
            if (answer == Answer::no || answer == Answer::not_shown) continue;
        }
        // A stop at "Print next page?" also returns false and ends the whole queue.
        if (!print_scene_listing(z, 0, z.doc.list.count(), false, path)) break;
    } while (z.host.dos.find_next(f));
    return run;
}

void print_queue_reconcile(Zemra& z, int loaded, const std::string& last_loaded, bool changes_given_up) {
    if (loaded == 0) {
        // Nothing replaced the list: it keeps its name and, when the save question gave its
        // changes up for the queue, its unsaved-changes mark.
        if (changes_given_up) z.set_modified();
        status_line_draw(z);
        return;
    }
    // The list holds the last log the queue loaded: it is that file now, unchanged.
    screen::copy_field(z.doc.current_file, last_loaded);
    z.clear_modified();
    z.doc.history_reset();
    status_line_draw(z);
}

}  // namespace zemra
