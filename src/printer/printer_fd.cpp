/*
 * Devices are opened non-blocking, so a stalled one makes the write return at once and the waiting
 * happens in poll, bounded by a deadline. Closing sets the caller's descriptor to -1, which the
 * write then answers with failed.
 */
#include "printer/printer_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>

#include <chrono>

namespace host::printer_fd {

int open_device(const std::string& path, bool read_too) {
    const int mode = read_too ? O_RDWR : O_WRONLY;
    int fd;
    do {
        fd = ::open(path.c_str(), mode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void close_quietly(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

WriteEnd write_waiting(int fd, std::string_view bytes, size_t& sent, int wait_ms) {
    using clock = std::chrono::steady_clock;
    sent = 0;
    if (fd < 0) return WriteEnd::failed;
    // The wait starts again whenever the device takes something.
    auto deadline = clock::now() + std::chrono::milliseconds(wait_ms);
    // If a device takes 4 of 10 bytes and then stalls, sent stays 4 on the time-out, so bytes[4]
    // is the first one not taken.
    while (sent < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            deadline = clock::now() + std::chrono::milliseconds(wait_ms);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return WriteEnd::failed;
        // Whole milliseconds only: a remainder below 1 counts as expired. With wait_ms 0 a full
        // device gets one attempt and no poll.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) return WriteEnd::timed_out;
        pollfd p{fd, POLLOUT, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno != EINTR) return WriteEnd::failed;
        if (r > 0 && (p.revents & (POLLERR | POLLNVAL))) return WriteEnd::failed;
    }
    return WriteEnd::done;
}

}  // namespace host::printer_fd
