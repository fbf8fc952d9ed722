/*
 * Keeps pairs of log path and media path in a small text file and finds the media again by its
 * log. Nothing is cached: each lookup or remember reads and parses the whole file anew, so changes
 * by another process are seen. Remembering edits the parsed list and writes it out whole to a
 * temporary file, which then takes the old one's name. The order of the list carries meaning,
 * since the newest pair stands last and pruning takes from the front.
 */
#include "host/media_memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace host {

namespace {

// Leaves no raw tab or line feed inside a path, so those two bytes can serve as separators;
// unescaped() is the exact reverse.
std::string escaped(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::optional<std::string> unescaped(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // A backslash as the last byte escapes nothing, so the whole field is refused, as it is
        // for an unknown letter after a backslash.
        if (++i == s.size()) return std::nullopt;
        if (s[i] == '\\')
            out += '\\';
        else if (s[i] == 't')
            out += '\t';
        else if (s[i] == 'n')
            out += '\n';
        else if (s[i] == 'r')
            out += '\r';
        else
            return std::nullopt;
    }
    return out;
}

// A missing or unreadable file gives an empty string, which parses to no pairs; the first remember
// thus needs no special case.
std::string file_bytes(const std::string& path) {
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
        if (out.size() > (64u << 20)) break;  // no memory file is that long
    }
    ::close(fd);
    return out;
}

// Every directory above the file, made 0700 where missing.
bool directories_make(const std::string& path) {
    // Starts at 1 to skip the root slash. For /a/b/media it makes /a, then /a/b; the last part is
    // left alone, being the file.
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/') continue;
        const std::string dir = path.substr(0, i);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

std::vector<MediaPair> media_memory_parse(std::string_view bytes) {
    std::vector<MediaPair> pairs;
    while (!bytes.empty()) {
        const size_t nl = bytes.find('\n');
        std::string_view line = bytes.substr(0, nl);
        bytes = nl == std::string_view::npos ? std::string_view() : bytes.substr(nl + 1);
        // Tolerates CRLF line ends. A carriage return belonging to a path is written as an escape,
        // so none is lost here.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0 || tab + 1 == line.size()) continue;
        const auto log = unescaped(line.substr(0, tab));
        const auto media = unescaped(line.substr(tab + 1));
        if (!log || !media || log->empty() || media->empty()) continue;
        // Removing the earlier pair before appending moves a repeated log to the end, which keeps
        // the list in order of age.
        std::erase_if(pairs, [&](const MediaPair& p) { return p.first == *log; });
        pairs.emplace_back(*log, *media);
    }
    return pairs;
}

std::string media_memory_text(const std::vector<MediaPair>& pairs) {
    std::string out;
    for (const MediaPair& p : pairs) out += escaped(p.first) + "\t" + escaped(p.second) + "\n";
    return out;
}

std::optional<std::string> MediaMemory::lookup(const std::string& log) const {
    if (path.empty()) return std::nullopt;
    for (const MediaPair& p : media_memory_parse(file_bytes(path)))
        if (p.first == log) return p.second;
    return std::nullopt;
}

bool MediaMemory::remember(const std::string& log, const std::string& media) const {
    if (path.empty() || log.empty() || media.empty()) return false;
    std::vector<MediaPair> pairs = media_memory_parse(file_bytes(path));
    // Nothing is written only when the same pair is already the newest. An equal pair further up
    // is still moved to the end, so that pruning spares it.
    for (const MediaPair& p : pairs)
        if (p.first == log && p.second == media && &p == &pairs.back()) return true;
    std::erase_if(pairs, [&](const MediaPair& p) { return p.first == log; });
    pairs.emplace_back(log, media);
    // Drops the surplus from the front: with 2001 pairs the one oldest goes.
    if (pairs.size() > max_pairs) pairs.erase(pairs.begin(), pairs.end() - static_cast<long>(max_pairs));
    if (!directories_make(path)) return false;
    const std::string text = media_memory_text(pairs);
    // The temporary file lies in the same directory because rename replaces atomically only within
    // one file system; the process id keeps two running programs off each other's file.
    const std::string tmp = path + ".new" + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file. The calls stand before "&& ok" so that they run even after a failed write.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::string media_memory_default_path() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is passed over, as if it were not set.
    if (state && state[0] == '/') return std::string(state) + "/zemra/media";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/state/zemra/media";
    return "";
}

// Purely textual: "." and ".." and links stay as they are. An empty path, or one whose current
// directory can not be read, comes back unchanged.
std::string host_absolute_path(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf)) return path;
    return std::string(buf) + "/" + path;
}

}  // namespace host
