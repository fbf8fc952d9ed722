/*
 * Controls a media player through lines of JSON on a Unix socket. Received bytes pass through
 * PlayerReplyReader, which cuts them into PlayerLine values; events update observed_, while
 * request_all matches replies to commands by id, and the playback and property calls all go
 * through it. A connection comes either from connect_socket, using the configured path, or from
 * open_media, which starts a player on one end of a socket pair. close_socket ends both kinds, and
 * stops a started player too. live_ and last_fault_ record how the link last fared.
 */
#include "player/player_link.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

namespace host {

using nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Values

namespace {

PlayerValue value_of(const json& j) {
    if (j.is_null()) return {};
    if (j.is_boolean()) return PlayerValue(j.get<bool>());
    // Integers are tested before numbers in general, since is_number() holds for them too and they
    // would otherwise become doubles. Arrays and objects are kept as their JSON text; the replace
    // handler stops dump from throwing on bytes that are not UTF-8.
    if (j.is_number_integer()) return PlayerValue(j.get<long long>());
    if (j.is_number()) return PlayerValue(j.get<double>());
    if (j.is_string()) return PlayerValue(j.get<std::string>());
    return PlayerValue::other(j.dump(-1, ' ', false, json::error_handler_t::replace));
}

json json_of(const PlayerValue& v) {
    switch (v.kind()) {
        case PlayerValue::Kind::none: return nullptr;
        case PlayerValue::Kind::boolean: return v.boolean();
        case PlayerValue::Kind::number:
            // A whole number is written as 5 and not 5.0, so integer values go back to the player
            // in the form they came in.
            return v.is_integer() ? json(static_cast<long long>(v.number())) : json(v.number());
        case PlayerValue::Kind::text: return v.text();
        case PlayerValue::Kind::other: return json::parse(v.text(), nullptr, false);
    }
    return nullptr;
}

json command_json(const PlayerCommand& c) {
    json a = json::array();
    for (const PlayerValue& v : c) a.push_back(json_of(v));
    return a;
}

}  // namespace

PlayerValue PlayerValue::other(std::string json_text) {
    // The text is taken as it stands; it is parsed only when json_of turns the value back into
    // JSON.
    PlayerValue v;
    v.kind_ = Kind::other;
    v.text_ = std::move(json_text);
    return v;
}

std::string PlayerValue::json_text() const {
    return json_of(*this).dump(-1, ' ', false, json::error_handler_t::replace);
}

// ---------------------------------------------------------------------------------------------
// The reply reader

PlayerLine player_line_read(std::string_view line) {
    // Each return before `kind` is set hands back this default value, which is what the caller
    // gets for a line that is neither an event nor a reply.
    PlayerLine out;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // No exceptions: a text that is not JSON gives a discarded value.
    json j = json::parse(line.begin(), line.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return out;
    if (j.contains("event")) {
        if (!j["event"].is_string()) return out;
        out.kind = PlayerLine::Kind::event;
        out.event = j["event"].get<std::string>();
        // In an event, "id" is the number that was given to observe_property, not the id of a
        // request.
        const auto oid = j.find("id");
        if (oid != j.end() && oid->is_number_integer()) out.observe_id = oid->get<int64_t>();
        const auto data = j.find("data");
        if (data != j.end()) out.data = value_of(*data);
        return out;
    }
    const auto error = j.find("error");
    // What makes a line a reply is a string under "error", which holds "success" when all went
    // well. A missing request_id is accepted, but one that is not an integer spoils the line.
    if (error == j.end() || !error->is_string()) return out;
    const auto id = j.find("request_id");
    if (id != j.end()) {
        if (!id->is_number_integer()) return out;
        out.request_id = id->get<int64_t>();
    }
    out.kind = PlayerLine::Kind::reply;
    out.error = error->get<std::string>();
    out.success = out.error == "success";
    const auto data = j.find("data");
    if (data != j.end()) out.data = value_of(*data);
    return out;
}

void PlayerReplyReader::feed(std::string_view bytes, std::vector<PlayerLine>& lines) {
    // Lines may arrive in any number of parts: a piece without a line end waits in partial_ for
    // the next call. A line over max_line_bytes is dropped as it comes in, up to its line end, and
    // then reported once as a default PlayerLine. Empty lines are passed over without a report.
    while (!bytes.empty()) {
        const size_t nl = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, nl);
        if (!dropping_) {
            if (partial_.size() + piece.size() > max_line_bytes) {
                partial_.clear();
                dropping_ = true;
            } else {
                partial_.append(piece);
            }
        }
        if (nl == std::string_view::npos) return;
        if (dropping_)
            lines.push_back(PlayerLine{});
        else if (!partial_.empty())
            lines.push_back(player_line_read(partial_));
        partial_.clear();
        dropping_ = false;
        bytes.remove_prefix(nl + 1);
    }
}

// Must run between two connections, or half a line from the old one would be joined to the first
// line of the new one.
void PlayerReplyReader::clear() {
    partial_.clear();
    dropping_ = false;
}

// ---------------------------------------------------------------------------------------------
// Settings values

std::optional<std::string> player_socket_of(std::string_view value) {
    constexpr std::string_view kind = "mpv:";
    // At least one character has to follow the prefix: "mpv:/run/p" gives "/run/p", while "mpv:"
    // alone gives nothing.
    if (value.size() <= kind.size() || value.substr(0, kind.size()) != kind) return std::nullopt;
    return std::string(value.substr(kind.size()));
}

std::optional<PlayerStart> player_start_of(std::string_view value) {
    // With exactly 11 characters the highest index used below, 3 * 3 + 1 = 10, is still inside the
    // text.
    if (value.size() != 11) return std::nullopt;
    int part[4];
    for (int i = 0; i < 4; ++i) {
        const char a = value[3 * i], b = value[3 * i + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
        if (i < 3 && value[3 * i + 2] != ':') return std::nullopt;
        part[i] = (a - '0') * 10 + (b - '0');
    }
    // Hours may go up to 99, and frames stop at 29. "01:02:03:29" is taken; "01:02:03:30" and
    // "01:60:00:00" are not.
    if (part[1] >= 60 || part[2] >= 60 || part[3] >= 30) return std::nullopt;
    return PlayerStart{part[0], part[1], part[2], part[3]};
}

std::vector<std::string> player_args_of(std::string_view value) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word.empty() so that a pair of quotes with nothing between them still counts
    // as an argument. The value --a="b c" '' gives two words, --a=b c and an empty one. There are
    // no backslash escapes, and a quote left open runs to the end of the value.
    bool in_word = false;
    char quote = 0;
    for (const char c : value) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                word += c;
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
            continue;
        }
        in_word = true;
        if (c == '"' || c == '\'')
            quote = c;
        else
            word += c;
    }
    if (in_word) words.push_back(word);
    return words;
}

