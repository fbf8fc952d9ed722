/*
 * Drives a media player over a Unix stream socket with JSON commands, one a line, and reads the
 * settings strings for it. The calls that query or steer the player go through request, which
 * opens the socket when needed, sends a numbered command and blocks until the reply with that
 * number comes or the time limit runs out. Received bytes pass through PlayerReplyReader, which
 * cuts them into lines that player_line_read sorts into replies, events and the rest. The outcome
 * of a request stays in last_fault_ and live_; end_set_ remembers that a stop position was given
 * on the present connection.
 */
#include "host/player_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace host {

using nlohmann::json;

// ---------------------------------------------------------------------------------------------
// The reply reader

PlayerLine player_line_read(std::string_view line) {
    PlayerLine out;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // No exceptions: a text that is not JSON gives a discarded value.
    json j = json::parse(line.begin(), line.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return out;
    // An event is settled first, so an object with both "event" and "error" is never taken for a
    // reply.
    if (j.contains("event")) {
        if (!j["event"].is_string()) return out;
        out.kind = PlayerLine::Kind::event;
        return out;
    }
    const auto error = j.find("error");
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
    if (data != j.end()) out.data = std::move(*data);
    return out;
}

// Bytes may be cut anywhere: an unfinished line waits in partial_ for the next call. Feeding
// "ab\ncd" completes the line "ab" and keeps "cd".
void PlayerReplyReader::feed(std::string_view bytes, std::vector<PlayerLine>& lines) {
    while (!bytes.empty()) {
        const size_t nl = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, nl);
        if (!dropping_) {
            // Checked before appending, so partial_ never exceeds max_line_bytes; the rest of an
            // overlong line is skipped up to its newline, where it counts as one default
            // PlayerLine.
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

void PlayerReplyReader::clear() {
    partial_.clear();
    dropping_ = false;
}

// ---------------------------------------------------------------------------------------------
// Settings values

std::optional<std::string> player_socket_of(std::string_view value) {
    constexpr std::string_view kind = "mpv:";
    if (value.size() <= kind.size() || value.substr(0, kind.size()) != kind) return std::nullopt;
    return std::string(value.substr(kind.size()));
}

// Takes exactly the form 01:02:03:04, here giving 1, 2, 3 and 4: group i starts at index 3*i, with
// a colon after each but the last. The first part may run to 99.
std::optional<PlayerStart> player_start_of(std::string_view value) {
    if (value.size() != 11) return std::nullopt;
    int part[4];
    for (int i = 0; i < 4; ++i) {
        const char a = value[3 * i], b = value[3 * i + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
        if (i < 3 && value[3 * i + 2] != ':') return std::nullopt;
        part[i] = (a - '0') * 10 + (b - '0');
    }
    if (part[1] >= 60 || part[2] >= 60 || part[3] >= 30) return std::nullopt;
    return PlayerStart{part[0], part[1], part[2], part[3]};
}

// ---------------------------------------------------------------------------------------------
// The link

namespace {

// How long the live display waits after a request found no answer.
constexpr long long rest_ms = 2000;

long long now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

PlayerLink::~PlayerLink() { close_socket(); }

// The same path keeps the open connection; a new one closes it, and the next request connects
// afresh.
void PlayerLink::configure(const std::string& socket_path) {
    if (socket_path == socket_path_) return;
    close_socket();
    socket_path_ = socket_path;
    live_ = false;
    last_fault_ = is_set() ? PlayerFault::none : PlayerFault::not_set;
}

void PlayerLink::close_socket() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Half a line from the old connection must not be joined to the first bytes of the next.
    reader_.clear();
}

bool PlayerLink::connect_socket() {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path needs room for its closing NUL, which the copy below includes, so a path that just
    // fills sun_path is turned away too.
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
        last_fault_ = (e == ENOENT || e == ENOTDIR) ? PlayerFault::no_socket : PlayerFault::refused;
        return false;
    }
    fd_ = fd;
    reader_.clear();
    end_set_ = false;  // a new player has no stop of ours
    return true;
}

// Sends the whole text on the non-blocking socket, waiting with poll when its buffer is full. One
// deadline covers all partial sends. After false, part of the text may have gone out, so the
// caller must close the connection.
bool PlayerLink::send_all(const std::string& text) {
    size_t done = 0;
    const long long deadline = now_ms() + limit_ms;
    while (done < text.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the player closed would raise SIGPIPE,
        // which by default ends the program.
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

PlayerReply PlayerLink::request(const json& command) {
    PlayerReply reply;
    auto fail = [&](PlayerFault f) {
        reply.fault = f;
        last_fault_ = f;
        live_ = false;
        // Only a player that took the command but gave no usable answer in time starts the rest;
        // the other faults leave rest_until_ms_ alone.
        if (f == PlayerFault::no_answer || f == PlayerFault::garbage) rest_until_ms_ = now_ms() + rest_ms;
        return reply;
    };
    if (!is_set()) return fail(PlayerFault::not_set);

    // What came since the last request (events, late replies) is dropped; an end of the
    // connection means the player went away, and this request opens a new one.
    std::vector<PlayerLine> stale;
    while (fd_ >= 0) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) break;
        char buf[4096];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n > 0) {
            reader_.feed(std::string_view(buf, static_cast<size_t>(n)), stale);
            stale.clear();
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) break;
        close_socket();
    }

    const int64_t id = next_id_++;
    // dump escapes newlines inside strings, so the added one is the only one and ends the command;
    // the replace handler turns invalid UTF-8 into U+FFFD instead of throwing.
    const std::string text =
        json{{"command", command}, {"request_id", id}}.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    bool sent = false;
    for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
        if (fd_ < 0 && !connect_socket()) return fail(last_fault_);
        sent = send_all(text);
        if (!sent) close_socket();  // a connection the player closed: once more on a new one
    }
    if (!sent) return fail(PlayerFault::gone);

    const long long deadline = now_ms() + limit_ms;
    bool saw_garbage = false;
    std::vector<PlayerLine> lines;
    for (;;) {
        const long long left = deadline - now_ms();
        if (left <= 0) return fail(saw_garbage ? PlayerFault::garbage : PlayerFault::no_answer);
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return fail(saw_garbage ? PlayerFault::garbage : PlayerFault::no_answer);
        char buf[4096];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) {
            close_socket();
            return fail(PlayerFault::gone);
        }
        lines.clear();
        reader_.feed(std::string_view(buf, static_cast<size_t>(n)), lines);
        for (PlayerLine& l : lines) {
            if (l.kind == PlayerLine::Kind::garbage) saw_garbage = true;
            // Events and replies to earlier requests are passed over; only a reply with this id
            // ends the wait.
            if (l.kind != PlayerLine::Kind::reply || l.request_id != id) continue;
            live_ = true;
            if (!l.success) {
                reply.fault = last_fault_ = PlayerFault::failed;
                reply.error = l.error;
                return reply;
            }
            reply.fault = last_fault_ = PlayerFault::none;
            reply.data = std::move(l.data);
            return reply;
        }
    }
}

