// The link to a video player: mpv, driven over its JSON IPC. Either the program starts mpv itself
// (open_media: the link is a socket pair handed to mpv, which ends when the link closes, and mpv
// also listens on a socket in a private 0700 directory for other tools), or the player was
// started by hand with --input-ipc-server=SOCKET and the socket is connected when a request first
// needs it; a connection the player has closed is opened again by the next request.
//
// Once connected, the link has mpv report what the program shows (observe_property: the
// position, pause, the media's frame rate and time code), so nothing is polled: the player's
// events are read when its connection has bytes (pump), never by a timer.
//
// Every request carries a request_id, and only the reply with that id answers it. A request waits
// at most limit_ms (200 ms) for its reply, and all the requests of one key together at most
// key_budget_ms from key_begins(), so a slow or hanging player never holds the keyboard longer.
// Reading what came before a request is bounded by bytes and time, so a player that floods events
// can not hold the program either.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// A value of the player's messages: none (null or missing), a truth value, a number or a text;
// anything else (an object, an array) is kept as its JSON text.
class PlayerValue {
public:
    enum class Kind { none, boolean, number, text, other };
    PlayerValue() = default;
    PlayerValue(std::nullptr_t) {}
    PlayerValue(bool b) : kind_(Kind::boolean), boolean_(b) {}
    PlayerValue(int n) : kind_(Kind::number), integer_(true), number_(n) {}
    PlayerValue(long n) : kind_(Kind::number), integer_(true), number_(static_cast<double>(n)) {}
    PlayerValue(long long n) : kind_(Kind::number), integer_(true), number_(static_cast<double>(n)) {}
    PlayerValue(double n) : kind_(Kind::number), number_(n) {}
    PlayerValue(const char* t) : kind_(Kind::text), text_(t) {}
    PlayerValue(std::string t) : kind_(Kind::text), text_(std::move(t)) {}
    // Anything else, by its JSON text.
    static PlayerValue other(std::string json_text);

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::none; }
    bool is_boolean() const { return kind_ == Kind::boolean; }
    bool is_number() const { return kind_ == Kind::number; }
    bool is_integer() const { return kind_ == Kind::number && integer_; }
    bool is_string() const { return kind_ == Kind::text; }
    bool boolean() const { return boolean_; }
    double number() const { return number_; }
    // A text's characters, or the JSON text of an other value.
    const std::string& text() const { return text_; }
    // The value as JSON text.
    std::string json_text() const;
    bool operator==(const PlayerValue&) const = default;

private:
    Kind kind_ = Kind::none;
    bool integer_ = false;  // a whole number as the message wrote it
    bool boolean_ = false;
    double number_ = 0;
    std::string text_;
};

// One command of the player, its name and arguments ("get_property", "time-pos").
using PlayerCommand = std::vector<PlayerValue>;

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
    PlayerValue data;         // a reply's or property-change event's "data", none when none
    std::string event;        // an event's name ("property-change", "end-file", ...)
    int64_t observe_id = -1;  // a property-change event's "id", -1 when it has none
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
// "HH:MM:SS:FF" with minutes and seconds below 60 and frames below 30; nothing otherwise (the
// frames are checked again at the list's rate where it is used).
std::optional<PlayerStart> player_start_of(std::string_view value);
// player_args: the words of a value, split at blanks; a word may be quoted with " or '.
std::vector<std::string> player_args_of(std::string_view value);

struct PlayerReply {
    PlayerFault fault = PlayerFault::none;
    std::string error;  // the player's error text when fault is failed
    PlayerValue data;
};

// What the player reported by itself (its property-change events).
struct PlayerObserved {
    std::optional<double> time_pos;       // nothing: no media position
    std::optional<bool> pause;            // nothing: not yet reported
    std::optional<double> fps;            // container-fps
    std::optional<std::string> timecode;  // metadata/by-key/timecode
    bool fps_reported = false;            // an event for the rate came (with a value or none)
    bool timecode_reported = false;       // an event for the time code came
    int media_loads = 0;                  // file-loaded events: each a new media
    bool operator==(const PlayerObserved&) const = default;
};

class PlayerLink {
public:
    PlayerLink() = default;
    ~PlayerLink();
    PlayerLink(const PlayerLink&) = delete;
    PlayerLink& operator=(const PlayerLink&) = delete;

