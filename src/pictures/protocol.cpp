/*
 * Carries frame requests and their answers over a pair of descriptors, as text lines with picture
 * bytes after a successful answer. request_line writes a request and request_read parses one, both
 * holding to the same field ranges and line length. serve() gathers input into lines and sends one
 * answer for each complete line, in order, so the asking side can pair them up. answer() uses a
 * single MediaReader for the whole loop, then passes the decoded frame to the encoder for the
 * requested kind.
 */
#include "pictures/protocol.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <vector>

#include "pictures/encode.h"
#include "pictures/frames.h"

namespace pictures {

namespace {

// The word must be used up whole: "12x" fails because parsing stops before the x, and a number too
// large for int fails through `ec`.
std::optional<int> number_of(std::string_view w, int lo, int hi) {
    int v = 0;
    const auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || p != w.data() + w.size() || v < lo || v > hi) return std::nullopt;
    return v;
}

std::optional<model::Timecode> label_of(std::string_view w) {
    // The fields begin at 0, 3, 6 and 9, and the fixed length keeps these offsets inside the word.
    // Only 0 to 99 is checked, not the ranges of a clock; that is enough for each value to fit in
    // int8_t.
    if (w.size() != 11 || w[2] != ':' || w[5] != ':' || w[8] != ':') return std::nullopt;
    int f[4];
    for (int i = 0; i < 4; ++i) {
        const auto v = number_of(w.substr(static_cast<size_t>(i) * 3, 2), 0, 99);
        if (!v) return std::nullopt;
        f[i] = *v;
    }
    return model::Timecode{static_cast<int8_t>(f[0]), static_cast<int8_t>(f[1]), static_cast<int8_t>(f[2]),
                           static_cast<int8_t>(f[3])};
}

bool write_all(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        // A pipe may take only part of the data, so the rest is offered again until all of it is
        // gone or the write fails.
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string label_text(const model::Timecode& t) {
    char b[32];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d:%02d", t.hours, t.minutes, t.seconds, t.frames);
    return b;
}

// The answer to one request.
std::string answer(MediaReader& media, const Request& r) {
    // The reader stays open while requests name the same path, which lets frames in a row be
    // decoded without a new seek. The is_open test tries a path again after an earlier failure.
    if (media.path() != r.path || !media.is_open()) {
        if (!media.open(r.path)) return "none " + media.error() + "\n";
    }
    long start = 0;
    // A tag that can not be read as a time code counts like a missing one: the media then starts
    // at 0.
    if (!media.timecode_tag().empty()) start = model::media_start_frames_of(media.timecode_tag(), r.rate).value_or(0);
    const long number = model::media_frame_of(r.label, r.rate, start);
    // One decode, scaled straight into the room: symbols get 8 x 16 pixels a cell (the cells
    // libchafa matches its symbols in), kitty and sixel the terminal's own cell size, a PNG the
    // pixels asked for.
    const bool symbols = r.kind == Kind::symbols;
    const int cw = symbols ? 8 : r.cell_w, ch = symbols ? 16 : r.cell_h;
    std::optional<Rgb> scaled = media.frame(number, r.cols * cw, r.rows * ch);
    if (!scaled) return "none no such frame\n";
    // A partly filled cell counts as a whole one: 635 pixels in cells of 8 take 80. The clamp
    // keeps the answer within the room asked for.
    int cols = std::clamp((scaled->width + cw - 1) / cw, 1, r.cols);
    int rows = std::clamp((scaled->height + ch - 1) / ch, 1, r.rows);
    std::string bytes;
    if (r.kind == Kind::png) {
        bytes = encode_png(*scaled);
        // For a PNG the answer's two numbers are pixels, not cells.
        cols = scaled->width;
        rows = scaled->height;
    } else if (r.kind == Kind::symbols) {
        for (const SymbolCell& c : encode_symbols(*scaled, cols, rows)) {
            // The code point goes lowest byte first and the colours highest byte first: U+2580
            // becomes 80 25 00 00, and 0x102030 becomes 10 20 30.
            const uint32_t cp = c.ch;
            for (int i = 0; i < 4; ++i) bytes += static_cast<char>((cp >> (8 * i)) & 0xFF);
            for (uint32_t v : {c.fg, c.bg})
                for (int sh : {16, 8, 0}) bytes += static_cast<char>((v >> sh) & 0xFF);
        }
    } else if (r.kind == Kind::kitty) {
        bytes = encode_kitty(*scaled, cols, rows, 1);
    } else {
        bytes = encode_sixel(*scaled, cols, rows, r.cell_w, r.cell_h);
    }
    // The byte count tells the asking side where the picture ends, as its bytes may themselves
    // contain line ends.
    return "ok " + std::to_string(cols) + " " + std::to_string(rows) + " " + std::to_string(bytes.size()) + "\n" +
           bytes;
}

}  // namespace

const char* kind_word(Kind k) {
    switch (k) {
        case Kind::symbols: return "symbols";
        case Kind::kitty: return "kitty";
        case Kind::sixel: return "sixel";
        case Kind::png: return "png";
    }
    return "symbols";
}

const char* rate_word(model::FrameRate r) { return model::frame_rate_word(r); }

std::optional<std::string> request_line(const Request& r) {
    if (r.cols < 1 || r.cols > max_cells_side || r.rows < 1 || r.rows > max_cells_side || r.cell_w < 1 ||
        r.cell_w > max_cell_pixels || r.cell_h < 1 || r.cell_h > max_cell_pixels || r.path.empty() ||
        r.path.find_first_of("\r\n") != std::string::npos)
        return std::nullopt;
    // Two digits a field keep the label at the 11 characters that label_of demands.
    for (int8_t v : {r.label.hours, r.label.minutes, r.label.seconds, r.label.frames})
        if (v < 0 || v > 99) return std::nullopt;
    std::string s = "frame ";
    s += kind_word(r.kind);
    for (int v : {r.cols, r.rows, r.cell_w, r.cell_h}) s += " " + std::to_string(v);
    s += " ";
    s += rate_word(r.rate);
    s += " " + label_text(r.label) + " " + r.path;
    if (s.size() > max_request_line) return std::nullopt;
    return s;
}

std::optional<Request> request_read(std::string_view line) {
    if (line.size() > max_request_line) return std::nullopt;
    std::vector<std::string_view> w;
    size_t at = 0;
    // Eight words are cut at single spaces, and what remains is the path with its spaces intact.
    // Two spaces in a row give an empty word, which fails its check below.
    while (w.size() < 8) {
        const size_t sp = line.find(' ', at);
        if (sp == std::string_view::npos) return std::nullopt;
        w.push_back(line.substr(at, sp - at));
        at = sp + 1;
    }
    Request r;
    r.path = std::string(line.substr(at));
    // The explicit length 3 makes the zero byte part of the set; without it the text would end
    // before that byte.
    if (w[0] != "frame" || r.path.empty() || r.path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        return std::nullopt;
    bool kind_ok = false;
    for (Kind k : {Kind::symbols, Kind::kitty, Kind::sixel, Kind::png})
        if (w[1] == kind_word(k)) {
            r.kind = k;
            kind_ok = true;
        }
    if (!kind_ok) return std::nullopt;
    const auto cols = number_of(w[2], 1, max_cells_side), rows = number_of(w[3], 1, max_cells_side);
    const auto cw = number_of(w[4], 1, max_cell_pixels), ch = number_of(w[5], 1, max_cell_pixels);
    if (!cols || !rows || !cw || !ch) return std::nullopt;
    r.cols = *cols;
    r.rows = *rows;
    r.cell_w = *cw;
    r.cell_h = *ch;
    bool rate_ok = false;
    for (auto fr :
         {model::FrameRate::fps30, model::FrameRate::fps25, model::FrameRate::fps24, model::FrameRate::fps2997df})
        if (w[6] == rate_word(fr)) {
            r.rate = fr;
            rate_ok = true;
        }
    if (!rate_ok) return std::nullopt;
    const auto label = label_of(w[7]);
    if (!label) return std::nullopt;
    r.label = *label;
    return r;
}

void serve(int in_fd, int out_fd) {
    MediaReader media;
    std::string pending;
    bool dropping = false;  // within a line too long to be a request
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(in_fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // A last line without its line end gets no answer.
        if (n <= 0) return;
        pending.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            // Reached by a complete line over the limit or by the tail of one already thrown away.
            // Either way it gets a single answer, and the next line is read afresh.
            if (dropping || line.size() > max_request_line) {
                dropping = false;
                if (!write_all(out_fd, "none request too long\n")) return;
                continue;
            }
            const std::optional<Request> r = request_read(line);
            if (!write_all(out_fd, r ? answer(media, *r) : std::string("none bad request\n"))) return;
        }
        // What is left here has no line end yet. Discarding it once it passes the limit keeps
        // `pending` to that limit plus one read.
        if (pending.size() > max_request_line) {
            pending.clear();
            dropping = true;
        }
    }
}

}  // namespace pictures
