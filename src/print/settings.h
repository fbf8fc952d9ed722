// The printer settings both programs keep: which printer, the serial line, the line ends (the
// main program's state and the configuration program's record each own one; the printer driver
// only reads it), and the page header flags of the printed listings.
#pragma once

#include <cstdint>

namespace print {

// Which printer: 0-2 the parallel printers LPT1-LPT3 (the BIOS printer number), 0x20-0x23 the
// serial ports COM1-COM4 (the port number with bit 0x20), 0x40 the DOS standard printer.
using PrinterChoice = uint16_t;
constexpr PrinterChoice printer_lpt1 = 0;
constexpr PrinterChoice printer_lpt2 = 1;
constexpr PrinterChoice printer_lpt3 = 2;
constexpr PrinterChoice printer_serial_bit = 0x20;
constexpr PrinterChoice printer_com1 = 0x20;
constexpr PrinterChoice printer_com2 = 0x21;
constexpr PrinterChoice printer_com3 = 0x22;
constexpr PrinterChoice printer_com4 = 0x23;
constexpr PrinterChoice printer_dos_bit = 0x40;
constexpr PrinterChoice printer_dos = 0x40;

// The characters that end every printed line: a set of weights 1 carriage return, 2 line feed,
// 4 end-of-file character (26). Above 7: lines are sent as they are.
using LineEndSet = uint16_t;
constexpr LineEndSet line_end_cr = 1;
constexpr LineEndSet line_end_lf = 2;
constexpr LineEndSet line_end_cr_lf = line_end_cr | line_end_lf;
constexpr LineEndSet line_end_eof = 4;
constexpr LineEndSet line_end_max = 7;

// Serial line control bits (the PC serial controller's line control register), ORed together.
constexpr uint8_t parity_none = 0;
constexpr uint8_t parity_odd = 8;
constexpr uint8_t parity_even = 24;
constexpr uint8_t parity_stick = 40;
constexpr uint8_t parity_zero = 56;
constexpr uint8_t stop_bits_one = 0;
constexpr uint8_t stop_bits_two = 4;
constexpr uint8_t data_bits_7 = 2;
constexpr uint8_t data_bits_8 = 3;

// The page header of the printed listings (PageFormat), a set of: 1 the date, 2 the time, 4 the
// file name, 8 the page number; 16 single-page mode ("Print next page?" before each further page).
using PageFormat = uint16_t;
constexpr PageFormat page_date = 1;
constexpr PageFormat page_time = 2;
constexpr PageFormat page_file_name = 4;
constexpr PageFormat page_number = 8;
constexpr PageFormat page_single = 16;
constexpr PageFormat page_format_at_start = page_date | page_time | page_file_name;

struct PrinterSettings {
    PrinterChoice printer_choice = printer_lpt1;
    uint16_t baud_rate = 9600;
    uint8_t parity = parity_none;
    uint8_t stop_bits = stop_bits_one;
    uint8_t data_bits = data_bits_8;
    LineEndSet line_end = line_end_cr | line_end_lf;

    uint8_t line_control() const { return static_cast<uint8_t>(parity | stop_bits | data_bits); }
};

// The "LFOFF" option: the line feed leaves the line-end set.
inline void line_feed_off(PrinterSettings& p) { p.line_end = static_cast<LineEndSet>(p.line_end & ~line_end_lf); }

}  // namespace print