    // The player's socket; empty: no player started by hand. A change closes the connection.
    void configure(const std::string& socket_path);
    // "player = mpv" or no player setting: open_media starts mpv itself. own_args are added to
    // its command line (player_args), after the program's own options, so they may override them.
    bool own_allowed = true;
    std::vector<std::string> own_args;
    // The program run as the player ("mpv", found on PATH).
    std::string own_program = "mpv";

    // Whether a player is there to ask: one set by hand, or one the program started.
    bool is_set() const { return !socket_path_.empty() || own_pid_ > 0; }
    const std::string& socket_path() const { return socket_path_; }
    // Whether the last request was answered (the link is live).
    bool live() const { return live_; }
    bool connected() const { return fd_ >= 0; }
    PlayerFault last_fault() const { return last_fault_; }

    // Opens the media: in the player set by hand (loadfile), in the program's own mpv when it
    // runs, else in a new one started for it (paused). False with `error` set when mpv can not
    // be found or started.
    bool open_media(const std::string& path, std::string& error);
    // The media's own start time code as its file holds it (a "timecode" tag, also that of an
    // MP4 or MOV timecode track, which the player does not report), read by the frame helper
    // when the media is opened; nothing when it has none or the helper is not there.
    const std::optional<std::string>& file_timecode() const { return file_timecode_; }
    // The frame helper asked for it: ZEMRA_FRAMES, else zemra-frames beside the program.
    std::string frames_helper;
    // The program's own mpv: its process (0: none) and the socket it listens on for other tools.
    pid_t own_pid() const { return own_pid_; }
    const std::string& own_socket() const { return own_socket_; }
    // Ends the program's own mpv (and removes its directory); nothing when none runs.
    void stop_own();

    // The start of the media when it has no time code of its own (player_start in host.conf).
    PlayerStart start;
    // How long a request waits for its reply, and all the requests of one key together.
    int limit_ms = 200;
    static constexpr int key_budget_ms = 200;
    // A key that uses the player begins: its requests share key_budget_ms from now.
    void key_begins();
    // The key's requests are done: later requests have their own limit only.
    void key_ends() { key_deadline_ms_ = 0; }

    // Sends one command (mpv's "command" array) and waits for its reply.
    PlayerReply request(const PlayerCommand& command);

    // What the player reported, kept current by its events.
    const PlayerObserved& observed() const { return observed_; }
    // The connection to poll for the player's events (-1: none).
    int event_fd() const { return fd_; }
    // Reads what the player sent (bounded by bytes and time) and takes its events in; true when
    // what it reported changed. Never connects and never waits.
    bool pump();

    // The commands the program uses.
    std::optional<double> position();  // time-pos, seconds
    std::optional<bool> paused();
    // Plays or pauses; a stop that play_span set is lifted first, so the media plays on.
    bool play_pause();
    bool set_paused(bool p);
    bool seek_to(double seconds);  // absolute and exact
    bool seek_by(double seconds);  // relative and exact
    bool frame_step(bool forward);
    // Plays from `from` and pauses at `to` (seconds of the media). The player stops by itself:
    // its "end" is set to `to` and "keep-open" to yes, so it holds the last frame paused instead
    // of leaving the file, whatever the program does meanwhile. All in one exchange.
    bool play_span(double from, double to);
    std::optional<std::string> string_property(const std::string& name);
    std::optional<double> number_property(const std::string& name);
    bool set_property(const std::string& name, const PlayerValue& value);

    // Several commands sent at once; their replies are waited for together, in one limit.
    std::vector<PlayerReply> request_all(const std::vector<PlayerCommand>& commands);

private:
    bool connect_socket();
    void connected_now();  // a fresh connection: the observations are asked for
    void close_socket();
    // Sends the whole text; false when the connection is broken.
    bool send_all(const std::string& text);
    // The line of one event taken in; true when what the player reported changed.
    bool take_event(const PlayerLine& l);
    // Reads what is waiting, at most max bytes: false when the connection ended.
    bool drain(std::vector<PlayerLine>& lines, size_t max);
    long long deadline_from_now() const;

    std::string socket_path_;
    int fd_ = -1;
    int64_t next_id_ = 1;
    bool live_ = false;
    PlayerFault last_fault_ = PlayerFault::not_set;
    bool end_set_ = false;  // play_span set the player's end
    long long key_deadline_ms_ = 0;
    PlayerReplyReader reader_;
    std::optional<std::string> file_timecode_;
    PlayerObserved observed_;
    pid_t own_pid_ = 0;
    std::string own_dir_, own_socket_;
};

// Ends every player the program started (kill only, safe in a signal handler): the host calls
// it on its way out by a signal.
void player_children_kill();

}  // namespace host
