#include "screen/paths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "screen/text.h"

namespace screen {

namespace {

bool is_separator(char c) { return c == '\\' || c == ':'; }

// From the end back to the last backslash or colon, or 0.
size_t separator_scan(const char* path) {
    size_t i = std::strlen(path);
    while (i > 0 && !is_separator(path[i])) --i;
    return i;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Paths

void path_directory(char* path) {
    size_t i = separator_scan(path);
    if (path[i] == ':') {
        path[i + 1] = '\\';
        ++i;
    }
    // A separator found at position 0 (a path from the root, "\NAME") belongs to the directory.
    if (i > 0 || is_separator(path[0])) ++i;
    path[i] = 0;
}

std::string path_directory(const std::string& path) {
    std::vector<char> b(path.begin(), path.end());
    b.resize(path.size() + 2, 0);
    path_directory(b.data());
    return std::string(b.data());
}

int path_file_name(const char* path) {
    const size_t i = separator_scan(path);
    return is_separator(path[i]) ? static_cast<int>(i) + 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Keyboard and disk

// ---------------------------------------------------------------------------------------------
// Free space

uint64_t disk_free_total(Screen& s, int drive) {
    if (drive < 0) return 0;  // a drive the host does not know has no room
    return s.host.disk_free(drive).value_or(0);
}

uint32_t disk_free_bytes(Screen& s, char* text, int drive) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(disk_free_total(s, drive), 0xFFFFFFFFu));
    if (text) std::snprintf(text, 11, "%lu", static_cast<unsigned long>(n));
    return n;
}

bool disk_has_room(Screen& s, const char* path, uint32_t required) {
    int drive = 0;
    if (path && path[0] && path[1] == ':') {
        const int u = upper_key(static_cast<unsigned char>(path[0]));
        drive = (u >= 'A' && u <= 'Z') ? u - 64 : -1;
    }
    return disk_free_bytes(s, nullptr, drive) > required;
}

}  // namespace screen
