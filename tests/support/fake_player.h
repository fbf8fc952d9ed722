// A fake video player for the tests: a Unix socket server on a thread of its own that speaks the
// player's JSON IPC (one message a line, replies carry the request's request_id). It keeps a
// small player state (position, pause, end, keep-open, the media's time code) and answers
// get_property, set_property, cycle and seek as the player does; a test can make it answer late,
// send garbage or events first, or close the connection on a request.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace zmtest {

class FakePlayer {
public:
    // Listens at once on a socket in a fresh directory of its own.
    FakePlayer();
    ~FakePlayer();
    FakePlayer(const FakePlayer&) = delete;
    FakePlayer& operator=(const FakePlayer&) = delete;

    const std::string& socket_path() const { return path_; }
    // A path in the fake's directory where nothing listens.
    std::string missing_path() const { return dir_ + "/none"; }

    // Ends the player: its connections close and its socket file is removed.
    void stop();
    // A new player on the same path (the old one stopped first).
    void restart();

    // The player's state, as the test sets and reads it.
    struct State {
        std::optional<double> time_pos = 0.0;  // nothing: "property unavailable" (no media)
        bool pause = true;
        std::string end = "none";
        std::string keep_open = "no";
        std::optional<std::string> timecode;  // metadata/by-key/timecode
        double fps = 30.0;
    };
    State state();
    void set_state(const State& s);

    // How it answers, from the next request on.
    struct Behaviour {
        int delay_ms = 0;                       // before each reply
        bool close_on_request = false;          // closes the connection instead of answering
        bool garbage = false;                   // answers with a line that is not JSON
        bool wrong_id = false;                  // answers with another request's id
        std::vector<std::string> before_reply;  // raw lines sent before each reply (events, strays)
        bool flood = false;                     // events without end, as fast as they are taken
        int drip_ms = 0;                        // each reply sent a byte at a time, this far apart
    };
    void set_behaviour(const Behaviour& b);

    // The commands received, oldest first (each the "command" array).
    std::vector<nlohmann::json> commands();
    void clear_commands();
    // How many connections were accepted.
    int connections() const { return connections_; }

private:
    void listen_socket();
    void run();
    std::string answer(const nlohmann::json& request, Behaviour& b);
    std::string resend_events();

    std::string dir_, path_;
    int listen_fd_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    State state_;
    Behaviour behaviour_;
    std::vector<nlohmann::json> commands_;
    std::map<std::string, int64_t> observed_;  // property to observation id
    bool resend_ = false;
};

}  // namespace zmtest
