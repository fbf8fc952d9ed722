// cups and cups:QUEUE printers: every printout becomes one raw job, sent unfiltered through the
// print scheduler when the printout ends. The queue must exist when the printout starts.
//
// The print scheduler's library is loaded the first time a queue is used, so a program that
// never prints to a queue neither maps it nor the libraries it pulls in. When it can not be
// loaded, when no scheduler answers or the queue is not there, the queue reports itself not ready
// and its problem says why and what to do.
#include <cups/cups.h>
#include <dlfcn.h>

#include <algorithm>

#include "printer/printer.h"

namespace host {

namespace {

// The calls of the library this port makes, found by name in the loaded library.
struct CupsApi {
    decltype(&::cupsGetNamedDest) get_named_dest = nullptr;
    decltype(&::cupsFreeDests) free_dests = nullptr;
    decltype(&::cupsCopyDestInfo) copy_dest_info = nullptr;
    decltype(&::cupsFreeDestInfo) free_dest_info = nullptr;
    decltype(&::cupsCreateDestJob) create_dest_job = nullptr;
    decltype(&::cupsStartDestDocument) start_dest_document = nullptr;
    decltype(&::cupsWriteRequestData) write_request_data = nullptr;
    decltype(&::cupsFinishDestDocument) finish_dest_document = nullptr;
    decltype(&::cupsCancelDestJob) cancel_dest_job = nullptr;
    decltype(&::cupsServer) server = nullptr;
    decltype(&::ippPort) port = nullptr;
    decltype(&::cupsEncryption) encryption = nullptr;
    decltype(&::httpConnect2) connect = nullptr;
    decltype(&::httpClose) close = nullptr;
    std::string problem;  // empty when every call was found
};

template <class F>
bool find_call(void* lib, const char* name, F& f, std::string& problem) {
    f = reinterpret_cast<F>(::dlsym(lib, name));
    if (!f && problem.empty()) problem = std::string("the print scheduler's library lacks ") + name;
    return f != nullptr;
}

CupsApi cups_load(const char* name) {
    CupsApi a;
    void* lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = ::dlerror();
        a.problem = why ? why : std::string("can not load ") + name;
        return a;
    }
    find_call(lib, "cupsGetNamedDest", a.get_named_dest, a.problem);
    find_call(lib, "cupsFreeDests", a.free_dests, a.problem);
    find_call(lib, "cupsCopyDestInfo", a.copy_dest_info, a.problem);
    find_call(lib, "cupsFreeDestInfo", a.free_dest_info, a.problem);
    find_call(lib, "cupsCreateDestJob", a.create_dest_job, a.problem);
    find_call(lib, "cupsStartDestDocument", a.start_dest_document, a.problem);
    find_call(lib, "cupsWriteRequestData", a.write_request_data, a.problem);
    find_call(lib, "cupsFinishDestDocument", a.finish_dest_document, a.problem);
    find_call(lib, "cupsCancelDestJob", a.cancel_dest_job, a.problem);
    find_call(lib, "cupsServer", a.server, a.problem);
    find_call(lib, "ippPort", a.port, a.problem);
    find_call(lib, "cupsEncryption", a.encryption, a.problem);
    find_call(lib, "httpConnect2", a.connect, a.problem);
    find_call(lib, "httpClose", a.close, a.problem);
    return a;
}

// Loaded once, on first use; never unloaded.
const CupsApi& cups_api() {
    static const CupsApi api = cups_load(cups_library_name);
    return api;
}

// True when the scheduler the library is pointed at (CUPS_SERVER, client.conf, the local socket)
// takes a connection.
bool scheduler_answers(const CupsApi& a) {
    constexpr int connect_wait_ms = 3000;
    http_t* h = a.connect(a.server(), a.port(), nullptr, AF_UNSPEC, a.encryption(), 1, connect_wait_ms, nullptr);
    if (!h) return false;
    a.close(h);
    return true;
}

class CupsPort : public PrinterPort {
public:
    CupsPort(std::string queue, std::string port_name) : queue_(std::move(queue)), port_name_(std::move(port_name)) {}
    ~CupsPort() override { end_printout(); }

    uint8_t initialise() override {
        end_printout();
        reason_.clear();
        cups_dest_t* dest = find_dest();
        ready_ = dest != nullptr;
        if (dest)
            cups_api().free_dests(1, dest);
        else if (cups_api().problem.empty())
            reason_ = not_found_reason();
        return status();
    }

    std::string problem() const override {
        const std::string& library = cups_api().problem;
        return library.empty() ? reason_ : library;
    }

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
    // Why the queue was not found, with what to do: no scheduler, or none of that name.
    std::string not_found_reason() const {
        if (!scheduler_answers(cups_api()))
            return "CUPS not running: start it, or set " + port_name_ + " = file:PATH in host.conf";
        if (queue_.empty()) return "CUPS has no default printer: set " + port_name_ + " = cups:QUEUE in host.conf";
        return "CUPS has no printer " + queue_;
    }

    cups_dest_t* find_dest() const {
        const CupsApi& a = cups_api();
        if (!a.problem.empty()) return nullptr;
        return a.get_named_dest(CUPS_HTTP_DEFAULT, queue_.empty() ? nullptr : queue_.c_str(), nullptr);
    }

    bool submit() {
        const CupsApi& a = cups_api();
        cups_dest_t* dest = find_dest();
        if (!dest) return false;
        bool ok = false;
        if (cups_dinfo_t* info = a.copy_dest_info(CUPS_HTTP_DEFAULT, dest)) {
            int job_id = 0;
            if (a.create_dest_job(CUPS_HTTP_DEFAULT, dest, info, &job_id, "zemra", 0, nullptr) == IPP_STATUS_OK &&
                job_id > 0) {
                if (a.start_dest_document(CUPS_HTTP_DEFAULT, dest, info, job_id, "zemra", CUPS_FORMAT_RAW, 0, nullptr,
                                          1) == HTTP_STATUS_CONTINUE) {
                    ok = true;
                    constexpr size_t chunk = 8192;
                    for (size_t at = 0; ok && at < job_.size(); at += chunk) {
                        const size_t n = std::min(chunk, job_.size() - at);
                        ok = a.write_request_data(CUPS_HTTP_DEFAULT, job_.data() + at, n) == HTTP_STATUS_CONTINUE;
                    }
                    // The document is finished in every case, so that the connection is left clean.
                    if (a.finish_dest_document(CUPS_HTTP_DEFAULT, dest, info) != IPP_STATUS_OK) ok = false;
                }
                if (!ok) a.cancel_dest_job(CUPS_HTTP_DEFAULT, dest, job_id);
            }
            a.free_dest_info(info);
        }
        a.free_dests(1, dest);
        return ok;
    }

    std::string queue_;
    std::string port_name_;  // its name in host.conf, for the fix a problem names
    std::string reason_;     // why the last initialise found no queue
    bool ready_ = false;
    std::string job_;
};

}  // namespace

std::string cups_library_check(const char* name) { return cups_load(name).problem; }

std::unique_ptr<PrinterPort> cups_port(std::string queue, std::string port_name) {
    return std::make_unique<CupsPort>(std::move(queue), std::move(port_name));
}

}  // namespace host
