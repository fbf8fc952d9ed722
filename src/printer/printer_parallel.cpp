// parallel:DEVICE printers: the device is written directly. Its status comes from the kernel's
// LPGETSTATUS where the device answers it; a device that does not is taken as ready, and only
// writes that fail or do not complete in time report an error.
#include <linux/lp.h>
#include <sys/ioctl.h>

#include "printer/printer.h"
#include "printer/printer_fd.h"

namespace host {

namespace {

class ParallelPort : public PrinterPort {
public:
    ParallelPort(std::string device, int wait_ms) : device_(std::move(device)), wait_ms_(wait_ms) {}
    ~ParallelPort() override { end_printout(); }

    uint8_t initialise() override {
        end_printout();
        fd_ = printer_fd::open_device(device_, false);
        if (fd_ < 0) return printer_timeout | printer_io_error;
        return status();
    }

    // A printer that reports a fault takes nothing.
    uint8_t write(std::string_view bytes, size_t& sent) override {
        sent = 0;
        const uint8_t before = status();
        if (printer_failed(before)) return before;
        switch (printer_fd::write_waiting(fd_, bytes, sent, wait_ms_)) {
            case printer_fd::WriteEnd::done: return before;
            case printer_fd::WriteEnd::timed_out: return static_cast<uint8_t>(before | printer_timeout);
            case printer_fd::WriteEnd::failed: break;
        }
        return static_cast<uint8_t>(before | printer_io_error);
    }

    uint8_t status() override {
        if (fd_ < 0) return printer_timeout | printer_io_error;
        int lp = 0;
        if (::ioctl(fd_, LPGETSTATUS, &lp) != 0) return printer_selected | printer_not_busy;
        return bios_status(lp);
    }

    bool end_printout() override {
        printer_fd::close_quietly(fd_);
        return true;
    }

    // The kernel's status byte in the BIOS layout: the error line is active low there and
    // active high here; acknowledge is inverted the same way.
    static uint8_t bios_status(int lp) {
        uint8_t s = 0;
        if (lp & LP_PBUSY) s |= printer_not_busy;
        if (!(lp & LP_PACK)) s |= printer_acknowledge;
        if (lp & LP_POUTPA) s |= printer_out_of_paper;
        if (lp & LP_PSELECD) s |= printer_selected;
        if (!(lp & LP_PERRORP)) s |= printer_io_error;
        // Off line or busy without being selected: the printer is not ready.
        if (!(lp & LP_PSELECD)) s |= printer_timeout;
        return s;
    }

private:
    std::string device_;
    int wait_ms_;
    int fd_ = -1;
};

}  // namespace

std::unique_ptr<PrinterPort> parallel_port(std::string device, int wait_ms) {
    return std::make_unique<ParallelPort>(std::move(device), wait_ms);
}

}  // namespace host
