// What the frame helper (zemra-frames) is asked over its pipe, and how it answers. A request is
// one line of words parted by single spaces, the media's path last (it may hold spaces):
//
//   frame KIND COLS ROWS CELL_W CELL_H RATE LABEL PATH
//
// KIND symbols | kitty | sixel | png; COLS x ROWS the cells the picture may take (each CELL_W x
// CELL_H pixels); RATE the log's (30, 25, 24, df); LABEL the scene's time code HH:MM:SS:FF. The
// label becomes the media's frame through model::media_frame_of, less the media's start time
// code. The answer is a line "ok COLS ROWS BYTES" and BYTES bytes (the cells the picture takes:
// symbols as 10 bytes a cell, the character's code point in 4 bytes then foreground and
// background as R, G, B; kitty and sixel as the terminal's bytes; png a PNG file), or a line
// "none WHY" when there is no such picture.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/timecode.h"

namespace pictures {

enum class Kind { symbols, kitty, sixel, png };

struct Request {
    Kind kind = Kind::symbols;
    int cols = 0, rows = 0, cell_w = 0, cell_h = 0;
    model::FrameRate rate = model::FrameRate::fps30;
    model::Timecode label;
    std::string path;
    bool operator==(const Request&) const = default;
};

constexpr int max_cells_side = 1000;
constexpr int max_cell_pixels = 200;
constexpr size_t max_request_line = 8192;

const char* kind_word(Kind k);
const char* rate_word(model::FrameRate r);
// The request line (without its line end); nothing when a field is out of range or the path
// holds a line end.
std::optional<std::string> request_line(const Request& r);
// A request read from its line (without the line end); nothing when it is no request.
std::optional<Request> request_read(std::string_view line);

// The helper's loop: reads requests from in_fd, answers on out_fd, until in_fd ends.
void serve(int in_fd, int out_fd);

}  // namespace pictures
