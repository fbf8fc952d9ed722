#include <string>

#include "logfile/logfile.h"
#include "screen/dialogs.h"
#include "screen/file_name.h"
#include "screen/text.h"

namespace zemra {

int file_name_prompt(Zemra& z, char (&path)[81]) {
    std::string p = path;
    if (screen::file_name_ask(z.scr, p, z.startup_directory) != 1) return 0;
    // A longer path would be cut to another name.
    if (p.size() >= sizeof path) {
        screen::message_box(z.scr, "Path name too long.");
        return 0;
    }
    screen::copy_field(path, p);
    return 1;
}

}  // namespace zemra
