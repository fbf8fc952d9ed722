// The terminal host's pictures: what the terminal can draw (asked once at start, within a short
// time, its answers never taken as keys), and pictures made into the terminal's bytes over the
// renderer's cells (block symbols in direct or 256 colours, kitty images, sixels).
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "charset/utf8.h"
#include "host/term_info.h"
#include "host/terminal_impl.h"
#include "host/terminal_signals.h"

namespace host {

namespace {

// The nearest of the 256-colour palette's 6x6x6 cube and grey ramp.
int nearest_256(uint32_t rgb) {
    // The colour is packed as 0xRRGGBB. The nearest cube entry and the nearest grey are both
    // found, and the smaller sum of squared distances wins. For 0x808080 the cube offers 135 a
    // channel (distance 147) and the ramp exactly 128, so the result is 232 + 12 = 244.
    const int r = static_cast<int>(rgb >> 16) & 0xFF, g = static_cast<int>(rgb >> 8) & 0xFF,
              b = static_cast<int>(rgb) & 0xFF;
    // The bounds are the midpoints between neighbouring steps: 114 still goes to 95 (level 1),
    // while 115 gives (115 - 35) / 40 = 2, which is 135.
    auto level = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
    static const int steps[6] = {0, 95, 135, 175, 215, 255};
    const int cr = level(r), cg = level(g), cb = level(b);
    const int cube = 16 + 36 * cr + 6 * cg + cb;
    const int dc =
        (steps[cr] - r) * (steps[cr] - r) + (steps[cg] - g) * (steps[cg] - g) + (steps[cb] - b) * (steps[cb] - b);
    const int avg = (r + g + b) / 3;
    // The ramp runs from 8 to 238 in tens, so the index is held to 0..23 at both ends.
    const int gi = avg > 238 ? 23 : (avg < 3 ? 0 : (avg - 3) / 10);
    const int gv = 8 + gi * 10;
    const int dg = (gv - r) * (gv - r) + (gv - g) * (gv - g) + (gv - b) * (gv - b);
    // On a tie the cube is taken: pure black gives 16, as the darkest grey is 8.
    return dg < dc ? 232 + gi : cube;
}

std::string colour_sgr(uint32_t fg, uint32_t bg, bool direct) {
    // The longest direct colour sequence, with three digits in each of the six numbers, takes 37
    // bytes with its end.
    char b[64];
    if (direct)
        std::snprintf(b, sizeof b, "\x1b[38;2;%u;%u;%u;48;2;%u;%u;%um", (fg >> 16) & 0xFF, (fg >> 8) & 0xFF, fg & 0xFF,
                      (bg >> 16) & 0xFF, (bg >> 8) & 0xFF, bg & 0xFF);
    else
        std::snprintf(b, sizeof b, "\x1b[38;5;%d;48;5;%dm", nearest_256(fg), nearest_256(bg));
    return b;
}

}  // namespace

void TerminalHost::set_pictures(PictureMode mode, bool wanted) {
    impl_->picture_mode = mode;
    impl_->pictures_wanted = wanted;
}

PictureKind TerminalHost::picture_kind() {
    Impl& m = *impl_;
    // Nothing is asked while the screen is down or pictures are not wanted. The probe is then
    // still to be done, and a later call can make it.
    if (!m.up || !m.pictures_wanted) return PictureKind::off;
    m.pictures_probe();
    return m.picture_kind;
}

int TerminalHost::terminal_cols() { return impl_->up ? impl_->renderer.cols() : screen_cols; }
int TerminalHost::terminal_rows() { return impl_->up ? impl_->renderer.rows() : screen_rows; }
int TerminalHost::cell_width() { return impl_->cell_w; }
int TerminalHost::cell_height() { return impl_->cell_h; }

void TerminalHost::Impl::pictures_probe() {
    if (pictures_probed) return;
    // Set before the work, so an attempt that gets no answers is not repeated by the next call and
    // its wait is not paid again.
    pictures_probed = true;
    const char* tmux = std::getenv("TMUX");
    const char* term = std::getenv("TERM");
    const bool multiplexer = (tmux && *tmux) || (term && std::strncmp(term, "screen", 6) == 0) ||
                             (term && std::strncmp(term, "tmux", 4) == 0);
    PictureProbe probe;
    if (picture_mode == PictureMode::auto_detect && !multiplexer && up) {
        // The answers come within the time limit or not at all; what else comes meanwhile is keys.
        tty::write_all(1, picture_query, std::strlen(picture_query));
        std::string got;
        // One deadline covers all the answers together: the time left is worked out anew before
        // each poll, so a slow trickle of bytes can not stretch the wait.
        const long long deadline = monotonic_ms() + TerminalHost::probe_limit_ms;
        for (;;) {
            std::string rest;
            probe = picture_probe_read(got, rest);
            if (probe.complete) {
                // What was read besides the answers goes to the key parser, so keys typed during
                // the wait are kept.
                parser.add(rest);
                break;
            }
            const long long left = deadline - monotonic_ms();
            pollfd p{0, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) {
                // Out of time, or poll failed or was interrupted: the bytes read so far go to the
                // parser, and probe keeps what the last reading found in them.
                parser.add(got);
                break;
            }
            char buf[256];
            const ssize_t n = ::read(0, buf, sizeof buf);
            if (n <= 0) {
                parser.add(got);
                break;
            }
            got.append(buf, static_cast<size_t>(n));
        }
        take_keys();
    }
    picture_kind = picture_kind_of(picture_mode, probe, multiplexer);
    winsize ws{};
    if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        // A cell's size is the window's pixels over its cells, 1920 over 240 columns giving 8,
        // held to 1..200. A terminal that reports no pixel size leaves the earlier values.
        cell_w = std::max(1, std::min(200, ws.ws_xpixel / ws.ws_col));
        cell_h = std::max(1, std::min(200, ws.ws_ypixel / ws.ws_row));
    }
    // Has to follow the choice of picture_kind: the restore sequence deletes kitty's images only
    // where that kind is set.
    update_sequences();
}