// ---------------------------------------------------------------------------------------------
// The link

namespace {

// What the link has the player report, by observation id.
enum ObserveId : int64_t { observe_time_pos = 1, observe_pause, observe_fps, observe_timecode };
// Indexed by ObserveId, so the order must follow the enum; the empty first entry is there because
// the ids begin at 1.
constexpr const char* observed_names[] = {"", "time-pos", "pause", "container-fps", "metadata/by-key/timecode"};

// Reading what came before a request, or on an event, stops after this many bytes.
constexpr size_t drain_max_bytes = 256 * 1024;
constexpr size_t pump_max_bytes = 64 * 1024;

// The steady clock is used so that a change of the system time can not stretch or cut a deadline.
long long now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The players the program started, for the way out by a signal.
constexpr int max_children = 4;
// A fixed array of sig_atomic_t can be read inside a signal handler, where locks and allocation
// are not allowed. Zero marks a free slot.
volatile sig_atomic_t children[max_children] = {};

void child_note(pid_t pid) {
    for (auto& c : children)
        if (c == 0) {
            c = pid;
            return;
        }
}

void child_forget(pid_t pid) {
    for (auto& c : children)
        if (c == pid) c = 0;
}

// The program found on PATH (or the path itself when it holds a '/'); empty when none.
std::string program_on_path(const std::string& name) {
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : "";
    const char* path = std::getenv("PATH");
    std::string_view rest = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        // An empty entry in PATH stands for the current directory.
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + name;
        struct stat st {};
        // A directory can pass the X_OK test too, so the candidate must also be a regular file.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

// A private directory (0700) for the player's socket: under $XDG_RUNTIME_DIR, else $TMPDIR or /tmp,
// named zemra-player-PID (the program's process id) so other tools find it; a directory of that
// name that is there already is never taken: then a name of mkdtemp's.
// The media's "timecode" tag as the frame helper reads it from the file: `HELPER timecode PATH`
// prints it on a line of its own (an empty line when there is none). Nothing when the helper is
// not there, fails, or takes longer than a second.
std::optional<std::string> helper_timecode(const std::string& helper, const std::string& path) {
    if (helper.empty() || ::access(helper.c_str(), X_OK) != 0) return std::nullopt;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    // The copy on descriptor 1 comes without close-on-exec, so it survives into the helper. Since
    // our own write end is closed after the spawn, read() reports the end once the helper is done
    // with its output.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {helper, "timecode", path};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int e = posix_spawn(&pid, helper.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    if (e != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    bool ended = false;
    // Three things stop the loop: the end of the output, 256 bytes, or the one-second deadline. A
    // poll that times out or is interrupted leads back to the deadline test.
    while (!ended && got.size() < 256) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[128];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ended = true;
        else
            got.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    // A helper that has not finished its output is killed first, so that the wait below does not
    // last as long as it pleases. The wait is needed in each case to leave no zombie behind.
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const size_t line_end = got.find('\n');
    // The text counts only when the output came to its end, contains a full line, and the helper
    // exited with 0.
    if (!ended || line_end == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    got.resize(line_end);
    if (got.empty()) return std::nullopt;
    return got;
}

std::string private_dir() {
    // Each base is tried in turn. mkdir fails when the name already exists, so a directory made by
    // someone else is not used; a name with a random ending comes next, and after that the next
    // base. The empty result means that none of them could be written to.
    for (const char* base : {static_cast<const char*>(std::getenv("XDG_RUNTIME_DIR")),
                             static_cast<const char*>(std::getenv("TMPDIR")), "/tmp"}) {
        if (!base || !*base) continue;
        const std::string named = std::string(base) + "/zemra-player-" + std::to_string(::getpid());
        if (::mkdir(named.c_str(), 0700) == 0) return named;
        std::string templ = named + "-XXXXXX";
        if (::mkdtemp(templ.data())) return templ;  // mkdtemp makes it 0700
    }
    return "";
}

}  // namespace

void player_children_kill() {
    // Only reads the table and calls kill(), both allowed in a signal handler. It neither waits
    // for the players nor clears their slots.
    for (auto& c : children)
        if (c > 0) ::kill(static_cast<pid_t>(c), SIGTERM);
}

PlayerLink::~PlayerLink() {
    close_socket();
    stop_own();
}

void PlayerLink::configure(const std::string& socket_path) {
    // The same path again keeps the open connection and what was observed over it.
    if (socket_path == socket_path_) return;
    // A player started by open_media keeps its link; the new path then matters only once that link
    // has ended.
    if (own_pid_ <= 0) close_socket();
    socket_path_ = socket_path;
    live_ = false;
    last_fault_ = is_set() ? PlayerFault::none : PlayerFault::not_set;
}

void PlayerLink::close_socket() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    reader_.clear();
    // What was observed belongs to the lost connection and is forgotten, but the load count is
    // carried over, so that code comparing it with an earlier value does not see it fall back.
    const int loads = observed_.media_loads;
    observed_ = PlayerObserved{};
    observed_.media_loads = loads;
    // The program's own player ends with its link.
    if (own_pid_ > 0) stop_own();
}

bool PlayerLink::connect_socket() {
    if (socket_path_.empty()) {
        last_fault_ = PlayerFault::not_set;
        return false;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path needs room for its closing zero byte as well, which the copy below includes. One
    // that is too long is reported like a socket that does not exist.
    if (socket_path_.size() >= sizeof addr.sun_path) {
        last_fault_ = PlayerFault::no_socket;
        return false;
    }
    std::memcpy(addr.sun_path, socket_path_.c_str(), socket_path_.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        last_fault_ = PlayerFault::refused;
        return false;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        const int e = errno;
        ::close(fd);
        // No such path means that no player has made its socket there. Other errors count as
        // refused, such as a socket file left over with nobody listening.
        last_fault_ = (e == ENOENT || e == ENOTDIR) ? PlayerFault::no_socket : PlayerFault::refused;
        return false;
    }
    fd_ = fd;
    connected_now();
    return true;
}

void PlayerLink::connected_now() {
    reader_.clear();
    end_set_ = false;  // a new player has no stop of ours
    // The player reports these by itself from now on; the replies are passed over.
    std::string text;
    // All the observe commands go out in one write and nobody waits for the replies. Their ids
    // come from next_id_ too, so when request_all connects in the middle of a request they lie
    // after its own range, and it skips their replies.
    for (int64_t id = observe_time_pos; id <= observe_timecode; ++id)
        text += json{{"command", json::array({"observe_property", id, observed_names[id]})}, {"request_id", next_id_++}}
                    .dump() +
                "\n";
    send_all(text);
}

bool PlayerLink::send_all(const std::string& text) {
    size_t done = 0;
    const long long deadline = deadline_from_now();
    while (done < text.size()) {
        // MSG_NOSIGNAL turns a write to a closed player into an error return; without it SIGPIPE
        // could end the program. The socket does not block, so a full buffer is waited out with
        // poll, up to the deadline.
        const ssize_t n = ::send(fd_, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const long long left = deadline - now_ms();
            if (left <= 0) return false;
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(left));
            continue;
        }
        return false;
    }
    return true;
}

// Sets one deadline for a round of requests: deadline_from_now takes the earlier of it and
// limit_ms, so several requests in a row can not each use up their full limit. It has to be set
// afresh for each round, since one that has passed leaves no time to wait.
void PlayerLink::key_begins() { key_deadline_ms_ = now_ms() + key_budget_ms; }

long long PlayerLink::deadline_from_now() const {
    const long long d = now_ms() + limit_ms;
    return key_deadline_ms_ > 0 ? std::min(d, key_deadline_ms_) : d;
}

bool PlayerLink::take_event(const PlayerLine& l) {
    // The copy is compared at the end, so the result says whether anything really changed. A
    // property reported again with the same value gives false; a loaded file gives true, as the
    // count moves.
    const PlayerObserved before = observed_;
    if (l.event == "file-loaded") ++observed_.media_loads;
    if (l.event == "property-change") {
        switch (l.observe_id) {
            case observe_time_pos:
                // A value of another type, such as the null sent when nothing is loaded, clears
                // the stored one, so no old position lingers.
                observed_.time_pos = l.data.is_number() ? std::optional<double>(l.data.number()) : std::nullopt;
                break;
            case observe_pause:
                observed_.pause = l.data.is_boolean() ? std::optional<bool>(l.data.boolean()) : std::nullopt;
                break;
            case observe_fps:
                // Set even when no usable rate came, which tells "the player has none" apart from
                // "not reported yet".
                observed_.fps_reported = true;
                observed_.fps =
                    l.data.is_number() && l.data.number() > 0 ? std::optional<double>(l.data.number()) : std::nullopt;
                break;
            case observe_timecode:
                observed_.timecode_reported = true;
                observed_.timecode = l.data.is_string() ? std::optional<std::string>(l.data.text()) : std::nullopt;
                break;
            default: break;
        }
    }
    return !(observed_ == before);
}

bool PlayerLink::drain(std::vector<PlayerLine>& lines, size_t max) {
    size_t taken = 0;
    // Together with `max` this bounds the stay: a player that sends without pause can not hold the
    // caller for much longer than 5 ms.
    const long long until = now_ms() + 5;
    while (fd_ >= 0 && taken < max) {
        char buf[4096];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            taken += static_cast<size_t>(n);
            reader_.feed(std::string_view(buf, static_cast<size_t>(n)), lines);
            if (now_ms() > until) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // Reached when recv gives 0, the player's end of the connection, or a real error. Lines
        // read before that are already in `lines`, and closing the socket is left to the caller.
        return false;
    }
    return true;
}

bool PlayerLink::pump() {
    if (fd_ < 0) return false;
    std::vector<PlayerLine> lines;
    const bool open = drain(lines, pump_max_bytes);
    bool changed = false;
    // take_event stands to the left of || because it has to run for each event, even after a
    // change has been found.
    for (const PlayerLine& l : lines)
        if (l.kind == PlayerLine::Kind::event) changed = take_event(l) || changed;
    // The close comes after the events, since it resets observed_. Losing the player counts as a
    // change in itself.
    if (!open) {
        close_socket();
        live_ = false;
        changed = true;
    }
    return changed;
}

// Reading the front is fine on failure too, because request_all gives back one reply for each
// command in all cases.
PlayerReply PlayerLink::request(const PlayerCommand& command) { return request_all({command}).front(); }

std::vector<PlayerReply> PlayerLink::request_all(const std::vector<PlayerCommand>& commands) {
    std::vector<PlayerReply> replies(commands.size());
    std::vector<bool> answered(commands.size(), false);
    // Only commands still without an answer get the fault; replies that arrived earlier keep their
    // data or their own error.
    auto fail = [&](PlayerFault f) {
        for (size_t i = 0; i < replies.size(); ++i)
            if (!answered[i]) replies[i].fault = f;
        last_fault_ = f;
        live_ = false;
        return replies;
    };
    if (!is_set()) return fail(PlayerFault::not_set);

    // What came since the last request: events are taken in, late replies dropped. An end of the
    // connection means the player went away, and this request opens a new one.
    if (fd_ >= 0) {
        std::vector<PlayerLine> stale;
        const bool open = drain(stale, drain_max_bytes);
        for (const PlayerLine& l : stale)
            if (l.kind == PlayerLine::Kind::event) take_event(l);
        if (!open) close_socket();
    }

    // The ids of one batch are consecutive, so a reply's place is its id less first_id: with
    // first_id 40 and three commands, id 41 belongs to command 1. Ids outside 40 to 42 are late
    // replies to older requests, or replies to the observe commands.
    const int64_t first_id = next_id_;
    std::string text;
    for (const PlayerCommand& c : commands)
        text += json{{"command", command_json(c)}, {"request_id", next_id_++}}.dump(-1, ' ', false,
                                                                                    json::error_handler_t::replace) +
                "\n";
    bool sent = false;
    // The second round sends the whole text again with the same ids, on a fresh connection.
    for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
        if (fd_ < 0) {
            // Without a socket path there is nothing to connect to again: a started player was
            // reached over its socket pair, which can not be opened a second time.
            if (own_pid_ > 0 || socket_path_.empty()) return fail(PlayerFault::gone);
            if (!connect_socket()) return fail(last_fault_);
        }
        sent = send_all(text);
        if (!sent) close_socket();  // a connection the player closed: once more on a new one
    }
    if (!sent) return fail(PlayerFault::gone);

