/*
 * Reads the host settings file and turns each line into a setting or a fault message.
 * host_settings_load takes in the whole file first, then hands its lines in order to one Reader,
 * which fills the caller's result directly. A faulty line is reported and skipped, so the lines
 * around it still take effect and the rest keep their defaults. The Reader remembers which names
 * were set, and on which line, so a single one must see the whole file.
 */
#include "host/host_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// 1,048,576 bytes; a file of exactly this size is still accepted.
constexpr size_t max_file_bytes = 1 << 20;
// The list can reach 51 entries, the last saying that more were left out.
constexpr size_t max_faults = 50;

const char* const printer_names[] = {"lpt1", "lpt2", "lpt3", "com1", "com2", "com3", "com4", "prn"};

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && blank(s[a])) ++a;
    while (b > a && blank(s[b - 1])) --b;
    // For a text of blanks alone a and b meet, giving an empty string.
    return s.substr(a, b - a);
}

// A text from the file as it may appear in a fault line, in quotes.
std::string shown(const std::string& s) { return "\"" + printable_text(s) + "\""; }

// Bare "cups" is complete, but the other forms need something after the colon: "file:" alone is
// refused. Whether the queue, device or path exists is not checked here.
bool printer_value_ok(const std::string& v) {
    if (v == "cups") return true;
    for (const char* kind : {"cups:", "parallel:", "serial:", "file:"}) {
        const size_t n = std::strlen(kind);
        if (v.size() > n && v.compare(0, n, kind) == 0) return true;
    }
    return false;
}

// The fault of a drive's directory, or empty.
std::string drive_fault(const std::string& name, const std::string& dir) {
    if (dir.empty() || dir[0] != '/') return name + ": " + shown(dir) + " is not an absolute path";
    struct stat st {};
    // stat follows links, so a link to a directory passes.
    if (::stat(dir.c_str(), &st) != 0) return name + ": " + shown(dir) + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return name + ": " + shown(dir) + " is not a directory";
    return {};
}

class Reader {
public:
    // Keeps a reference to out, which must outlive the Reader.
    Reader(const std::string& path, HostSettingsLoad& out) : path_(path), out_(out) {}

    // The 51st fault is replaced by the closing notice, which takes the size past the limit, so
    // later ones match neither test and are dropped.
    void fault(const std::string& text) {
        if (out_.faults.size() < max_faults)
            out_.faults.push_back(text);
        else if (out_.faults.size() == max_faults)
            out_.faults.push_back(path_ + ": further faults not shown");
    }

    // Checks run from the form of the line to its name and then its value, and the first failure
    // ends the line, so a line gives one fault at most.
    void line(int number, std::string text) {
        const std::string where = path_ + ":" + std::to_string(number) + ": ";
        // Lets files with carriage return and line feed endings read the same.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        for (size_t i = 0; i < text.size(); ++i) {
            // A '#' starts a comment only at the start of the line or after a blank, so
            // "file:/tmp/a#1" keeps its '#', while "mouse = on # desk" becomes "mouse = on".
            if (text[i] == '#' && (i == 0 || blank(text[i - 1]))) {
                text.resize(i);
                break;
            }
        }
        text = trim(text);
        if (text.empty()) return;
        for (char c : text) {
            const auto u = static_cast<unsigned char>(c);
            // Bytes from 128 up pass, so UTF-8 paths can be used.
            if ((u < 32 && c != '\t') || u == 127) return fault(where + "control character in the line");
        }
        // Only the first '=' divides the line: "player_args = --volume=50" gives the value
        // "--volume=50".
        const size_t eq = text.find('=');
        if (eq == std::string::npos || trim(text.substr(0, eq)).empty()) {
            return fault(where + "expected \"name = value\", found " + shown(text));
        }
        const std::string name = trim(text.substr(0, eq));
        const std::string value = trim(text.substr(eq + 1));
        // Exactly drive_a to drive_e, which also keeps the index into drives below within 0 to 4.
        const bool is_drive = name.size() == 7 && name.compare(0, 6, "drive_") == 0 && name[6] >= 'a' && name[6] <= 'e';
        bool is_printer = false;
        for (const char* p : printer_names) is_printer = is_printer || name == p;
        // A new setting has to be added here and in the chain below. Added only here, it would
        // fall into the last branch and be treated as a printer.
        if (!is_drive && !is_printer && name != "meta_key" && name != "links" && name != "colours" && name != "mouse" &&
            name != "esc_wait" && name != "player" && name != "player_start" && name != "player_args" &&
            name != "pictures")
            return fault(where + "unknown name " + shown(name));
        if (value.empty()) return fault(where + name + " has no value");

