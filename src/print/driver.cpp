/*
 * Sends lines of text to the standard printer stream, a serial port or a parallel port, as the
 * bits of the printer choice say. print_begin ends any printout still open, prepares the port and
 * keeps the choice, print_line sends each line by that choice, and print_end closes the port named
 * in open_name_. The serial functions report through serial_status_, which print_begin and
 * print_line read after the call, while the parallel ones return their result. When a port stops
 * taking bytes, both of these paths ask the user and go on from the byte that failed.
 */
#include "print/driver.h"

#include "screen/dialogs.h"

namespace print {

namespace {

constexpr uint8_t cr = 13, lf = 10, eof_char = 26;

// The order matters here and in serial_names: the port number is the index, so 0 is lpt1 or com1.
constexpr std::array<std::string_view, 3> parallel_names = {"lpt1", "lpt2", "lpt3"};
constexpr std::array<std::string_view, 4> serial_names = {"com1", "com2", "com3", "com4"};
constexpr std::string_view dos_printer_name = "prn";

// The controller's divisor for a speed; speeds below 2 are taken as 2.
uint16_t divisor_for(uint16_t baud_rate) { return static_cast<uint16_t>(115200u / (baud_rate < 2 ? 2u : baud_rate)); }

}  // namespace

// Cuts the text at its first zero, strips the line ends it came with and adds those the set asks
// for, in the order CR, LF, end-of-file. A text ending in CR LF with only CR set thus ends in a
// single CR. Line ends in the middle stay, and a set above line_end_max leaves the text as it is
// after the cut.
std::string apply_line_end(std::string_view text, LineEndSet set) {
    text = text.substr(0, text.find('\0'));
    if (set > line_end_max) return std::string(text);
    size_t end = text.size();
    while (end > 0) {
        const auto c = static_cast<uint8_t>(text[end - 1]);
        if (c == cr || c == lf) {
            --end;
            continue;
        }
        // Line ends standing before the end-of-file character are therefore kept, and the new ones
        // follow them.
        if (c == eof_char) --end;  // removed too; the scan stops there
        break;
    }
    std::string out(text.substr(0, end));
    if (set & line_end_cr) out.push_back(static_cast<char>(cr));
    if (set & line_end_lf) out.push_back(static_cast<char>(lf));
    if (set & line_end_eof) out.push_back(static_cast<char>(eof_char));
    return out;
}

Printer::Printer(screen::Screen& s, const PrinterSettings& settings) : s_(s), settings_(settings) {}

// Ends a printout left open; the result of print_end is lost here, so a caller that needs it calls
// print_end itself.
Printer::~Printer() { print_end(); }

host::PrinterPort* Printer::port_of(std::string_view name) { return s_.host.printers.port(name); }

// A port that can not work at all says why on the prompt row, under the message that follows.
void Printer::problem_show(std::string_view name) {
    // Nothing is shown for an empty name, a name without a port, or a port that reports no
    // problem.
    host::PrinterPort* p = name.empty() ? nullptr : port_of(name);
    const std::string why = p ? p->problem() : std::string();
    if (!why.empty()) screen::prompt_text(s_, ("Printer " + std::string(name) + ": " + why).c_str(), s_.colours.prompt);
}

// serial_open stores the port number only after checking that it is 0 to 3, which keeps this index
// inside the table.
host::PrinterPort* Printer::serial_port() { return port_of(serial_names[static_cast<size_t>(serial_number_)]); }

bool Printer::print_begin(PrinterChoice choice) {
    // Must come before open_name_ is set anew, or the earlier printout would never be ended. On
    // the serial and parallel paths the name is set only after success, so a failed start leaves
    // print_end nothing to close.
    print_end();
    choice_ = choice;
    // Tested first here and in print_line, so this bit wins when the serial bit is set as well.
    if (choice & printer_dos_bit) {
        // The standard printer stream is always there; a printer that can't be reached shows
        // when its lines are written.
        open_name_ = dos_printer_name;
        if (host::PrinterPort* p = port_of(open_name_)) p->initialise();
        return true;
    }
    if (choice & printer_serial_bit) {
        serial_open(choice & ~printer_serial_bit, settings_.line_control(), settings_.baud_rate);
        if (serial_status_ != serial_ok) {
            // With a bad port number serial_number_ was not changed, so its name would be that of
            // another port.
            if (serial_status_ != serial_bad_port) problem_show(serial_names[static_cast<size_t>(serial_number_)]);
            screen::message_box(s_, "Can't initialize serial printer.");
            return false;
        }
        open_name_ = serial_names[static_cast<size_t>(serial_number_)];
        return true;
    }
    if (host::printer_failed(parallel_open(choice))) {
        // A choice without a parallel name also fails in parallel_open, and the empty name keeps
        // the table from being read past its end.
        problem_show(static_cast<size_t>(choice) < parallel_names.size() ? parallel_names[static_cast<size_t>(choice)]
                                                                         : "");
        screen::message_box(s_, "Can't initialize parallel printer.");
        return false;
    }
    open_name_ = parallel_names[choice];
    return true;
}

bool Printer::print_line(std::string_view text) {
    const std::string line = apply_line_end(text, settings_.line_end);
    if (choice_ & printer_dos_bit) {
        host::PrinterPort* p = port_of(dos_printer_name);
        size_t sent = 0;
        // A single attempt: unlike the other two paths, a failure here is shown but not asked
        // about, and the line counts as not printed.
        if (p && !host::printer_failed(p->write(line, sent))) return true;
        // What the critical-error handler leaves for a character device.
        screen::question_set(s_, "Printer not ready...");
        return false;
    }
    if (choice_ & printer_serial_bit) {
        serial_send_text(line);
        return serial_status_ == serial_ok;
    }
    return parallel_send_text(line, choice_);
}

bool Printer::print_end() {
    if (open_name_.empty()) return true;
    host::PrinterPort* p = port_of(open_name_);
    // Cleared before the printout is ended, so a second call, such as the destructor's, does
    // nothing and gives true.
    open_name_ = {};
    return !p || p->end_printout();
}

// --- serial path -----------------------------------------------------------------------------

void Printer::serial_open(int port, uint8_t line_control, uint16_t baud_rate) {
    // Leaves before anything but the status is changed, so the port number and line settings of an
    // earlier opening stay.
    if (port < 0 || port > 3) {
        serial_status_ = serial_bad_port;
        return;
    }
    const uint16_t base = serial_bases[static_cast<size_t>(port)];
    registers_ = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 3),
                  static_cast<uint16_t>(base + 4), static_cast<uint16_t>(base + 5)};
    serial_number_ = port;
    serial_status_ = serial_ok;
    // Set before the device has answered, because serial_set_line and serial_set_baud below act on
    // the port only when it is set. It stays set when the device fails.
    serial_opened_ = true;
    // The device is opened with the framing it is about to get, so nothing goes out in another.
    line_.line_control = line_control;
    // The speed the divisor really gives, not the one asked for: 7000 gives divisor 16 and so
    // 7200. A speed of 0 or 1 is taken as 2, whose divisor 57600 still fits 16 bits.
    line_.baud = 115200u / divisor_for(baud_rate);
    host::PrinterPort* p = serial_port();
    if (p) p->set_line(line_);
    if (!p || host::printer_failed(p->initialise())) {
        serial_status_ = serial_no_device;
        return;
    }
    serial_set_line(line_control);
    // Checked before the speed is set, since serial_set_baud starts by putting the status back to
    // serial_ok and would hide the failure.
    if (serial_status_ != serial_ok) return;
    serial_set_baud(baud_rate);
}

