// Host files named on the command line, as DOS paths.
#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>

#include "dosfs/dos_fs.h"
#include "dosfs/dos_names.h"

namespace host {

std::string DosFs::host_absolute(const std::string& host_file) const {
    if (!host_file.empty() && host_file[0] == '/') return host_file;
    return host_path_join(startup_dir_, host_file);
}

bool DosFs::host_file_exists(const std::string& host_file) const {
    if (host_file.empty()) return false;
    struct stat st;
    return ::stat(host_absolute(host_file).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> DosFs::dos_path_of_host(const std::string& host_file) {
    const std::string full = host_absolute(host_file);
    const size_t slash = full.rfind('/');
    const std::string name = full.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    char buf[PATH_MAX];
    const std::string parent = slash == 0 ? "/" : full.substr(0, slash);
    if (!::realpath(parent.c_str(), buf)) return std::nullopt;
    const std::string dir = buf;

    for (int drive : {3, 1, 2, 4, 5}) {
        const std::string& root = drives_[drive - 1].root;
        if (root.empty()) continue;
        std::string rel;
        if (dir == root)
            rel.clear();
        else if (root == "/" && dir.size() > 1)
            rel = dir.substr(1);
        else if (dir.size() > root.size() && dir.compare(0, root.size(), root) == 0 && dir[root.size()] == '/')
            rel = dir.substr(root.size() + 1);
        else
            continue;

        // The DOS names of the directories on the way down, then of the file.
        std::string host_dir = root, dos;
        bool on_drive = true;
        for (size_t pos = 0; on_drive && pos < rel.size();) {
            size_t end = rel.find('/', pos);
            if (end == std::string::npos) end = rel.size();
            const std::string part = rel.substr(pos, end - pos);
            pos = end + 1;
            if (part.empty()) continue;
            on_drive = false;
            for (const Entry& e : list(drive, host_dir)) {
                if (e.is_dir && e.host_name == part) {
                    dos += "\\" + e.dos_name;
                    host_dir = host_path_join(host_dir, part);
                    on_drive = true;
                    break;
                }
            }
        }
        if (!on_drive) continue;  // under a hidden host directory: not reachable from DOS
        std::string dos_name;
        for (const Entry& e : list(drive, host_dir, true))
            if (!e.is_dir && e.host_name == name) dos_name = e.dos_name;
        if (dos_name.empty()) {
            std::string up = name;
            for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (!dos_name_valid(up)) return std::nullopt;
            dos_name = up;
        }
        const std::string path = std::string(1, static_cast<char>('A' + drive - 1)) + ":" + dos + "\\" + dos_name;
        if (path.size() > 80) return std::nullopt;
        return path;
    }
    return std::nullopt;
}

}  // namespace host
