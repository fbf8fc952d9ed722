/*
 * Serves a line-based JSON protocol on a Unix socket from a background thread, which a test steers
 * from its own thread. One poll loop accepts clients, cuts their bytes into lines, has each line
 * answered against a small stored state, and sends the result shaped by the behaviour in force.
 * The state, behaviour, recorded commands and observed properties are shared under one mutex; a
 * pipe wakes the loop when the test changes the state or ends the server. Stopping joins the
 * thread before its descriptors are closed, and a restart reuses the same path.
 */
#include "support/fake_player.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace zmtest {

using nlohmann::json;

FakePlayer::FakePlayer() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/zemra-player-XXXXXX";
    // mkdtemp writes the real name over the X's in place. dir_ is set only on success, so the
    // destructor removes nothing that was not made here.
    if (::mkdtemp(templ.data())) dir_ = templ;
    path_ = dir_ + "/mpv.sock";
    listen_socket();
}

FakePlayer::~FakePlayer() {
    // The thread uses the members, and destroying a std::thread that is still joinable would end
    // the process, so it is joined first.
    stop();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

void FakePlayer::listen_socket() {
    // A restart comes here with the flag still true from stop(); it must be cleared before the
    // thread starts, or run() would leave its loop at once.
    stopping_ = false;
    listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path_.c_str(), sizeof addr.sun_path - 1);
    ::unlink(path_.c_str());
    // bind refuses a path that already exists, hence the unlink before it. Listening starts before
    // the thread does, so a client may connect as soon as this returns and waits in the backlog
    // until run() accepts it.
    if (::bind(listen_fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 8) != 0)
        std::abort();
    if (::pipe(wake_) != 0) std::abort();
    thread_ = std::thread([this] { run(); });
}

