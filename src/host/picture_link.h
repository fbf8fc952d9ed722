// Pictures on the terminal, and the link to the frame helper that makes them.
//
// The helper (zemra-frames, beside the program or named by ZEMRA_FRAMES) is started the first
// time a picture is asked for, in a process group of its own, and talks over two pipes
// (its requests and answers are those of the frame helper's protocol: one line a request,
// "ok COLS ROWS BYTES" and the bytes, or "none WHY"). A thread of the link writes the requests
// and reads the answers, so the program never waits for a picture: asks replace those not yet
// sent, and an answer, once there, waits to be taken (the link's notice_fd becomes readable).
// A helper that dies or does not answer within answer_limit_ms is ended and started again by
// the next request; the program goes on without pictures meanwhile.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace host {

// How pictures are drawn: not at all, as coloured block symbols (every terminal), or in the
// kitty graphics protocol or as sixels.
enum class PictureKind { off, symbols, kitty, sixel };
// The host settings' "pictures": auto finds the kind from the terminal at start.
enum class PictureMode { auto_detect, off, symbols, kitty, sixel };
std::optional<PictureMode> picture_mode_of(std::string_view value);
const char* picture_kind_word(PictureKind k);

// One cell of a picture drawn in cells: a character and its colours (0xRRGGBB).
struct PictureCell {
    char32_t ch = U' ';
    uint32_t fg = 0xAAAAAA, bg = 0;
    bool operator==(const PictureCell&) const = default;
};

// A picture on the terminal over cols x rows cells from (col, row), 0-based, in the terminal's
// own cells (beside the 80x25 screen or over it): cells (row by row) or, for kitty and sixel,
// the terminal's bytes.
struct Picture {
    PictureKind kind = PictureKind::symbols;
    int col = 0, row = 0, cols = 0, rows = 0;
    std::vector<PictureCell> cells;
    std::string bytes;
};

// The kinds the terminal said it can draw (its answers to the kitty graphics query and to the
// primary device attributes). `complete` once the device attributes' answer came.
struct PictureProbe {
    bool kitty = false, sixel = false, complete = false;
};
// The bytes that ask the terminal; their answers end with the device attributes'.
extern const char* const picture_query;
// Reads the terminal's answers from the start of `in`: the bytes that are not part of an answer
// are given back in `rest` (they are keys typed meanwhile).
PictureProbe picture_probe_read(std::string_view in, std::string& rest);
// The kind for a mode on a terminal: auto takes kitty, else sixel, else symbols (always symbols
// inside tmux or GNU screen, which pass no images).
PictureKind picture_kind_of(PictureMode mode, const PictureProbe& probe, bool multiplexer);

class PictureLink {
public:
    struct Ask {
        PictureKind kind = PictureKind::symbols;
        int cols = 0, rows = 0;        // the cells the picture may take
        int cell_w = 10, cell_h = 20;  // the pixels of a cell
        const char* rate = "30";       // the log's rate: 30, 25, 24, df
        std::string label;             // HH:MM:SS:FF
        std::string path;              // the media file
        uint64_t tag = 0;              // given back with the answer
    };
    struct Answer {
        uint64_t tag = 0;
        bool ok = false;
        int cols = 0, rows = 0;  // the cells the picture takes
        std::string bytes;
        std::string why;  // when not ok
    };

    PictureLink() = default;
    ~PictureLink();
    PictureLink(const PictureLink&) = delete;
    PictureLink& operator=(const PictureLink&) = delete;

    // The helper program; empty: the one beside this program (or ZEMRA_FRAMES).
    void set_program(const std::string& path);
    // The helper program that runs: the one set, else the one beside this program.
    std::string program() const;
    // Replaces every ask not yet sent by these (sent in their order).
    void ask(std::vector<Ask> asks);
    // An answer that came, oldest first.
    std::optional<Answer> take();
    // Whether asks are waiting for their answers.
    bool busy();
    // Waits at most ms for an answer to take (or for nothing to be busy); true when one is there.
    bool wait(int ms);
    // Readable while answers wait to be taken (-1 until the link is first used).
    int notice_fd() const { return notice_[0]; }
    // The request line of an ask; nothing when it can not be one.
    static std::optional<std::string> request_line(const Ask& a);
    // Reads the head line of an answer: "ok COLS ROWS BYTES" or "none WHY".
    static bool answer_head_read(std::string_view line, Answer& a, size_t& bytes);

    int answer_limit_ms = 5000;

private:
    void run();
    bool start_helper();
    void stop_helper();
    Answer exchange(const Ask& a);

    std::string program_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Ask> asks_;
    std::deque<Answer> answers_;
    bool in_flight_ = false;
    bool stopping_ = false;
    std::thread thread_;
    int notice_[2] = {-1, -1};
    std::atomic<int> pid_{-1};
    int to_ = -1, from_ = -1;
    std::string buffer_;
};

}  // namespace host
