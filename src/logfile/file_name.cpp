#include <string>

#include "logfile/logfile.h"
#include "screen/dialogs.h"
#include "screen/paths.h"
#include "screen/text.h"

namespace zemra {

int file_name_prompt(Zemra& z, char (&path)[81]) {
    using namespace screen;
    char dir[81];
    copy_field(dir, path_directory(std::string(path)));
    if (ask_line(z.scr, "Drive/Path:", dir, 80) != 1) return 0;
    std::string d = dir;
    if (d.empty()) {
        d = z.startup_directory;
    } else {
        if (d.back() != '\\') d += '\\';
        if (d.size() < 2 || d[1] != ':') d = std::string(1, z.startup_directory.empty() ? 'C' : z.startup_directory[0]) + ":" + d;
    }

    char name[13];
    const std::string old_name = upper_text(path + path_file_name(path));
    copy_field(name, (old_name == "NOFILE.LOG" || old_name == "NOFILE.PIK") ? std::string() : old_name);
    if (ask_line(z.scr, "File Name:", name, 12) != 1) return 0;

    copy_field(path, upper_text(d + name));
    return 1;
}

}  // namespace zemra