void FakePlayer::stop() {
    // Makes a second stop harmless, such as the destructor's after a test's own.
    if (!thread_.joinable()) return;
    stopping_ = true;
    // run() may be in a poll without a timeout, so the flag alone would not be seen; the byte
    // wakes it. The flag is set first so that the woken loop finds it.
    const char c = 'x';
    (void)!::write(wake_[1], &c, 1);
    thread_.join();
    ::close(listen_fd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
    // With -1 here, a set_state() on a stopped player writes to no descriptor instead of to one
    // whose number was reused. The new state is kept all the same.
    listen_fd_ = wake_[0] = wake_[1] = -1;
    ::unlink(path_.c_str());
}

// The state, behaviour, recorded commands, observed properties and connection count carry over, as
// only the socket, pipe and thread are made anew.
void FakePlayer::restart() {
    stop();
    listen_socket();
}

FakePlayer::State FakePlayer::state() {
    std::lock_guard<std::mutex> l(mutex_);
    return state_;
}

void FakePlayer::set_state(const State& s) {
    std::lock_guard<std::mutex> l(mutex_);
    state_ = s;
    resend_ = true;  // the observed values are sent again, as the player reports a change
    const char c = 'r';
    (void)!::write(wake_[1], &c, 1);
}

// Writes no wake byte: a loop already waiting takes up a new `flood` only after something else
// wakes it, while the other settings are read with each request.
void FakePlayer::set_behaviour(const Behaviour& b) {
    std::lock_guard<std::mutex> l(mutex_);
    behaviour_ = b;
}

std::vector<json> FakePlayer::commands() {
    std::lock_guard<std::mutex> l(mutex_);
    return commands_;
}

void FakePlayer::clear_commands() {
    std::lock_guard<std::mutex> l(mutex_);
    commands_.clear();
}

// The observed values after the test changed the state, as events (under the lock).
std::string FakePlayer::resend_events() {
    if (!resend_) return "";
    // Cleared on use, so whichever comes first, the wake byte or a request, sends the events, and
    // the other finds nothing left to send.
    resend_ = false;
    std::string events;
    auto change = [&](const char* prop, const json& data) {
        const auto it = observed_.find(prop);
        if (it == observed_.end()) return;
        json ev = {{"event", "property-change"}, {"id", it->second}, {"name", prop}};
        // A value that is absent is told by an event without a "data" member, not by a null.
        if (!data.is_null()) ev["data"] = data;
        events += ev.dump() + "\n";
    };
    const State& s = state_;
    change("time-pos", s.time_pos ? json(*s.time_pos) : json());
    change("pause", s.pause);
    change("container-fps", s.fps);
    change("metadata/by-key/timecode", s.timecode ? json(*s.timecode) : json());
    return events;
}

// The reply line to one request (without its line end), under the lock.
std::string FakePlayer::answer(const json& request, Behaviour& b) {
    const json id = request.value("request_id", json());
    const json cmd = request.value("command", json::array());
    // Recorded before anything is checked, so commands that fail or whose connection is then
    // closed are listed too; a request without a "command" adds an empty array.
    commands_.push_back(cmd);
    // The caller gets a copy, so it can sleep and send by these settings after the lock is
    // released.
    b = behaviour_;
    // With wrong_id a request 7 is answered as 1007; an id that is not a number is echoed
    // unchanged.
    json reply = {{"request_id", b.wrong_id && id.is_number() ? json(id.get<int64_t>() + 1000) : id}};
    auto ok = [&](json data) {
        reply["error"] = "success";
        reply["data"] = std::move(data);
    };
    const std::string verb = cmd.size() > 0 && cmd[0].is_string() ? cmd[0].get<std::string>() : "";
    const std::string name = cmd.size() > 1 && cmd[1].is_string() ? cmd[1].get<std::string>() : "";
    State& s = state_;
    if (verb == "observe_property" && cmd.size() > 2 && cmd[1].is_number_integer() && cmd[2].is_string()) {
        // The property's value comes at once as an event, as the player sends it.
        const std::string prop = cmd[2].get<std::string>();
        json ev = {{"event", "property-change"}, {"id", cmd[1]}, {"name", prop}};
        if (prop == "time-pos" && s.time_pos) ev["data"] = *s.time_pos;
        if (prop == "pause") ev["data"] = s.pause;
        if (prop == "container-fps") ev["data"] = s.fps;
        if (prop == "metadata/by-key/timecode" && s.timecode) ev["data"] = *s.timecode;
        observed_[prop] = cmd[1].get<int64_t>();
        reply["error"] = "success";
        // Returns before resend_events(), so a resend still due stays due for the wake byte or the
        // next request.
        return ev.dump() + "\n" + reply.dump();
    }
    if (verb == "get_property") {
        if (name == "time-pos") {
            if (s.time_pos)
                ok(*s.time_pos);
            else
                reply["error"] = "property unavailable";
        } else if (name == "pause") {
            ok(s.pause);
        } else if (name == "end") {
            ok(s.end);
        } else if (name == "container-fps") {
            ok(s.fps);
        } else if (name == "metadata/by-key/timecode" && s.timecode) {
            ok(*s.timecode);
        } else {
            reply["error"] = "property not found";
        }
    } else if (verb == "set_property" && cmd.size() > 2) {
        // A property not kept here, or a value of the wrong type, changes nothing and is still
        // answered with success.
        const json& v = cmd[2];
        if (name == "pause" && v.is_boolean())
            s.pause = v.get<bool>();
        else if (name == "end" && v.is_string())
            s.end = v.get<std::string>();
        else if (name == "keep-open" && v.is_string())
            s.keep_open = v.get<std::string>();
        reply["error"] = "success";
    } else if (verb == "cycle" && name == "pause") {
        s.pause = !s.pause;
        reply["error"] = "success";
    } else if (verb == "seek" && cmd.size() > 1 && (cmd[1].is_number() || cmd[1].is_string())) {
        const double t = cmd[1].is_number() ? cmd[1].get<double>() : std::atof(cmd[1].get<std::string>().c_str());
        // Matches by prefix, so "relative+exact" counts too. From position 10, a seek by 2 gives
        // 12 when relative and 2 otherwise.
        const bool relative =
            cmd.size() > 2 && cmd[2].is_string() && cmd[2].get<std::string>().rfind("relative", 0) == 0;
        s.time_pos = relative ? s.time_pos.value_or(0) + t : t;
        reply["error"] = "success";
    } else if (verb == "loadfile" && !name.empty()) {
        s.time_pos = 0.0;
        reply["error"] = "success";
    } else if ((verb == "frame-step" || verb == "frame-back-step") && s.time_pos) {
        // One frame is 1/fps seconds: at 30 fps a step from 1.0 leads to about 1.033.
        s.time_pos = *s.time_pos + (verb == "frame-step" ? 1.0 : -1.0) / s.fps;
        s.pause = true;
        reply["error"] = "success";
    } else {
        reply["error"] = "invalid parameter";
    }
    // The change events of what is observed, before the reply, as the player sends them.
    std::string events;
    auto change = [&](const char* prop, const json& data) {
        const auto it = observed_.find(prop);
        if (it == observed_.end()) return;
        events += json{{"event", "property-change"}, {"id", it->second}, {"name", prop}, {"data", data}}.dump() + "\n";
    };
    // The command has already been applied, so events due from set_state() carry the values after
    // it.
    events = resend_events() + events;
    // "step" is found in both frame-step and frame-back-step. The event goes out even when the
    // pause value did not change.
    if (verb == "cycle" || verb == "set_property" || verb.find("step") != std::string::npos) change("pause", s.pause);
    if ((verb == "seek" || verb.find("step") != std::string::npos) && s.time_pos) change("time-pos", *s.time_pos);
    return events + reply.dump();
}

void FakePlayer::run() {
    std::vector<int> clients;
    std::map<int, std::string> partial;
    for (;;) {
        // Rebuilt each round with fixed places: the wake pipe at 0, the listening socket at 1,
        // clients from 2 on.
        std::vector<pollfd> p = {{wake_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
        for (int c : clients) p.push_back({c, POLLIN, 0});
        bool flood = false;
        {
            std::lock_guard<std::mutex> l(mutex_);
            flood = behaviour_.flood;
        }
        ::poll(p.data(), p.size(), flood ? 1 : -1);
        if (stopping_) break;
        if (flood) {
            // Events as fast as the connection takes them.
            std::string burst;
            while (burst.size() < 16384)
                burst += R"({"event":"property-change","id":1,"name":"time-pos","data":1.234567})"
                         "\n";
            // MSG_DONTWAIT keeps a client that does not read from blocking the thread, and
            // MSG_NOSIGNAL keeps one that has gone from raising SIGPIPE.
            for (int cl : clients) (void)!::send(cl, burst.data(), burst.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        if (p[0].revents & POLLIN) {
            // Takes up to 16 wake bytes at once, so several quick set_state() calls can end in a
            // single resend of the latest values.
            char c[16];
            (void)!::read(wake_[0], c, sizeof c);
            std::string events;
            {
                std::lock_guard<std::mutex> l(mutex_);
                events = resend_events();
            }
            if (!events.empty())
                for (int cl : clients) (void)!::send(cl, events.data(), events.size(), MSG_NOSIGNAL);
        }
        if (p[1].revents & POLLIN) {
            const int c = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                clients.push_back(c);
                ++connections_;
            }
        }
        // Walks p, not `clients`: a client accepted just above has no entry until the next round,
        // and erasing from `clients` below does not disturb the loop.
        for (size_t i = 2; i < p.size(); ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
            const int c = p[i].fd;
            char buf[4096];
            const ssize_t n = ::read(c, buf, sizeof buf);
            bool close_it = n <= 0;
            if (n > 0) partial[c].append(buf, static_cast<size_t>(n));
            size_t nl;
            // One read may bring several requests or part of one. Each full line is answered in
            // order, and an unfinished rest stays in `partial` for the next read.
            while (!close_it && (nl = partial[c].find('\n')) != std::string::npos) {
                const std::string line = partial[c].substr(0, nl);
                partial[c].erase(0, nl + 1);
                // Without exceptions, bad JSON yields a discarded value, which is not an object;
                // it is then answered as an empty request, with "invalid parameter".
                const json request = json::parse(line, nullptr, false);
                Behaviour b;
                std::string reply;
                {
                    std::lock_guard<std::mutex> l(mutex_);
                    reply = answer(request.is_object() ? request : json::object(), b);
                }
                if (b.close_on_request) {
                    // The command has been recorded and applied to the state by now; only the
                    // answer is withheld.
                    close_it = true;
                    break;
                }
                // Sleeps without the lock, so the test can still read or set the state meanwhile,
                // but the other clients wait as well since one thread serves them all.
                if (b.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(b.delay_ms));
                std::string out;
                for (const std::string& extra : b.before_reply) out += extra + "\n";
                out += (b.garbage ? std::string("{\"data\": 1, \"error\"") : reply) + "\n";
                if (b.drip_ms > 0) {
                    for (const char ch : out) {
                        // Lets stop() cut a slow reply short instead of waiting for its last byte.
                        if (stopping_) break;
                        (void)!::send(c, &ch, 1, MSG_NOSIGNAL);
                        std::this_thread::sleep_for(std::chrono::milliseconds(b.drip_ms));
                    }
                } else {
                    (void)!::send(c, out.data(), out.size(), MSG_NOSIGNAL);
                }
            }
            if (close_it) {
                ::close(c);
                // The system reuses descriptor numbers, so a leftover half line would otherwise be
                // put before the first request of a later client.
                partial.erase(c);
                std::erase(clients, c);
            }
        }
    }
    for (int c : clients) ::close(c);
}

}  // namespace zmtest
