/*
 * Asks for a directory and then a name with two ask_line boxes and joins them into one upper-cased
 * path; ESC in either box ends it with nothing.
 */
#include "screen/file_name.h"

#include "screen/dialogs.h"
#include "screen/paths.h"
#include "screen/text.h"

namespace screen {

std::optional<std::string> file_name_ask(Screen& s, const std::string& path, const std::string& startup_directory) {
    const std::optional<std::string> dir = ask_line(s, "Drive/Path:", path_directory(path).substr(0, 80), 80);
    if (!dir) return std::nullopt;
    std::string d = *dir;
    if (d.empty()) {
        d = startup_directory;
    } else {
        // The backslash goes on before the drive test, so "D:" becomes "D:\", while a lone "\" is
        // still under two bytes and gets the start-up drive put in front.
        if (d.back() != '\\') d += '\\';
        if (d.size() < 2 || d[1] != ':')
            d = std::string(1, startup_directory.empty() ? 'C' : startup_directory[0]) + ":" + d;
    }

    const std::string old_name = upper_text(path.substr(static_cast<size_t>(path_file_name(path.c_str()))));
    const std::string preset = (old_name == "NOFILE.LOG" || old_name == "NOFILE.PIK") ? std::string() : old_name;
    const std::optional<std::string> name = ask_line(s, "File Name:", preset.substr(0, 12), 12);
    if (!name) return std::nullopt;
    return upper_text(d + *name);
}

}  // namespace screen
