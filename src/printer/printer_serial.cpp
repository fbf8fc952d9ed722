// serial:DEVICE printers: the device in raw mode with the framing of the PC serial controller's
// line control byte, at the nearest standard speed. A byte the line does not take within the
// wait is "the transmitter did not become ready" (the time-out bit).
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>

#include <cstdlib>

#include "printer/printer_fd.h"
#include "printer/printer_serial.h"

namespace host {

namespace {

struct Speed {
    unsigned baud;
    speed_t code;
};

constexpr Speed speeds[] = {
    {50, B50},     {75, B75},       {110, B110},     {134, B134},     {150, B150},       {200, B200},
    {300, B300},   {600, B600},     {1200, B1200},   {1800, B1800},   {2400, B2400},     {4800, B4800},
    {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

// The standard speed nearest to baud (a divisor the controller could be given but the host
// has no speed for, such as 2 baud, gets the nearest one there is).
speed_t speed_code(unsigned baud) {
    const Speed* best = &speeds[0];
    for (const Speed& s : speeds)
        if (std::labs(static_cast<long>(s.baud) - static_cast<long>(baud)) <
            std::labs(static_cast<long>(best->baud) - static_cast<long>(baud)))
            best = &s;
    return best->code;
}

}  // namespace

void serial_line_to_termios(const SerialLine& line, termios& t) {
    cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD;
    static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= sizes[line.line_control & 3];
    if (line.line_control & 0x04) t.c_cflag |= CSTOPB;
    if (line.line_control & 0x08) {
        const bool even = line.line_control & 0x10;
        const bool stick = line.line_control & 0x20;
        t.c_cflag |= PARENB;
        // Stick parity sends the inverse of the even-parity bit: 1 (mark) for "stick", 0
        // (space) for "zero".
        if (stick) t.c_cflag |= CMSPAR;
        if (!even) t.c_cflag |= PARODD;
    }
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    const speed_t code = speed_code(line.baud);
    cfsetospeed(&t, code);
    cfsetispeed(&t, code);
}

namespace {

class SerialPort : public PrinterPort {
public:
    SerialPort(std::string device, int wait_ms) : device_(std::move(device)), wait_ms_(wait_ms) {}
    ~SerialPort() override { end_printout(); }

    uint8_t initialise() override {
        end_printout();
        fd_ = printer_fd::open_device(device_, true);
        if (fd_ < 0) return printer_timeout | printer_io_error;
        if (!isatty(fd_) || !configure()) {
            printer_fd::close_quietly(fd_);
            return printer_timeout | printer_io_error;
        }
        // Request to send up, data terminal ready as it is; not every device has the lines.
        int lines = TIOCM_RTS;
        ::ioctl(fd_, TIOCMBIS, &lines);
        return status();
    }

    bool set_line(const SerialLine& line) override {
        line_ = line;
        return fd_ < 0 || configure();
    }

    uint8_t write(std::string_view bytes, size_t& sent) override {
        switch (printer_fd::write_waiting(fd_, bytes, sent, wait_ms_)) {
            case printer_fd::WriteEnd::done: return status();
            case printer_fd::WriteEnd::timed_out: return printer_timeout;
            case printer_fd::WriteEnd::failed: break;
        }
        return printer_timeout | printer_io_error;
    }

    uint8_t status() override { return fd_ >= 0 ? (printer_selected | printer_not_busy) : printer_timeout; }

    bool end_printout() override {
        if (fd_ < 0) return true;
        // Lets the last bytes leave the line; a line that never takes them is given up (the
        // device stays non-blocking, so close does not wait for them either).
        const bool ok = ::tcdrain(fd_) == 0;
        printer_fd::close_quietly(fd_);
        return ok;
    }

private:
    bool configure() {
        termios t{};
        if (::tcgetattr(fd_, &t) != 0) return false;
        serial_line_to_termios(line_, t);
        if (::tcsetattr(fd_, TCSANOW, &t) == 0) return true;
        // The C library reports a character size or parity the device did not keep (a
        // pseudo-terminal keeps neither); the rest of the settings must have been taken.
        termios got{};
        if (errno != EINVAL || ::tcgetattr(fd_, &got) != 0) return false;
        const tcflag_t kept = ~static_cast<tcflag_t>(CSIZE | PARENB);
        return cfgetospeed(&got) == cfgetospeed(&t) && (got.c_cflag & kept) == (t.c_cflag & kept) &&
               got.c_iflag == t.c_iflag && got.c_oflag == t.c_oflag && got.c_lflag == t.c_lflag;
    }

    std::string device_;
    int wait_ms_;
    SerialLine line_;
    int fd_ = -1;
};

}  // namespace

std::unique_ptr<PrinterPort> serial_port(std::string device, int wait_ms) {
    return std::make_unique<SerialPort>(std::move(device), wait_ms);
}

}  // namespace host