// Before a port is opened this only keeps the value. It never sets the status to serial_ok, so an
// earlier failure remains.
void Printer::serial_set_line(uint8_t line_control) {
    line_.line_control = line_control;
    host::PrinterPort* p = serial_opened_ ? serial_port() : nullptr;
    if (p && !p->set_line(line_)) serial_status_ = serial_no_device;
}

void Printer::serial_set_baud(uint16_t baud_rate) {
    if (!serial_opened_) {
        serial_status_ = serial_baud_not_opened;
        return;
    }
    serial_status_ = serial_ok;
    divisor_ = divisor_for(baud_rate);
    line_.baud = 115200u / divisor_;
    host::PrinterPort* p = serial_port();
    if (p && !p->set_line(line_)) serial_status_ = serial_no_device;
}

// Records failure only; the caller sets serial_ok beforehand if it wants to read the result of
// this byte.
void Printer::serial_send_byte(uint8_t byte) {
    host::PrinterPort* p = serial_port();
    if (!p || host::printer_failed(p->write_byte(byte))) serial_status_ = serial_not_ready;
}

void Printer::serial_send_text(std::string_view text) {
    if (!serial_opened_) {
        serial_status_ = serial_not_opened;
        return;
    }
    serial_status_ = serial_ok;
    size_t at = 0;
    while (at < text.size() && serial_status_ == serial_ok) {
        // Sends the rest in one go; the first byte the line did not take is the one that failed.
        host::PrinterPort* p = serial_port();
        // Stays 0 when there is no port, so the question is then asked about the same byte.
        size_t sent = 0;
        if (p && !host::printer_failed(p->write(text.substr(at), sent))) break;
        at += sent;
        if (at >= text.size()) break;  // every byte went, only the status came late
        serial_status_ = serial_not_ready;
        screen::question_set(s_, "Can't print to serial. Try again?");
        // Any other answer leaves the status at serial_not_ready, which print_line turns into
        // false.
        if (screen::ask_yes_no(s_, 0) != screen::Answer::yes) return;
        serial_status_ = serial_ok;
        // The failed byte goes alone, then the loop sends the rest: if 4 of 10 bytes went, this
        // sends the one at index 4 and the next pass starts at 5. If it fails again, the status
        // ends the loop without a second question.
        serial_send_byte(static_cast<uint8_t>(text[at]));
        ++at;
    }
}

