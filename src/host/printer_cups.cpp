// cups and cups:QUEUE printers: every printout becomes one raw job, sent unfiltered through the
// print scheduler when the printout ends. The queue must exist when the printout starts.
#include <cups/cups.h>

#include <algorithm>

#include "host/printer.h"

namespace host {

namespace {

// Bytes gather in job_ and reach the scheduler only from end_printout. ready_ marks an open
// printout: initialise sets it when the queue is found, and end_printout clears it.
class CupsPort : public PrinterPort {
public:
    explicit CupsPort(std::string queue) : queue_(std::move(queue)) {}
    ~CupsPort() override { end_printout(); }

    uint8_t initialise() override {
        // A printout still open is submitted before the new one starts. Its result is dropped
        // here.
        end_printout();
        cups_dest_t* dest = find_dest();
        ready_ = dest != nullptr;
        if (dest) cupsFreeDests(1, dest);
        return status();
    }

    // Takes the whole block or nothing: sent is bytes.size() while a printout is open and 0
    // otherwise.
    uint8_t write(std::string_view bytes, size_t& sent) override {
        sent = 0;
        if (!ready_) return status();
        job_.append(bytes);
        sent = bytes.size();
        return status();
    }

    uint8_t status() override {
        return ready_ ? (printer_selected | printer_not_busy) : (printer_timeout | printer_io_error);
    }

    bool end_printout() override {
        const bool had_job = ready_ && !job_.empty();
        // Cleared before the job is submitted, so a second call (the destructor's, say) finds no
        // job and returns true. Writes are refused from here until the next initialise.
        ready_ = false;
        if (!had_job) {
            job_.clear();
            return true;
        }
        const bool ok = submit();
        job_.clear();
        return ok;
    }

private:
    cups_dest_t* find_dest() const {
        // A null name asks CUPS for the default printer. The caller owns the result and frees it
        // with cupsFreeDests.
        return cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue_.empty() ? nullptr : queue_.c_str(), nullptr);
    }

    bool submit() {
        cups_dest_t* dest = find_dest();
        if (!dest) return false;
        bool ok = false;
        if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
            int job_id = 0;
            if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest, info, &job_id, "zemra", 0, nullptr) == IPP_STATUS_OK &&
                job_id > 0) {
                // The final argument, 1, marks this as the job's last document.
                if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest, info, job_id, "zemra", CUPS_FORMAT_RAW, 0, nullptr,
                                          1) == HTTP_STATUS_CONTINUE) {
                    ok = true;
                    constexpr size_t chunk = 8192;
                    // Sends at most 8192 bytes at a time and stops at the first failure: 20000
                    // bytes go as 8192, 8192 and 3616.
                    for (size_t at = 0; ok && at < job_.size(); at += chunk) {
                        const size_t n = std::min(chunk, job_.size() - at);
                        ok = cupsWriteRequestData(CUPS_HTTP_DEFAULT, job_.data() + at, n) == HTTP_STATUS_CONTINUE;
                    }
                    // The document is finished in every case, so that the connection is left clean.
                    if (cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest, info) != IPP_STATUS_OK) ok = false;
                }
                // A job that was created but not filled completely is cancelled, so it does not
                // stay in the queue.
                if (!ok) cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, job_id);
            }
            cupsFreeDestInfo(info);
        }
        cupsFreeDests(1, dest);
        return ok;
    }

    std::string queue_;
    bool ready_ = false;
    std::string job_;
};

}  // namespace

std::unique_ptr<PrinterPort> cups_port(std::string queue) { return std::make_unique<CupsPort>(std::move(queue)); }

}  // namespace host
