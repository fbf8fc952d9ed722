/*
 * Packs journals and locks into bytes and reads them back, and supplies the file names, process
 * facts and directories that go with them. The encoders cut long texts to fixed limits, and the
 * decoders apply limits of their own and give nothing at all unless the whole input fits the
 * format. Writing and reading the files themselves is left to the caller, who gets byte strings,
 * names and directory descriptors from here.
 */
#include "host/journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace host {

namespace {

constexpr char journal_magic[] = "ZMJOURN1";
constexpr size_t magic_size = 8;
constexpr size_t head_size = magic_size + 4 + 4;  // magic, length, checksum

// Built on the first call and kept. Entry i is the byte i after eight shift steps of the reflected
// CRC-32 polynomial, so crc32 can take a whole byte per step.
const std::array<uint32_t, 256>& crc_table() {
    static const std::array<uint32_t, 256> t = [] {
        std::array<uint32_t, 256> r{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            r[i] = c;
        }
        return r;
    }();
    return t;
}

uint32_t crc32(std::string_view s) {
    const auto& t = crc_table();
    uint32_t c = 0xFFFFFFFFu;
    for (const char ch : s) c = t[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Low byte first: put(out, 0x1234, 2) appends 34h, then 12h. Bits above the given width are
// dropped.
void put(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The limit also chooses the width of the length: 4096 gives 2 bytes, journal_max_bytes gives 4.
// journal_decode must name the same width for the same field, or all that follows is read out of
// step.
void put_text(std::string& out, const std::string& s, size_t max) {
    const size_t n = std::min(s.size(), max);
    put(out, n, max > 0xFFFF ? 4 : 2);
    out.append(s, 0, n);
}

// Reads from bytes in order; a read past the end marks it bad.
struct Reader {
    std::string_view s;
    size_t at = 0;
    bool bad = false;

    uint64_t number(int bytes) {
        // at never passes s.size(), so this subtraction can not wrap. After a failure at stands at
        // the end and bad stays set, so a caller may read all fields and test bad once.
        if (s.size() - at < static_cast<size_t>(bytes)) {
            bad = true;
            at = s.size();
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
        at += static_cast<size_t>(bytes);
        return v;
    }
    std::string text(int len_bytes, size_t max) {
        const uint64_t n = number(len_bytes);
        // n is compared with what is left, not added to at, so a huge length can not overflow the
        // sum.
        if (bad || n > max || s.size() - at < n) {
            bad = true;
            return {};
        }
        std::string r(s.substr(at, n));
        at += n;
        return r;
    }
};

constexpr size_t text_max = 4096;

}  // namespace

std::string journal_encode(const JournalImage& j) {
    std::string body;
    put(body, static_cast<uint64_t>(j.written), 8);
    put(body, j.pid, 4);
    put_text(body, j.host, text_max);
    put_text(body, j.user, text_max);
    put_text(body, j.dos_path, text_max);
    put_text(body, j.host_path, text_max);
    put_text(body, j.bytes, journal_max_bytes);
    std::string out(journal_magic, magic_size);
    // The stored length counts the 16 bytes of the head too, since journal_decode compares it with
    // the size of the whole input. The checksum covers the body alone.
    put(out, head_size + body.size(), 4);
    put(out, crc32(body), 4);
    return out + body;
}

std::optional<JournalImage> journal_decode(std::string_view bytes) {
    if (bytes.size() < head_size || bytes.substr(0, magic_size) != std::string_view(journal_magic, magic_size))
        return std::nullopt;
    Reader head{bytes.substr(magic_size, 8)};
    const uint64_t length = head.number(4);
    const uint32_t sum = static_cast<uint32_t>(head.number(4));
    // A file cut short or with bytes added fails here, before the checksum is worked out.
    if (length != bytes.size()) return std::nullopt;
    const std::string_view body = bytes.substr(head_size);
    if (crc32(body) != sum) return std::nullopt;
    Reader r{body};
    JournalImage j;
    j.written = static_cast<int64_t>(r.number(8));
    j.pid = static_cast<uint32_t>(r.number(4));
    j.host = r.text(2, text_max);
    j.user = r.text(2, text_max);
    j.dos_path = r.text(2, text_max);
    j.host_path = r.text(2, text_max);
    j.bytes = r.text(4, journal_max_bytes);
    // The fields must use up the body exactly; bytes left over after the image refuse the journal
    // even when the checksum agrees.
    if (r.bad || r.at != body.size()) return std::nullopt;
    return j;
}

namespace {

constexpr std::string_view lock_head = "zemra lock 1\n";

// A text of a lock line: printable, no line end.
std::string clean(const std::string& s) {
    std::string r;
    // The cut at 256 bytes for user and host keeps an encoded lock well under the 2048 bytes
    // lock_decode accepts. Dropping control characters keeps a name from starting a line of its
    // own.
    for (const char c : s.substr(0, 256))
        if (static_cast<unsigned char>(c) >= ' ' && c != 0x7F) r.push_back(c);
    // An empty value would make lock_decode refuse the line, so "?" stands in for it.
    return r.empty() ? "?" : r;
}

bool whole_number(std::string_view s, int64_t& v) {
    // 18 digits always fit in 64 signed bits, so the sum below can not overflow. A sign or a blank
    // is refused like any other non-digit.
    if (s.empty() || s.size() > 18) return false;
    v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

}  // namespace

std::string lock_encode(const LockInfo& l) {
    std::string s(lock_head);
    s += "user " + clean(l.user) + "\n";
    s += "host " + clean(l.host) + "\n";
    s += "pid " + std::to_string(l.pid) + "\n";
    s += "since " + std::to_string(l.since) + "\n";
    return s;
}

// The four lines may come in any order, but each must be there exactly once and end in a line end.
// An unknown key, a repeated key or a bad number refuses the whole lock.
std::optional<LockInfo> lock_decode(std::string_view bytes) {
    if (bytes.size() > 2048 || bytes.substr(0, lock_head.size()) != lock_head) return std::nullopt;
    bytes.remove_prefix(lock_head.size());
    LockInfo l;
    bool user = false, host = false, pid = false, since = false;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end + 1);
        // Only the first blank divides the line, so a value may hold blanks: "user a b" gives "a
        // b".
        const size_t sp = line.find(' ');
        if (sp == std::string_view::npos || sp + 1 >= line.size()) return std::nullopt;
        const std::string_view key = line.substr(0, sp), value = line.substr(sp + 1);
        int64_t n = 0;
        if (key == "user" && !user) {
            l.user = std::string(value);
            user = true;
        } else if (key == "host" && !host) {
            l.host = std::string(value);
            // The upper bound is the largest signed 32-bit number; zero is refused because
            // process_gone counts it as no process.
            host = true;
        } else if (key == "pid" && !pid && whole_number(value, n) && n > 0 && n <= 0x7FFFFFFF) {
            l.pid = static_cast<long>(n);
            pid = true;
        } else if (key == "since" && !since && whole_number(value, n)) {
            l.since = n;
            since = true;
        } else {
            return std::nullopt;
        }
    }
    if (!user || !host || !pid || !since) return std::nullopt;
    return l;
}

std::string journal_file_name(const std::string& name) { return "." + name + ".zemra-journal"; }
std::string lock_file_name(const std::string& name) { return "." + name + ".zemra-lock"; }

std::string state_journal_name(const std::string& host, long pid) {
    std::string h;
    // A slash would lead into another directory, so it becomes "_", as do dots and control
    // characters: host "a.b" with pid 42 gives "list-a_b-42.zemra-journal".
    for (const char c : host) h.push_back((c == '/' || c == '.' || static_cast<unsigned char>(c) < ' ') ? '_' : c);
    return "list-" + h + "-" + std::to_string(pid) + ".zemra-journal";
}

bool is_state_journal_name(const std::string& name) {
    const std::string tail = ".zemra-journal";
    // Looks at the two ends and asks for at least one character between them; the host and number
    // in the middle are not checked.
    return name.size() > tail.size() + 5 && name.compare(0, 5, "list-") == 0 &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

std::string this_host() {
    utsname u{};
    if (::uname(&u) != 0) return "?";
    return u.nodename;
}

// Tries the password database, then USER, then falls back to the number, so the result is never
// empty.
std::string this_user() {
    const uid_t uid = ::getuid();
    if (const passwd* pw = ::getpwuid(uid); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
    if (const char* u = std::getenv("USER"); u && *u) return u;
    return std::to_string(uid);
}

long this_pid() { return static_cast<long>(::getpid()); }

int64_t unix_now() { return static_cast<int64_t>(std::time(nullptr)); }

DateTime local_date_time(int64_t t) {
    const time_t tt = static_cast<time_t>(t);
    tm lt{};
    ::localtime_r(&tt, &lt);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return {lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec};
}

bool process_gone(long pid) {
    // kill takes zero and negative numbers as process groups, so they must not reach it.
    if (pid <= 0) return true;
    // Signal 0 sends nothing and just tests for the process. Only ESRCH means it is gone; a
    // refusal for lack of rights (EPERM) shows that it still runs.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::string state_directory() {
    std::string base;
    // A relative value counts as unset, and HOME is tried next.
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x == '/') {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h && *h == '/') {
        base = std::string(h) + "/.local/state";
    } else {
        return {};
    }
    // Each missing directory on the way is made, the last one for the user alone.
    std::string path;
    // Starts after the leading slash, so "/home/u" makes "/home", then "/home/u". An mkdir that
    // fails because the directory exists is expected and ignored.
    size_t from = 1;
    for (;;) {
        const size_t slash = base.find('/', from);
        path = base.substr(0, slash);
        if (!path.empty()) ::mkdir(path.c_str(), 0700);
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    const std::string dir = base + "/zemra";
    ::mkdir(dir.c_str(), 0700);
    struct stat st {};
    // The mkdir results were not looked at, so this test decides whether there is a usable
    // directory.
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return dir;
}

int directory_open(const std::string& host_dir) { return ::open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

std::vector<std::string> directory_names(int dir_fd) {
    std::vector<std::string> names;
    // Opens the directory afresh because closedir closes the descriptor given to fdopendir; the
    // caller's dir_fd stays open. The names include "." and "..", and a failed open gives an empty
    // list, just as a failed fdopendir does.
    const int fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return names;
    }
    while (const dirent* de = ::readdir(d)) names.emplace_back(de->d_name);
    ::closedir(d);
    return names;
}

}  // namespace host
