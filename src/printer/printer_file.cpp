// file:PATH printers: every printout is appended to the file, byte for byte.
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include "printer/printer.h"

namespace host {

namespace {

// An open descriptor is the whole state of a printout: fd_ is -1 outside one, and writes then
// report an I/O error.
class FilePort : public PrinterPort {
public:
    explicit FilePort(std::string path) : path_(std::move(path)) {}
    ~FilePort() override { end_printout(); }

    uint8_t initialise() override {
        // Closes a printout still open, since the assignment below would lose its descriptor.
        end_printout();
        do {
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
        } while (fd_ < 0 && errno == EINTR);
        return status();
    }

    uint8_t write(std::string_view bytes, size_t& sent) override {
        sent = 0;
        if (fd_ < 0) return printer_io_error;
        while (sent < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + sent, bytes.size() - sent);
            if (n > 0) {
                sent += static_cast<size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                // A write that returns 0 also ends here, so the loop can't spin; sent keeps what
                // was accepted before.
                return printer_io_error;
            }
        }
        return status();
    }

    uint8_t status() override { return fd_ >= 0 ? (printer_selected | printer_not_busy) : printer_io_error; }

    bool end_printout() override {
        if (fd_ < 0) return true;
        // Some file systems report a failed write only at close. The descriptor is dropped even
        // then, because Linux has already released the number and another open may reuse it.
        const bool ok = ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace

std::unique_ptr<PrinterPort> file_port(std::string path) { return std::make_unique<FilePort>(std::move(path)); }

}  // namespace host