    // Taken anew after the sending, so the answers get a limit of their own unless the deadline
    // set by key_begins comes sooner.
    const long long deadline = deadline_from_now();
    // Remembered so that a timeout can tell a player that answers unreadably from one that stays
    // silent.
    bool saw_garbage = false;
    size_t left_to_answer = commands.size();
    std::vector<PlayerLine> lines;
    for (;;) {
        const long long left = deadline - now_ms();
        if (left <= 0) return fail(saw_garbage ? PlayerFault::garbage : PlayerFault::no_answer);
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return fail(saw_garbage ? PlayerFault::garbage : PlayerFault::no_answer);
        lines.clear();
        if (!drain(lines, drain_max_bytes)) {
            close_socket();
            return fail(PlayerFault::gone);
        }
        for (PlayerLine& l : lines) {
            if (l.kind == PlayerLine::Kind::garbage) saw_garbage = true;
            if (l.kind == PlayerLine::Kind::event) take_event(l);
            if (l.kind != PlayerLine::Kind::reply || l.request_id < first_id ||
                l.request_id >= first_id + static_cast<int64_t>(commands.size()))
                continue;
            const size_t i = static_cast<size_t>(l.request_id - first_id);
            // A second reply with the same id is ignored; counted, it would bring left_to_answer
            // to zero while another command is still open.
            if (answered[i]) continue;
            answered[i] = true;
            --left_to_answer;
            // A command the player turned down still proves that it is there and answering, so
            // live_ does not depend on success.
            live_ = true;
            if (!l.success) {
                replies[i].fault = PlayerFault::failed;
                replies[i].error = l.error;
            } else {
                replies[i].data = std::move(l.data);
            }
        }
        if (left_to_answer == 0) {
            // With several failed commands the last one in order decides last_fault_, and live_
            // stays true.
            last_fault_ = PlayerFault::none;
            for (const PlayerReply& r2 : replies)
                if (r2.fault != PlayerFault::none) last_fault_ = r2.fault;
            return replies;
        }
    }
}

