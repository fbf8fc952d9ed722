// Printers on the host. Each printer name the programs can address ("lpt1" … "lpt3", "com1" …
// "com4", "prn" for the DOS standard printer) maps to a host target: a print queue, a parallel or
// serial device, or a file. A port gives the printer driver what the PC's printer service gave:
// initialise, send, and status bits in the BIOS layout.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Status bits of a printer, as the BIOS printer service reports them. A port reports failures
// with printer_timeout, printer_io_error and printer_out_of_paper only.
constexpr uint8_t printer_timeout = 0x01;
constexpr uint8_t printer_io_error = 0x08;
constexpr uint8_t printer_selected = 0x10;
constexpr uint8_t printer_out_of_paper = 0x20;
constexpr uint8_t printer_acknowledge = 0x40;
constexpr uint8_t printer_not_busy = 0x80;
constexpr uint8_t printer_failure_bits = printer_timeout | printer_io_error | printer_out_of_paper;

inline bool printer_failed(uint8_t status) { return (status & printer_failure_bits) != 0; }

// The printer names, in the order lpt1-lpt3, com1-com4, prn.
constexpr std::array<std::string_view, 8> printer_names = {"lpt1", "lpt2", "lpt3", "com1",
                                                           "com2", "com3", "com4", "prn"};

enum class PrinterKind { cups, parallel, serial, file };

// Where a printer's bytes go. `where` is the queue name (empty: the default queue), the device
// path or the file path.
struct PrinterTarget {
    PrinterKind kind = PrinterKind::cups;
    std::string where;
    bool operator==(const PrinterTarget&) const = default;
};

// Parses a settings value: "cups", "cups:QUEUE", "parallel:DEVICE", "serial:DEVICE" or
// "file:PATH". Nothing when the value is none of these (or names an empty device or path).
std::optional<PrinterTarget> printer_target_parse(std::string_view value);
// The value text of a target, the inverse of printer_target_parse.
std::string printer_target_text(const PrinterTarget& t);
// The target of a printer name when the settings name none: lpt1 and prn the default queue,
// lpt2 / lpt3 parallel:/dev/lp1 / /dev/lp2, com1 … com4 serial:/dev/ttyS0 … /dev/ttyS3.
// Nothing for a name that is not a printer name.
std::optional<PrinterTarget> printer_target_default(std::string_view name);

// Serial framing: the line control byte of the PC serial controller (data bits in bits 0-1,
// two stop bits in bit 2, parity enable / even / stick in bits 3-5) and the speed in baud.
struct SerialLine {
    uint8_t line_control = 3;
    unsigned baud = 9600;
};

// One printer's connection for the driver. A printout is initialise, writes, end_printout.
class PrinterPort {
public:
    virtual ~PrinterPort() = default;
    // Prepares the printer for a printout (opens the device, checks the queue); the status bits.
    virtual uint8_t initialise() = 0;
    // Serial framing: kept, and applied at once when the device is open. False when the device
    // refused it. Ports that are not serial ignore it.
    virtual bool set_line(const SerialLine&) { return true; }
    // Sends bytes; sent gets how many were accepted. A failure bit in the status returned means
    // the byte at bytes[sent] was not taken.
    virtual uint8_t write(std::string_view bytes, size_t& sent) = 0;
    uint8_t write_byte(uint8_t b) {
        size_t sent = 0;
        const char c = static_cast<char>(b);
        return write(std::string_view(&c, 1), sent);
    }
    virtual uint8_t status() = 0;
    // Ends the printout: everything written reaches the printer (a queue job is submitted, a
    // serial line drained, a device or file closed). False when that failed. Harmless when no
    // printout is open.
    virtual bool end_printout() = 0;
    // Why the port can not work at all (for example a library that can not be loaded), in one
    // line; empty when nothing stands in its way.
    virtual std::string problem() const { return {}; }
};

// The print scheduler's library, loaded when a queue is first used.
constexpr const char* cups_library_name = "libcups.so.2";
// Loads a library as the queue port loads the print scheduler's, and finds the calls the port
// makes in it: why it can not be used, or empty when it can.
std::string cups_library_check(const char* name);

// How long a port waits for a device to take bytes before it reports a time-out.
constexpr int parallel_write_wait_ms = 5000;
constexpr int serial_write_wait_ms = 2000;

// Ports by kind. Opening happens in initialise, never here.
// port_name is the port's name in host.conf (lpt1...), named in the fix its problem gives.
std::unique_ptr<PrinterPort> cups_port(std::string queue, std::string port_name = "lpt1");
std::unique_ptr<PrinterPort> parallel_port(std::string device, int wait_ms = parallel_write_wait_ms);
std::unique_ptr<PrinterPort> serial_port(std::string device, int wait_ms = serial_write_wait_ms);
std::unique_ptr<PrinterPort> file_port(std::string path);
std::unique_ptr<PrinterPort> printer_port_for(const PrinterTarget& t, std::string_view port_name = "lpt1");

// The printers of one host: a target for every printer name, and its port, made when first asked.
class Printers {
public:
    // Every name at its default target.
    Printers();
    ~Printers();
    Printers(const Printers&) = delete;
    Printers& operator=(const Printers&) = delete;

    // Takes the settings' values by printer name (for example {"lpt1", "file:/tmp/out"}). Names
    // not given keep their default; keys that are not printer names are ignored. A value that
    // does not parse leaves its name at the default and is reported as "NAME=VALUE" in the result.
    std::vector<std::string> configure(const std::map<std::string, std::string>& values);

    // Nothing for a name that is not a printer name.
    std::optional<PrinterTarget> target(std::string_view name) const;
    // Points a printer at a target; its port is made again on next use. False for an unknown name.
    bool set_target(std::string_view name, const PrinterTarget& t);
    // Puts a port of the caller's own in place of the target's (a test's printer).
    bool set_port(std::string_view name, std::unique_ptr<PrinterPort> port);
    // The port of a printer; nullptr for an unknown name. Stays valid until the target changes.
    PrinterPort* port(std::string_view name);

private:
    static int index_of(std::string_view name);
    std::array<PrinterTarget, printer_names.size()> targets_;
    std::array<std::unique_ptr<PrinterPort>, printer_names.size()> ports_;
};

}  // namespace host
