/*
 * Captures the bytes a terminal renderer sends, so that tests can compare them picture by picture.
 * open() gives the renderer one end of a local socket pair as its output stream, and take()
 * empties the other end, counting the writes. present() wraps one drawing between two such takes.
 * visible() and sgr_apart() rewrite captured bytes into forms that are easier to read and compare.
 */
#include "support/render_rig.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <vector>

namespace zmtest {

RenderRig::~RenderRig() { close(); }

// The view closes first, while its streams are still open. Resetting the members lets open() and
// the destructor call this at any time.
void RenderRig::close() {
    view_.close();
    if (out_)
        std::fclose(out_);  // closes fds_[0]
    else if (fds_[0] >= 0)
        ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
    if (in_) std::fclose(in_);
    out_ = in_ = nullptr;
    fds_[0] = fds_[1] = -1;
}

// Returns an empty string on success, or else the reason; what was made before a failure stays
// until the next close().
std::string RenderRig::open(const char* term, bool utf8, int rows, int cols, host::ColourChoice colours,
                            const char* colorterm, bool plain) {
    close();
    if (std::setlocale(LC_ALL, utf8 ? "C.UTF-8" : "C") == nullptr) return "no C.UTF-8 locale here";
    // A sequenced-packet socket keeps message boundaries: one message per write().
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_) != 0) return "no local socket";
    // Nobody reads while the renderer writes, so a whole picture has to fit in the socket's
    // buffers or the write would block.
    const int big = 1 << 20;
    setsockopt(fds_[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(fds_[1], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    out_ = fdopen(fds_[0], "w");
    in_ = std::fopen("/dev/null", "r");
    if (!out_ || !in_) return "no streams";
    host::TermRenderer::Options o;
    o.term = term;
    o.out = out_;
    o.in = in_;
    o.utf8 = utf8;
    o.rows = rows;
    o.cols = cols;
    o.colours = colours;
    o.colorterm = colorterm;
    o.plain = plain;
    if (!view_.open(o)) return std::string(term) + " is not known to terminfo here";
    // What opening sends is kept apart from the first picture.
    opened_ = take();
    return {};
}

Sent RenderRig::take() {
    Sent s;
    if (fds_[1] < 0) return s;
    char buf[1 << 16];
    for (;;) {
        // Each recv() takes one message, so writes of 10 and 5 bytes give 15 bytes and a count of
        // 2. An empty socket returns an error at once, which ends the loop.
        const ssize_t n = recv(fds_[1], buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        s.bytes.append(buf, static_cast<std::size_t>(n));
        ++s.writes;
    }
    return s;
}

Sent RenderRig::present(host::Display& d, bool blink_on) {
    take();
    view_.present(d, blink_on);
    return take();
}

std::string visible(const std::string& bytes) {
    std::string v;
    for (char c : bytes) {
        if (c == 0x1b)
            v += "\\e";
        else if (static_cast<unsigned char>(c) < 32)
            v += "^" + std::string(1, static_cast<char>(c + 64));
        else
            v += c;
    }
    return v;
}

// Splits combined attribute sequences into single ones: ESC[0;1;38;5;208m becomes ESC[m ESC[1m
// ESC[38;5;208m, without the blanks.
std::string sgr_apart(const std::string& b) {
    std::string out;
    std::size_t i = 0;
    while (i < b.size()) {
        if (b.compare(i, 2, "\x1b[") != 0) {
            out += b[i++];
            continue;
        }
        std::size_t j = i + 2;
        while (j < b.size() && ((b[j] >= '0' && b[j] <= '9') || b[j] == ';')) ++j;
        // Other sequences, and those with a single parameter, pass through unchanged, so a lone
        // ESC[0m keeps its 0.
        if (j >= b.size() || b[j] != 'm' || b.find(';', i) > j) {
            out += b.substr(i, 2);
            i += 2;
            continue;
        }
        std::vector<std::string> p;
        std::size_t k = i + 2;
        while (k <= j) {
            const std::size_t e = std::min(b.find(';', k), j);
            p.push_back(b.substr(k, e - k));
            k = e + 1;
        }
        for (std::size_t n = 0; n < p.size(); ++n) {
            std::string one = p[n];
            if ((one == "38" || one == "48") && n + 1 < p.size()) {
                // A colour stays with its arguments: two more after 38 or 48 for an indexed one,
                // four for red, green and blue.
                const std::size_t more = p[n + 1] == "5" ? 2 : p[n + 1] == "2" ? 4 : 0;
                for (std::size_t m = 1; m <= more && n + 1 < p.size(); ++m) one += ";" + p[++n];
            }
            out += "\x1b[" + (one == "0" ? std::string() : one) + "m";
        }
        i = j + 1;
    }
    return out;
}

}  // namespace zmtest