std::optional<double> PlayerLink::number_property(const std::string& name) {
    const PlayerReply r = request(PlayerCommand{"get_property", name});
    if (r.fault != PlayerFault::none) return std::nullopt;
    if (!r.data.is_number()) {
        // The request itself went well and left last_fault_ at none, so a value of the wrong type
        // has to be recorded here.
        last_fault_ = PlayerFault::garbage;
        return std::nullopt;
    }
    return r.data.number();
}

std::optional<std::string> PlayerLink::string_property(const std::string& name) {
    const PlayerReply r = request(PlayerCommand{"get_property", name});
    if (r.fault != PlayerFault::none) return std::nullopt;
    if (!r.data.is_string()) {
        last_fault_ = PlayerFault::garbage;
        return std::nullopt;
    }
    return r.data.text();
}

std::optional<double> PlayerLink::position() {
    const std::optional<double> t = number_property("time-pos");
    // The fresh answer also goes into observed_, so readers of the observed state need not wait
    // for the next property event.
    if (t) observed_.time_pos = t;
    return t;
}

std::optional<bool> PlayerLink::paused() {
    const PlayerReply r = request(PlayerCommand{"get_property", "pause"});
    if (r.fault != PlayerFault::none) return std::nullopt;
    if (!r.data.is_boolean()) {
        last_fault_ = PlayerFault::garbage;
        return std::nullopt;
    }
    return r.data.boolean();
}