// --- parallel path ---------------------------------------------------------------------------

uint8_t Printer::parallel_open(int printer) {
    // A number out of range gives the same two error bits as a missing port, so print_begin has
    // one failure to test.
    if (printer < 0 || printer >= static_cast<int>(parallel_names.size()))
        return host::printer_timeout | host::printer_io_error;
    host::PrinterPort* p = port_of(parallel_names[static_cast<size_t>(printer)]);
    return p ? p->initialise() : host::printer_timeout | host::printer_io_error;
}

// The same resuming as serial_send_text, but the result is returned instead of kept in a status. A
// missing port gives false without a question, and an empty text gives true with nothing written.
bool Printer::parallel_send_text(std::string_view text, int printer) {
    if (printer < 0 || printer >= static_cast<int>(parallel_names.size())) return false;
    host::PrinterPort* p = port_of(parallel_names[static_cast<size_t>(printer)]);
    if (!p) return false;
    size_t at = 0;
    while (at < text.size()) {
        size_t sent = 0;
        if (!host::printer_failed(p->write(text.substr(at), sent))) return true;
        at += sent;
        // Every byte was taken although the write reported failure; the line counts as printed, as
        // sending again would print it twice.
        if (at >= text.size()) return true;
        screen::question_set(s_, "Print error. Try again?");
        if (screen::ask_yes_no(s_, 0) != screen::Answer::yes) return false;
        // A second failure on the same byte gives up at once, without asking again.
        if (host::printer_failed(p->write_byte(static_cast<uint8_t>(text[at])))) return false;
        ++at;
    }
    return true;
}

}  // namespace print
