/*
 * Multiplies statvfs's count of blocks free to ordinary users by the fragment size, in 64 bits.
 */
#include "dosfs/disk.h"

#include <sys/statvfs.h>

namespace host {

std::optional<uint64_t> free_space_of(const std::string& path) {
    if (path.empty()) return std::nullopt;
    struct statvfs st {};
    if (statvfs(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

}  // namespace host