        // Only accepted lines are remembered, so a name whose first value was refused can still be
        // set further down. After an accepted one, the first value stays.
        const auto first = seen_.find(name);
        if (first != seen_.end()) {
            return fault(where + name + " is set twice (first on line " + std::to_string(first->second) + ")");
        }
        HostSettings& s = out_.settings;
        if (is_drive) {
            const std::string f = drive_fault(name, value);
            if (!f.empty()) return fault(where + f);
            // drive_c goes to index 2.
            s.drives[static_cast<size_t>(name[6] - 'a')] = value;
        } else if (name == "links") {
            if (value == "beneath")
                s.links = DriveLinks::beneath;
            else if (value == "follow")
                s.links = DriveLinks::follow;
            else
                return fault(where + "links: " + shown(value) + " is not beneath or follow");
        } else if (name == "meta_key") {
            if (value == "escape")
                s.meta_key = MetaKey::escape;
            else if (value == "8bit")
                s.meta_key = MetaKey::eight_bit;
            else
                return fault(where + "meta_key: " + shown(value) + " is not escape or 8bit");
        } else if (name == "colours") {
            if (value == "pc")
                s.colours = ColourChoice::pc;
            else if (value == "terminal")
                s.colours = ColourChoice::terminal;
            else
                return fault(where + "colours: " + shown(value) + " is not pc or terminal");
        } else if (name == "mouse") {
            if (value == "on")
                s.mouse = true;
            else if (value == "off")
                s.mouse = false;
            else
                return fault(where + "mouse: " + shown(value) + " is not on or off");
        } else if (name == "esc_wait") {
            int ms = 0;
            bool digits = value.size() <= 4;
            for (char c : value) {
                digits = digits && c >= '0' && c <= '9';
                ms = ms * 10 + (c - '0');
            }
            if (!digits || ms < 1 || ms > max_esc_wait_ms)
                return fault(where + "esc_wait: " + shown(value) + " is not a number of milliseconds from 1 to " +
                             std::to_string(max_esc_wait_ms));
            s.esc_wait_ms = ms;
        } else if (name == "player") {
            if (value == "mpv") {
                s.player_mpv = true;
            } else {
                // A refused value leaves the setting empty, as the result is stored before it is
                // tested; pictures and player_start work the same way.
                s.player = player_socket_of(value);
                if (!s.player) return fault(where + "player: " + shown(value) + " is not mpv or mpv:SOCKET");
            }
        } else if (name == "player_args") {
            s.player_args = value;
        } else if (name == "pictures") {
            s.pictures = picture_mode_of(value);
            if (!s.pictures)
                return fault(where + "pictures: " + shown(value) + " is not auto, kitty, sixel, symbols or off");
        } else if (name == "player_start") {
            s.player_start = player_start_of(value);
            if (!s.player_start)
                return fault(where + "player_start: " + shown(value) + " is not a time code HH:MM:SS:FF");
        } else {
            // Only printer names are left here, since unknown names were turned away above.
            if (!printer_value_ok(value)) {
                return fault(where + name + ": " + shown(value) +
                             " is not cups, cups:QUEUE, parallel:DEVICE, serial:DEVICE or file:PATH");
            }
            s.printers[name] = value;
        }
        // Reached only when the value was accepted, as each refusal returns earlier.
        seen_[name] = number;
    }

private:
    std::string path_;
    HostSettingsLoad& out_;
    std::map<std::string, int> seen_;
};

}  // namespace

std::string printable_text(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size() && i < 60; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        out += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    }
    if (s.size() > 60) out += "...";
    return out;
}

HostSettingsLoad host_settings_load(const std::string& path) {
    HostSettingsLoad out;
    if (path.empty()) return out;
    // O_NONBLOCK keeps the open from hanging on a named pipe with no writer; the type check below
    // then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A missing file is normal and means the defaults, without a fault.
        if (errno != ENOENT) out.faults.push_back(path + ": can't read the file: " + std::strerror(errno));
        return out;
    }
    struct stat st {};
    std::string bytes;
    std::string problem;
    // Asks about the open descriptor, not the path, so the type checked is that of the file
    // actually read.
    if (::fstat(fd, &st) != 0) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        problem = "not a regular file";
    } else {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // A signal interrupted the read before any data came, so it is tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                problem = std::strerror(errno);
                break;
            }
            if (n == 0) break;
            bytes.append(buf, static_cast<size_t>(n));
            // Tested after each piece, so at most one buffer beyond the limit is held, even if the
            // file grows while being read.
            if (bytes.size() > max_file_bytes) {
                problem = "larger than 1 MiB";
                break;
            }
        }
    }
    ::close(fd);
    // After a read problem no line is used, so a file read in part never sets anything.
    if (!problem.empty()) {
        out.faults.push_back(path + ": can't read the file: " + problem);
        return out;
    }
    Reader reader(path, out);
    int number = 0;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        // The last line may lack its line end. When it has one, pos reaches the size and no extra
        // empty line is read.
        if (end == std::string::npos) end = bytes.size();
        // Blank and comment lines are counted too, so the numbers in faults match an editor's.
        reader.line(++number, bytes.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

// A relative or empty XDG_CONFIG_HOME is passed over in favour of HOME. With neither usable the
// path is empty, which host_settings_load takes as no file.
std::string host_settings_path(const char* xdg_config_home, const char* home) {
    if (xdg_config_home && xdg_config_home[0] == '/') return std::string(xdg_config_home) + "/zemra/host.conf";
    if (home && home[0]) return std::string(home) + "/.config/zemra/host.conf";
    return {};
}

std::string host_settings_default_path() {
    return host_settings_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace host
