// The media of a log: remembered when the log is saved or loaded while media is open, and opened
// again in the player when the log is loaded later.
#include "logfile/logfile.h"
#include "screen/dialogs.h"

namespace zemra {

void log_media_note(Zemra& z, const std::string& path, bool loaded) {
    const std::string log = z.host.dos.host_path(path);
    if (log.empty()) return;
    host::MediaMemory& memory = z.host.media_memory;
    if (loaded && !z.doc.media_given) {
        if (const std::optional<std::string> media = memory.lookup(log); media && *media != z.doc.media) {
            std::string error;
            if (z.host.player.open_media(*media, error)) {
                z.doc.media = *media;
            } else {
                screen::message_box_whole(z.scr, error.c_str());
            }
            return;
        }
    }
    z.doc.media_given = false;
    if (!z.doc.media.empty()) memory.remember(log, z.doc.media);
}

}  // namespace zemra