std::optional<double> PlayerLink::number_property(const std::string& name) {
    const PlayerReply r = request(json::array({"get_property", name}));
    if (r.fault != PlayerFault::none) return std::nullopt;
    // Integers pass as well: 12 is returned as 12.0. Data of another type counts as garbage though
    // the request itself succeeded.
    if (!r.data.is_number()) {
        last_fault_ = PlayerFault::garbage;
        return std::nullopt;
    }
    return r.data.get<double>();
}

std::optional<std::string> PlayerLink::string_property(const std::string& name) {
    const PlayerReply r = request(json::array({"get_property", name}));
    if (r.fault != PlayerFault::none) return std::nullopt;
    if (!r.data.is_string()) {
        last_fault_ = PlayerFault::garbage;
        return std::nullopt;
    }
    return r.data.get<std::string>();
}

std::optional<double> PlayerLink::position() { return number_property("time-pos"); }

std::optional<bool> PlayerLink::paused() {
    const PlayerReply r = request(json::array({"get_property", "pause"}));
    if (r.fault != PlayerFault::none) return std::nullopt;
    if (!r.data.is_boolean()) {
        last_fault_ = PlayerFault::garbage;
        return std::nullopt;
    }
    return r.data.get<bool>();
}

bool PlayerLink::set_property(const std::string& name, const json& value) {
    return request(json::array({"set_property", name, value})).fault == PlayerFault::none;
}

bool PlayerLink::play_pause() {
    // A stop left by play_span would end playback there, so it is lifted first. The flag falls
    // only once the player has accepted, so a failed attempt is repeated at the next call.
    if (end_set_) {
        if (!set_property("end", "none")) return false;
        end_set_ = false;
    }
    return request(json::array({"cycle", "pause"})).fault == PlayerFault::none;
}

// The order matters: keep-open makes the player pause at the stop instead of closing the file, and
// the stop is in place before playback starts. A failing step ends the sequence with the earlier
// settings left as they are. A value of 12.5 for to is sent as "12.500".
bool PlayerLink::play_span(double from, double to) {
    char end[32];
    std::snprintf(end, sizeof end, "%.3f", to);
    if (!set_property("keep-open", "yes")) return false;
    if (!set_property("end", end)) return false;
    // Set after the request, because a reconnect inside it clears the flag in connect_socket.
    end_set_ = true;
    return seek_to(from) && set_paused(false);
}

// Only reports the rest; request does not consult it, so a caller that wants to hold back must ask
// here.
bool PlayerLink::resting() const { return now_ms() < rest_until_ms_; }

bool PlayerLink::set_paused(bool p) { return set_property("pause", p); }

bool PlayerLink::seek_to(double seconds) {
    return request(json::array({"seek", seconds, "absolute+exact"})).fault == PlayerFault::none;
}

}  // namespace host
