/*
 * Lets a TermRenderer write into one end of a socket pair and reads the other end back. open()
 * sets up the streams and the view, present() draws and collects what was sent, and close() undoes
 * it all, before a reopening as well as at destruction.
 */
#include "support/render_rig.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>

namespace zmtest {

RenderRig::~RenderRig() { close(); }

void RenderRig::close() {
    view_.close();
    // Once fdopen has succeeded the stream owns the descriptor; closing both would close it twice.
    if (out_)
        std::fclose(out_);  // closes fds_[0]
    else if (fds_[0] >= 0)
        ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
    if (in_) std::fclose(in_);
    out_ = in_ = nullptr;
    fds_[0] = fds_[1] = -1;
}

std::string RenderRig::open(const char* term, bool utf8, int rows, int cols, host::ColourChoice colours,
                            const char* colorterm) {
    close();
    if (std::setlocale(LC_ALL, utf8 ? "C.UTF-8" : "C") == nullptr) return "no C.UTF-8 locale here";
    // A sequenced-packet socket keeps message boundaries: one message per write().
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_) != 0) return "no local socket";
    // Writing and reading happen in turn on one thread, so the buffers have to hold all that is
    // sent before take() runs.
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
    if (!view_.open(o)) return std::string(term) + " is not known to terminfo here";
    // Taken out now, so that the opening bytes are not counted with the first present.
    opened_ = take();
    return {};
}

Sent RenderRig::take() {
    Sent s;
    if (fds_[1] < 0) return s;
    char buf[1 << 16];
    for (;;) {
        // Each recv takes one message, which is one write(); with MSG_DONTWAIT an empty queue ends
        // the loop instead of blocking.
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

}  // namespace zmtest
