// Host files named on the command line, as DOS paths.
#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>

#include "dosfs/dos_fs.h"
#include "dosfs/dos_names.h"

namespace host {

std::string DosFs::host_absolute(const std::string& host_file) const {
    // A relative name is joined to startup_dir_, so its meaning does not depend on the process's
    // current directory at the time of the call.
    if (!host_file.empty() && host_file[0] == '/') return host_file;
    return host_path_join(startup_dir_, host_file);
}

bool DosFs::host_file_exists(const std::string& host_file) const {
    if (host_file.empty()) return false;
    struct stat st;
    return ::stat(host_absolute(host_file).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Only the parent directory has to exist, so a file still to be created gets a path too. A final
// symbolic link keeps its own name, since realpath never sees it.
std::optional<std::string> DosFs::dos_path_of_host(const std::string& host_file) {
    const std::string full = host_absolute(host_file);
    const size_t slash = full.rfind('/');
    const std::string name = full.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    char buf[PATH_MAX];
    // For "/a.txt" the slash is at 0 and the substring would be empty, so the root is named
    // outright.
    const std::string parent = slash == 0 ? "/" : full.substr(0, slash);
    if (!::realpath(parent.c_str(), buf)) return std::nullopt;
    const std::string dir = buf;

    // Drive 3 (C) goes first. The first drive that holds the directory settles the result, even
    // when that is nothing.
    for (int drive : {3, 1, 2, 4, 5}) {
        const std::optional<DosPlace> place = dos_place_of(drive, dir);
        if (!place) continue;
        const std::string& dos = place->dos;
        const std::string& host_dir = place->host_dir;
        std::string dos_name;
        for (const Entry& e : list(drive, host_dir, true))
            if (!e.is_dir && e.host_name == name) dos_name = e.dos_name;
        // No alias is made up for an unlisted file: "new.txt" becomes NEW.TXT, while
        // "longfilename.txt" gives nothing.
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
