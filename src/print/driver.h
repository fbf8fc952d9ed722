// The printer driver of both programs: sends text lines, each with the configured line end, to
// a parallel printer, a serial port or the DOS standard printer, and asks the user whether to
// try again when the printer stops taking characters. The printers themselves are the host's
// (host::Printers: "lpt1" … "lpt3", "com1" … "com4", "prn").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "print/settings.h"
#include "screen/screen.h"

namespace print {

// The text up to its first zero byte, with its trailing run of carriage returns and line feeds
// (and an end-of-file character 26 met in that run) removed and the set's characters appended
// in the order CR, LF, 26. A set above 7 gives the text unchanged.
std::string apply_line_end(std::string_view text, LineEndSet set);

enum SerialStatus : uint8_t {
    serial_ok = 0,
    serial_not_ready = 1,        // the transmitter did not become ready
    serial_not_opened = 2,       // text sent before any port was opened
    serial_bad_port = 3,         // port number outside 0 to 3
    serial_baud_not_opened = 4,  // speed set before any port was opened
    serial_no_device = 5,        // the host device of the port could not be opened or set
};

// The serial controllers' base addresses by port number, and the registers of one port.
constexpr std::array<uint16_t, 4> serial_bases = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
struct SerialRegisters {
    uint16_t data = 0, interrupt_enable = 0, line_control = 0, modem_control = 0, line_status = 0;
};

class Printer {
public:
    // The screen for the driver's questions and messages (and through it the host's printers);
    // the settings it reads at every call.
    Printer(screen::Screen& s, const PrinterSettings& settings);
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Prepares the printer and remembers the choice for the following lines. False after the
    // message box when it can't be prepared. Ends a printout still open.
    bool print_begin(PrinterChoice choice);
    // Sends apply_line_end of the text with the settings' line end. False when the user gave
    // up after an error or the write failed; the caller then stops its printout.
    bool print_line(std::string_view text);
    // The end of a printout: what was printed reaches the printer (a print queue receives its
    // job). Callers call it after their last line, also after a failed one. False when the
    // host could not pass the printout on.
    bool print_end();

    // The serial path.
    void serial_open(int port, uint8_t line_control, uint16_t baud_rate);
    void serial_set_line(uint8_t line_control);
    void serial_set_baud(uint16_t baud_rate);
    void serial_send_byte(uint8_t byte);
    void serial_send_text(std::string_view text);
    // The parallel path: the BIOS-like status of the initialisation, and whether every
    // character was printed.
    uint8_t parallel_open(int printer);
    bool parallel_send_text(std::string_view text, int printer);

    PrinterChoice choice() const { return choice_; }
    SerialStatus serial_status() const { return serial_status_; }
    bool serial_opened() const { return serial_opened_; }
    const SerialRegisters& serial_registers() const { return registers_; }
    uint16_t serial_divisor() const { return divisor_; }

private:
    host::PrinterPort* port_of(std::string_view name);
    host::PrinterPort* serial_port();
    void problem_show(std::string_view name);

    screen::Screen& s_;
    const PrinterSettings& settings_;
    PrinterChoice choice_ = printer_lpt1;
    std::string_view open_name_;  // the host printer of the printout in progress

    // Serial state.
    bool serial_opened_ = false;
    SerialStatus serial_status_ = serial_ok;
    SerialRegisters registers_;
    int serial_number_ = 0;
    host::SerialLine line_;
    uint16_t divisor_ = 0;
};

}  // namespace print