bool TerminalHost::Impl::picture_due() {
    // A resize is reported once, as the flag is cleared here. A frame notice is only looked for,
    // without waiting and without reading it, so it stays pending for its reader.
    if (pictures_resized) {
        pictures_resized = false;
        return true;
    }
    const int fd = owner.frames.notice_fd();
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

void TerminalHost::pictures_show(const std::vector<Picture>& pictures) {
    Impl& m = *impl_;
    if (!m.up) return;
    const char* colorterm = std::getenv("COLORTERM");
    const char* tmux = std::getenv("TMUX");
    const char* term = std::getenv("TERM");
    // Pictures want every colour: direct colour where the screen has it, where the terminal
    // says so, and inside tmux (which passes it on as its outer terminal can show it).
    const bool direct =
        m.renderer.colour_send() == term::ColourSend::direct || (tmux && *tmux) ||
        (term && std::strncmp(term, "tmux", 4) == 0) ||
        (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0));
    std::string draw, erase;
    std::vector<TermRenderer::Area> area;
    uint32_t id = 1;
    for (const Picture& p : pictures) {
        area.push_back({p.col, p.row, p.cols, p.rows});
        if (p.kind == PictureKind::symbols) {
            for (int y = 0; y < p.rows; ++y) {
                // Symbols are cut at the screen's bottom here and at its right edge below, so they
                // do not wrap or scroll. Each row therefore sets the cursor itself.
                if (p.row + y >= m.renderer.rows()) break;
                draw += term::cap("cup", p.row + y, p.col);
                std::string last;
                for (int x = 0; x < p.cols; ++x) {
                    // Cells lie row by row: in a picture 40 wide, row 2, column 5 is cell 85. A
                    // list shorter than the picture ends the row early.
                    const size_t i = static_cast<size_t>(y * p.cols + x);
                    if (i >= p.cells.size() || p.col + x >= m.renderer.cols()) break;
                    const PictureCell& c = p.cells[i];
                    const std::string sgr = colour_sgr(c.fg, c.bg, direct);
                    // Colours are sent only where they change within a row, which keeps long even
                    // runs short.
                    if (sgr != last) draw += sgr;
                    last = sgr;
                    charset::append_utf8(draw, c.ch);
                }
            }
            draw += "\x1b[0m";
        } else {
            draw += term::cap("cup", p.row, p.col);
            if (p.kind == PictureKind::kitty) {
                // Each picture of its own number, so that it goes by that number.
                std::string bytes = p.bytes;
                const size_t at = bytes.find(",i=1,");
                // Only the number in the first ",i=1," is replaced, so the second kitty picture
                // has ",i=2,". The erase sequence below must use the same number.
                if (at != std::string::npos) bytes.replace(at, 5, ",i=" + std::to_string(id) + ",");
                draw += bytes;
                // q=2 keeps the terminal from answering, as an answer would arrive among the keys.
                erase += "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
                ++id;
            } else {
                draw += p.bytes;
            }
        }
    }
    // The new overlay takes the place of the whole set: an empty list of pictures hands over empty
    // strings and no areas.
    m.renderer.overlay_set(std::move(draw), std::move(area), std::move(erase));
    // The display's generation does not change with pictures, so without this flush() could find
    // nothing new and draw nothing.
    m.force_flush = true;
}

}  // namespace host