bool PlayerLink::set_property(const std::string& name, const PlayerValue& value) {
    return request(PlayerCommand{"set_property", name, value}).fault == PlayerFault::none;
}

namespace {

bool all_done(const std::vector<PlayerReply>& r) {
    for (const PlayerReply& x : r)
        if (x.fault != PlayerFault::none) return false;
    return true;
}

}  // namespace

bool PlayerLink::play_pause() {
    std::vector<PlayerCommand> c;
    // A stop left by play_span is lifted before the pause is switched, or playback would halt
    // there again. end_set_ is cleared only on success, so a failed try lifts it again next time.
    if (end_set_) c.push_back(PlayerCommand{"set_property", "end", "none"});
    c.push_back(PlayerCommand{"cycle", "pause"});
    if (!all_done(request_all(c))) return false;
    end_set_ = false;
    return true;
}

bool PlayerLink::play_span(double from, double to) {
    char end[40], start[40];
    std::snprintf(end, sizeof end, "%.6f", to);
    std::snprintf(start, sizeof start, "%.6f", from);
    // The order matters. keep-open makes the player halt at the end and not unload the file, the
    // stop is in place before the seek, and playback starts last. A span from 12.5 to 15 sends end
    // "15.000000" and then a seek to "12.500000".
    const bool ok = all_done(
        request_all({PlayerCommand{"set_property", "keep-open", "yes"}, PlayerCommand{"set_property", "end", end},
                     PlayerCommand{"seek", start, "absolute+exact"}, PlayerCommand{"set_property", "pause", false}}));
    if (ok) end_set_ = true;
    return ok;
}

