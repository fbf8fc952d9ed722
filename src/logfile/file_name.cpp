#include <optional>
#include <string>

#include "logfile/logfile.h"
#include "screen/dialogs.h"
#include "screen/file_name.h"
#include "screen/text.h"

namespace zemra {

bool file_name_prompt(Zemra& z, char (&path)[81]) {
    const std::optional<std::string> p = screen::file_name_ask(z.scr, path, z.startup_directory);
    if (!p) return false;
    // A longer path would be cut to another name.
    if (p->size() >= sizeof path) {
        screen::message_box(z.scr, "Path name too long.");
        return false;
    }
    screen::copy_field(path, *p);
    return true;
}

}  // namespace zemra
