#include "screen/file_name.h"

#include "screen/dialogs.h"
#include "screen/paths.h"
#include "screen/text.h"

namespace screen {

int file_name_ask(Screen& s, std::string& path, const std::string& startup_directory) {
    char dir[81];
    copy_field(dir, path_directory(path));
    if (ask_line(s, "Drive/Path:", dir, 80) != 1) return 0;
    std::string d = dir;
    if (d.empty()) {
        d = startup_directory;
    } else {
        if (d.back() != '\\') d += '\\';
        if (d.size() < 2 || d[1] != ':')
            d = std::string(1, startup_directory.empty() ? 'C' : startup_directory[0]) + ":" + d;
    }

    char name[13];
    const std::string old_name = upper_text(path.substr(static_cast<size_t>(path_file_name(path.c_str()))));
    copy_field(name, (old_name == "NOFILE.LOG" || old_name == "NOFILE.PIK") ? std::string() : old_name);
    if (ask_line(s, "File Name:", name, 12) != 1) return 0;

    path = upper_text(d + name);
    return 1;
}

}  // namespace screen