bool PlayerLink::set_paused(bool p) { return set_property("pause", p); }

bool PlayerLink::seek_to(double seconds) {
    return request(PlayerCommand{"seek", seconds, "absolute+exact"}).fault == PlayerFault::none;
}

bool PlayerLink::seek_by(double seconds) {
    return request(PlayerCommand{"seek", seconds, "relative+exact"}).fault == PlayerFault::none;
}

bool PlayerLink::frame_step(bool forward) {
    return request(PlayerCommand{forward ? "frame-step" : "frame-back-step"}).fault == PlayerFault::none;
}

// ---------------------------------------------------------------------------------------------
// The program's own player

bool PlayerLink::open_media(const std::string& path, std::string& error) {
    error.clear();
    // Read anew for each media, before any player is involved, so it is updated even if opening
    // fails. This can take up to the helper's limit of one second.
    file_timecode_ = helper_timecode(frames_helper, path);
    if (fd_ >= 0 || !socket_path_.empty()) {
        // A player runs (or one set by hand may): the media is loaded there, paused.
        const std::vector<PlayerReply> r =
            request_all({PlayerCommand{"set_property", "pause", true}, PlayerCommand{"loadfile", path, "replace"}});
        if (all_done(r)) return true;
        // If the started player went away during the request, close_socket has already cleared
        // own_pid_. With no socket path either, the code goes on to start a new player; otherwise
        // the failure is reported.
        if (own_pid_ > 0 || !socket_path_.empty()) {
            error = "The player could not open the media.";
            return false;
        }
    }
    if (!own_allowed) {
        error = "No player to open the media in.";
        return false;
    }
    const std::string program = program_on_path(own_program);
    if (program.empty()) {
        error = own_program + " is not installed: logging goes on without a player.";
        return false;
    }
    // Failing to get a directory is not fatal. The player is then started without a socket that
    // others can connect to, while our own link uses the pair and needs no path.
    own_dir_ = private_dir();
    own_socket_ = own_dir_.empty() ? "" : own_dir_ + "/mpv.sock";
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        error = "The player could not be started.";
        return false;
    }
    constexpr int child_fd = 3;
    std::vector<std::string> args = {program,           "--pause",
                                     "--keep-open=yes", "--idle=yes",
                                     "--no-terminal",   "--input-ipc-client=fd://" + std::to_string(child_fd)};
    if (!own_socket_.empty()) args.push_back("--input-ipc-server=" + own_socket_);
    // The configured arguments follow the fixed options. The "--" after them keeps a media path
    // that begins with a dash from being read as an option.
    args.insert(args.end(), own_args.begin(), own_args.end());
    args.push_back("--");
    args.push_back(path);
    std::vector<char*> argv;
    // argv points into the strings of `args`, so `args` must stay unchanged and alive until the
    // spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // socketpair set close-on-exec on both ends; the copy at child_fd comes without it and is the
    // end named in the player's arguments.
    posix_spawn_file_actions_adddup2(&fa, pair[1], child_fd);
    posix_spawnattr_t at;
    posix_spawnattr_init(&at);
    // Its own process group (the terminal's Ctrl C and Ctrl Z are the program's), every signal at
    // its default and none held.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&at, &all);
    posix_spawnattr_setsigmask(&at, &none);
    posix_spawnattr_setpgroup(&at, 0);
    posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    const int e = posix_spawn(&pid, program.c_str(), &fa, &at, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&at);
    ::close(pair[1]);
    // Only our own end of the pair is still open here, so the player's exit will show as the end
    // of the connection.
    if (e != 0) {
        ::close(pair[0]);
        if (!own_dir_.empty()) ::rmdir(own_dir_.c_str());
        own_dir_.clear();
        own_socket_.clear();
        error = "The player could not be started.";
        return false;
    }
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    if (fd_ >= 0) ::close(fd_);
    // Has to be set before connected_now, which sends at once. There is no wait for the player to
    // start up: the bytes lie in the socket's buffer until it reads them.
    fd_ = pair[0];
    own_pid_ = pid;
    child_note(pid);
    live_ = true;
    last_fault_ = PlayerFault::none;
    connected_now();
    return true;
}

void PlayerLink::stop_own() {
    if (own_pid_ <= 0) return;
    const pid_t pid = own_pid_;
    // Cleared before anything else, so a further call returns at once and the process is not
    // signalled twice.
    own_pid_ = 0;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        reader_.clear();
    }
    // The player ends when its link closes; a signal makes sure, and at last a kill.
    ::kill(pid, SIGTERM);
    int status = 0;
    bool ended = false;
    // Up to 100 waits of 10 ms, about a second, before the kill. ECHILD counts as ended, since it
    // means that the process has already been collected.
    for (int i = 0; i < 100 && !ended; ++i) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        ended = r == pid || (r < 0 && errno == ECHILD);
        if (!ended) ::usleep(10000);
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    // Done only after the process has been collected. From then on its id may be given to another
    // process, which player_children_kill must not hit.
    child_forget(pid);
    // The socket file goes first, because rmdir removes only an empty directory.
    if (!own_socket_.empty()) ::unlink(own_socket_.c_str());
    if (!own_dir_.empty()) ::rmdir(own_dir_.c_str());
    own_socket_.clear();
    own_dir_.clear();
    live_ = false;
}

}  // namespace host
