// The serial line settings as termios flags, apart so that they can be checked without a
// device (a pseudo-terminal keeps neither the character size nor parity enable).
#pragma once

#include <termios.h>

#include "printer/printer.h"

namespace host {

// Raw mode, receiver on, modem lines and flow control off; character size, stop bits and parity
// from the line control byte (stick parity as mark, zero parity as space); the standard speed
// nearest to line.baud for both directions.
void serial_line_to_termios(const SerialLine& line, termios& t);

}  // namespace host
