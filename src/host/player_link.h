// The link to a running video player: mpv, driven over its JSON IPC socket (the player is started
// with --input-ipc-server=SOCKET). The socket is connected when a request first needs it; a
// connection the player has closed (it ended or restarted) is opened again by the next request.
//
// Every request carries a request_id, and only the reply with that id answers it: events and
// replies to earlier requests (one that came too late, say) are skipped. A request waits at most
// limit_ms (200 ms) for its reply, polling the socket, so a player that hangs never holds the
// program for longer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

// How a request ended.
enum class PlayerFault {
    none,       // answered with success
    not_set,    // no player is set
    no_socket,  // nothing at the socket's path
    refused,    // the socket is there, but no player listens
    no_answer,  // no reply within the limit
    garbage,    // the reply with our id was not what the protocol says
    gone,       // the player closed the connection before it answered
    failed,     // the player answered with an error ("property unavailable", say)
};

// One line of the player's output, read by the reply reader.
struct PlayerLine {
    enum class Kind { reply, event, garbage };
    Kind kind = Kind::garbage;
    int64_t request_id = -1;  // a reply's id, -1 when it has none
    bool success = false;     // a reply whose "error" is "success"
    std::string error;        // a reply's "error" text
    nlohmann::json data;      // a reply's "data", null when it has none
};

// Splits the player's bytes into lines and reads each as one JSON message. A line longer than
// max_line_bytes is dropped whole (as garbage).
class PlayerReplyReader {
public:
    static constexpr size_t max_line_bytes = 1 << 20;
    // Appends bytes; every line completed by them is read into `lines`.
    void feed(std::string_view bytes, std::vector<PlayerLine>& lines);
    void clear();

private:
    std::string partial_;
    bool dropping_ = false;
};

// One line read as a message.
PlayerLine player_line_read(std::string_view line);

// A start time code as four numbers, hours to frames (frames at the log's rate).
struct PlayerStart {
    int hours = 0, minutes = 0, seconds = 0, frames = 0;
    bool operator==(const PlayerStart&) const = default;
};

// The socket path of a player value "mpv:SOCKET"; nothing for any other value.
std::optional<std::string> player_socket_of(std::string_view value);
// "HH:MM:SS:FF" with minutes and seconds below 60 and frames below 30; nothing otherwise.
std::optional<PlayerStart> player_start_of(std::string_view value);

struct PlayerReply {
    PlayerFault fault = PlayerFault::none;
    std::string error;  // the player's error text when fault is failed
    nlohmann::json data;
};

class PlayerLink {
public:
    PlayerLink() = default;
    ~PlayerLink();
    PlayerLink(const PlayerLink&) = delete;
    PlayerLink& operator=(const PlayerLink&) = delete;

    // The player's socket; empty: no player. A change closes the connection.
    void configure(const std::string& socket_path);
    bool is_set() const { return !socket_path_.empty(); }
    const std::string& socket_path() const { return socket_path_; }
    // Whether the last request was answered (the link is live).
    bool live() const { return live_; }
    PlayerFault last_fault() const { return last_fault_; }

    // The start of the media when it has no time code of its own (player_start in host.conf).
    PlayerStart start;
    // How long a request waits for its reply.
    int limit_ms = 200;

    // Sends one command (the JSON array of mpv's "command") and waits for its reply.
    PlayerReply request(const nlohmann::json& command);

    // The commands the program uses.
    std::optional<double> position();  // time-pos, seconds
    std::optional<bool> paused();
    // Plays or pauses; a stop that play_span set is lifted first, so the media plays on.
    bool play_pause();
    bool set_paused(bool p);
    bool seek_to(double seconds);  // absolute and exact
    // Plays from `from` and pauses at `to` (seconds of the media). The player stops by itself:
    // its "end" is set to `to` and "keep-open" to yes, so it holds the last frame paused instead
    // of leaving the file, whatever the program does meanwhile.
    bool play_span(double from, double to);
    // For a while after a request found no answer, the live display leaves the player alone.
    bool resting() const;
    std::optional<std::string> string_property(const std::string& name);
    std::optional<double> number_property(const std::string& name);
    bool set_property(const std::string& name, const nlohmann::json& value);

private:
    bool connect_socket();
    void close_socket();
    // Sends the whole text; false when the connection is broken.
    bool send_all(const std::string& text);

    std::string socket_path_;
    int fd_ = -1;
    int64_t next_id_ = 1;
    bool live_ = false;
    PlayerFault last_fault_ = PlayerFault::not_set;
    bool end_set_ = false;         // play_span set the player's end
    long long rest_until_ms_ = 0;  // after no answer
    PlayerReplyReader reader_;
};

}  // namespace host
