// Printer targets from the host settings, and the file, parallel and serial ports on real
// files, pipes and a pseudo-terminal pair.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "printer/printer.h"
#include "printer/printer_serial.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using host::PrinterKind;
using host::PrinterTarget;
using zmtest::file_bytes;
using zmtest::TempDir;

// Holds every byte value once in ascending order, so a NUL that ends a string early, a newline
// that gets expanded or a swallowed control byte changes the length or the content a test
// compares.
std::string all_bytes() {
    std::string b;
    for (int i = 0; i < 256; ++i) b.push_back(static_cast<char>(i));
    return b;
}

// --- targets -----------------------------------------------------------------------------------

TEST(PrinterTarget, ParsesEveryKindAndRejectsTheRest) {
    // An empty want means that the parser must refuse the value.
    struct Case {
        const char* value;
        std::optional<PrinterTarget> want;
    };
    // Blanks around the value are dropped, but after the first colon the rest is taken whole, so
    // "/tmp/a b:c.prn" keeps its space and second colon. Keywords must be lower case. Plain "cups"
    // may stand without a name, while "cups:" with nothing behind the colon is refused.
    const Case cases[] = {
        {"cups", PrinterTarget{PrinterKind::cups, ""}},
        {"  cups\t", PrinterTarget{PrinterKind::cups, ""}},
        {"cups:Office_2", PrinterTarget{PrinterKind::cups, "Office_2"}},
        {"parallel:/dev/usb/lp0", PrinterTarget{PrinterKind::parallel, "/dev/usb/lp0"}},
        {"serial:/dev/ttyUSB0", PrinterTarget{PrinterKind::serial, "/dev/ttyUSB0"}},
        {"file:/tmp/a b:c.prn", PrinterTarget{PrinterKind::file, "/tmp/a b:c.prn"}},
        {"", std::nullopt},
        {"cups:", std::nullopt},
        {"file:", std::nullopt},
        {"lpt:/dev/lp0", std::nullopt},
        {"CUPS", std::nullopt},
        {"/dev/lp0", std::nullopt},
        {"parallel", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host::printer_target_parse(c.value), c.want) << c.value;
        // The written form has to parse back to the same target. Targets are compared and not
        // strings, because a padded value such as "  cups\t" need not come back with its blanks.
        if (c.want) {
            EXPECT_EQ(host::printer_target_parse(host::printer_target_text(*c.want)), c.want) << c.value;
        }
    }
    // The explicit length of 13 carries the text past its NUL. Without it the string would end at
    // "file:/tmp/a", which is a valid target.
    EXPECT_EQ(host::printer_target_parse(std::string("file:/tmp/a\0b", 13)), std::nullopt);
}

TEST(PrinterTarget, DefaultsByName) {
    // Port names count from 1 and the Linux devices from 0, so lpt2 is /dev/lp1 and com4 is
    // /dev/ttyS3.
    const std::pair<const char*, const char*> cases[] = {
        {"lpt1", "cups"},
        {"prn", "cups"},
        {"lpt2", "parallel:/dev/lp1"},
        {"lpt3", "parallel:/dev/lp2"},
        {"com1", "serial:/dev/ttyS0"},
        {"com2", "serial:/dev/ttyS1"},
        {"com3", "serial:/dev/ttyS2"},
        {"com4", "serial:/dev/ttyS3"},
    };
    for (const auto& [name, value] : cases) {
        const auto t = host::printer_target_default(name);
        // Stops the test here on an empty result, since the next line dereferences it.
        ASSERT_TRUE(t) << name;
        EXPECT_EQ(host::printer_target_text(*t), value) << name;
    }
    EXPECT_FALSE(host::printer_target_default("com5"));
    EXPECT_FALSE(host::printer_target_default("lpt4"));
    // Names are matched in lower case only, so a caller has to fold them first.
    EXPECT_FALSE(host::printer_target_default("LPT1"));
}

TEST(Printers, ConfigureTakesValuesKeepsDefaultsAndReportsBadOnes) {
    host::Printers p;
    // Mixes two good values, one bad value and one unknown name. Only the bad value comes back,
    // written as "name=value"; the unknown name is passed over without a report.
    const auto rejected = p.configure(
        {{"lpt1", "file:/tmp/x"}, {"com2", "serial:/dev/ttyUSB0"}, {"lpt3", "printer"}, {"colour", "cups"}});
    EXPECT_EQ(rejected, std::vector<std::string>{"lpt3=printer"});
    EXPECT_EQ(p.target("lpt1"), (PrinterTarget{PrinterKind::file, "/tmp/x"}));
    EXPECT_EQ(p.target("com2"), (PrinterTarget{PrinterKind::serial, "/dev/ttyUSB0"}));
    // A refused value leaves the port on its default and does not remove it.
    EXPECT_EQ(p.target("lpt3"), host::printer_target_default("lpt3"));
    EXPECT_EQ(p.target("prn"), host::printer_target_default("prn"));
    EXPECT_FALSE(p.target("colour"));
    // An unknown name gives a null port, so the result needs a check before use.
    EXPECT_EQ(p.port("colour"), nullptr);
    ASSERT_NE(p.port("lpt1"), nullptr);

    // A second configuration starts again from the defaults.
    p.configure({});
    EXPECT_EQ(p.target("lpt1"), host::printer_target_default("lpt1"));
}

// --- file ports --------------------------------------------------------------------------------

TEST(FilePort, AppendsEveryPrintoutByteForByte) {
    TempDir d;
    const fs::path out = d / "out.prn";
    { std::ofstream(out, std::ios::binary) << "old"; }
    // The file already holds "old", which shows that opening for a printout appends and does not
    // truncate.
    auto port = host::file_port(out.string());
    // Both rounds use one port object: initialise after end_printout has to make it ready again,
    // and the second printout has to land behind the first.
    for (int round = 0; round < 2; ++round) {
        ASSERT_FALSE(host::printer_failed(port->initialise()));
        size_t sent = 0;
        EXPECT_FALSE(host::printer_failed(port->write(all_bytes(), sent)));
        EXPECT_EQ(sent, 256u);
        EXPECT_FALSE(host::printer_failed(port->write_byte('\n')));
        EXPECT_TRUE(port->end_printout());
    }
    // That is 3 bytes of old content and two printouts of 257 bytes, 517 in all.
    EXPECT_EQ(file_bytes(out), "old" + all_bytes() + "\n" + all_bytes() + "\n");
}

TEST(FilePort, FailuresShowAsStatusBits) {
    TempDir d;
    // The directory "no" does not exist, so the file cannot be created and initialise itself has
    // to fail.
    auto missing = host::file_port((d / "no" / "such.prn").string());
    EXPECT_TRUE(host::printer_failed(missing->initialise()));
    // Starts at 1 so that the check for 0 proves the failing write sets the count and does not
    // leave it alone.
    size_t sent = 1;
    EXPECT_TRUE(host::printer_failed(missing->write("x", sent)));
    EXPECT_EQ(sent, 0u);

    // /dev/full opens normally and refuses each write with "no space left", so the failure shows
    // up in write and not in initialise.
    auto full = host::file_port("/dev/full");
    ASSERT_FALSE(host::printer_failed(full->initialise()));
    EXPECT_TRUE(host::printer_failed(full->write("abc", sent)));
    EXPECT_EQ(sent, 0u);
}

// --- parallel ports ----------------------------------------------------------------------------

TEST(ParallelPort, DeviceWithoutStatusIsWrittenDirectly) {
    // A plain file cannot answer a query for printer status, so the port has to report a usable,
    // selected printer without one.
    TempDir d;
    const fs::path dev = d / "lp";
    { std::ofstream(dev, std::ios::binary); }
    auto port = host::parallel_port(dev.string());
    const uint8_t st = port->initialise();
    EXPECT_FALSE(host::printer_failed(st));
    EXPECT_TRUE(st & host::printer_selected);
    size_t sent = 0;
    EXPECT_FALSE(host::printer_failed(port->write(all_bytes(), sent)));
    port->end_printout();
    EXPECT_EQ(file_bytes(dev), all_bytes());

    EXPECT_TRUE(host::printer_failed(host::parallel_port((d / "none").string())->initialise()));
}

TEST(ParallelPort, WriteThatDoesNotCompleteInTimeIsATimeOut) {
    TempDir d;
    const fs::path fifo = d / "lp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened before the port, because a FIFO needs a reader before a writer can open it without
    // waiting or failing. O_NONBLOCK keeps this open from waiting for a writer in turn.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The second argument is the time limit, kept short so the test does not wait long.
    auto port = host::parallel_port(fifo.string(), 100);
    ASSERT_FALSE(host::printer_failed(port->initialise()));
    const std::string big(1 << 20, 'x');  // more than the pipe holds; nobody reads
    size_t sent = 0;
    const uint8_t st = port->write(big, sent);
    EXPECT_TRUE(st & host::printer_timeout);
    // The pipe takes what it can hold before the write stalls, so the count lies strictly between
    // 0 and 1048576 and tells the caller how much went out.
    EXPECT_GT(sent, 0u);
    EXPECT_LT(sent, big.size());
    port->end_printout();
    // Closed only after the port has ended, since writing to a pipe without a reader raises
    // SIGPIPE.
    close(reader);
}

// --- serial ports ------------------------------------------------------------------------------

// A pseudo-terminal pair: the port opens the terminal side, the test reads the other side.
class Pty {
public:
    // Any failure leaves slave at -1, so a test needs to check only that member before it goes on.
    Pty() {
        // O_NOCTTY keeps the pair from becoming the controlling terminal of the test process. The
        // terminal side can be opened only after grantpt and unlockpt.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        terminal = ptsname(master);
        // Keeps the terminal side open, so its settings stay while the port closes and opens.
        slave = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    }
    ~Pty() {
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
    // Settings belong to the terminal and not to a descriptor, so what the port sets through its
    // own descriptor is visible through this one.
    termios settings() const {
        termios t{};
        tcgetattr(slave, &t);
        return t;
    }
    // There is no end of file while the terminal side is held open, so 200 ms without data counts
    // as the end.
    std::string read_all() const {
        std::string got;
        char buf[4096];
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) break;
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    int master = -1;
    int slave = -1;
    std::string terminal;
};

struct LineCase {
    // The low two bits choose the data bits (1 for 6, 2 for 7, 3 for 8), 4 adds a second stop bit
    // and 8 turns parity on. Parity is odd with 8, even with 24, mark with 40 and space with 56.
    // So 24 | 4 | 2 is 7 bits, even parity and two stop bits.
    uint8_t line_control;
    unsigned baud;
    speed_t speed;
    tcflag_t size;
    bool two_stop;
    tcflag_t parity;  // PARENB, PARODD, CMSPAR as set
};
const LineCase line_cases[] = {
    {0 | 0 | 3, 9600, B9600, CS8, false, 0},
    {8 | 0 | 3, 110, B110, CS8, false, PARENB | PARODD},
    {24 | 4 | 2, 2400, B2400, CS7, true, PARENB},
    {40 | 0 | 2, 300, B300, CS7, false, PARENB | CMSPAR | PARODD},  // stick: mark
    {56 | 4 | 3, 1200, B1200, CS8, true, PARENB | CMSPAR},          // zero: space
    {0 | 0 | 1, 600, B600, CS6, false, 0},
    {3, 57600, B57600, CS8, false, 0},  // a divisor of 2
    {3, 2, B50, CS8, false, 0},         // nearest speed there is
};

TEST(SerialLine, LineControlBytesBecomeTermiosFlags) {
    for (const auto& c : line_cases) {
        termios t{};
        // The start values are the opposite of what a raw line needs, so a conversion that only
        // adds flags and never clears any fails the checks.
        t.c_cflag = CRTSCTS | PARENB | CS5;
        t.c_iflag = IXON | ICRNL;
        t.c_oflag = OPOST | ONLCR;
        t.c_lflag = ICANON | ECHO | ISIG;
        host::serial_line_to_termios({c.line_control, c.baud}, t);
        // Widened to int because a uint8_t would be printed as a character.
        const int id = c.line_control;
        EXPECT_EQ(cfgetospeed(&t), c.speed) << id;
        EXPECT_EQ(cfgetispeed(&t), c.speed) << id;
        EXPECT_EQ(t.c_cflag & CSIZE, c.size) << id;
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop) << id;
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parity) << id;
        // CLOCAL makes the terminal ignore the modem lines, so a missing carrier does not block
        // the port; CREAD enables the receiver.
        EXPECT_TRUE((t.c_cflag & (CLOCAL | CREAD)) == (CLOCAL | CREAD)) << id;
        EXPECT_FALSE(t.c_cflag & CRTSCTS) << id;
        // With output processing left on, a newline in printer data could go out as two bytes.
        EXPECT_FALSE(t.c_oflag & OPOST) << id;
        EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG)) << id;
        EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL)) << id;
    }
}

TEST(SerialPort, InitialiseSetsTheTerminalFromTheLine) {
    // A pseudo-terminal forces 8 bits without parity enable; the rest must arrive as set.
    const tcflag_t kept = ~static_cast<tcflag_t>(CSIZE | PARENB);
    for (const auto& c : line_cases) {
        // A new pair for each case keeps one line's settings from hiding a fault in the next.
        Pty pty;
        ASSERT_GE(pty.slave, 0);
        auto port = host::serial_port(pty.terminal);
        // The line is set while the port is still closed, so the port has to remember it and apply
        // it in initialise.
        port->set_line({c.line_control, c.baud});
        ASSERT_FALSE(host::printer_failed(port->initialise())) << int(c.line_control);
        termios want{};
        // Starting from the terminal's present settings makes bits that the conversion does not
        // touch equal on both sides.
        tcgetattr(pty.slave, &want);
        host::serial_line_to_termios({c.line_control, c.baud}, want);
        const termios t = pty.settings();
        const int id = c.line_control;
        EXPECT_EQ(cfgetospeed(&t), c.speed) << id;
        EXPECT_EQ(t.c_cflag & kept, want.c_cflag & kept) << id;
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop) << id;
        // PARENB is left out because the pseudo-terminal clears it. The other two bits still tell
        // mark (both set) from space (CMSPAR alone).
        EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), c.parity & (PARODD | CMSPAR)) << id;
        EXPECT_EQ(t.c_iflag, want.c_iflag) << id;
        EXPECT_EQ(t.c_oflag, want.c_oflag) << id;
        EXPECT_EQ(t.c_lflag, want.c_lflag) << id;
        port->end_printout();
    }
}

TEST(SerialPort, SetLineOnAnOpenPortAppliesAtOnceAndBytesGoOutRaw) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    auto port = host::serial_port(pty.terminal);
    ASSERT_FALSE(host::printer_failed(port->initialise()));
    // 8 bits, mark parity and two stop bits, expected on the terminal without another initialise.
    EXPECT_TRUE(port->set_line({40 | 4 | 3, 4800}));
    const termios t = pty.settings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B4800));
    EXPECT_EQ(t.c_cflag & (CSTOPB | PARODD | CMSPAR), static_cast<tcflag_t>(CSTOPB | PARODD | CMSPAR));

    size_t sent = 0;
    EXPECT_FALSE(host::printer_failed(port->write(all_bytes(), sent)));
    EXPECT_EQ(sent, 256u);
    EXPECT_TRUE(port->end_printout());
    // Newline translation would turn the one '\n' into two bytes and give 257 instead of 256.
    EXPECT_EQ(pty.read_all(), all_bytes());
}

TEST(SerialPort, ByteTheLineDoesNotTakeInTimeIsATimeOut) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    auto port = host::serial_port(pty.terminal, 100);
    ASSERT_FALSE(host::printer_failed(port->initialise()));
    const std::string chunk(64 * 1024, 'x');
    uint8_t st = 0;
    size_t total = 0;
    // How much the pair buffers is up to the kernel, so chunks are sent until one times out. The
    // limit of 64 chunks, 4 MiB in all, ends the loop if that never happens.
    for (int i = 0; i < 64 && !(st & host::printer_timeout); ++i) {  // nobody reads the other side
        size_t sent = 0;
        st = port->write(chunk, sent);
        total += sent;
    }
    EXPECT_TRUE(st & host::printer_timeout) << total;
    close(pty.master);  // lets the closing port give up its unsent bytes
    // Keeps the destructor from closing the same descriptor number again.
    pty.master = -1;
    port->end_printout();
}

TEST(SerialPort, DeviceThatIsNoTerminalCannotBeInitialised) {
    TempDir d;
    const fs::path f = d / "ttyS0";
    { std::ofstream(f, std::ios::binary); }
    // The file opens but has no terminal settings to read or change, so initialise has to fail
    // although the path exists. A parallel port accepts such a file.
    EXPECT_TRUE(host::printer_failed(host::serial_port(f.string())->initialise()));
    EXPECT_TRUE(host::printer_failed(host::serial_port((d / "none").string())->initialise()));
}

}  // namespace

namespace zmtest {
namespace {

TEST(CupsLibrary, LoadedByNameAndCheckedForEveryCallThePortMakes) {
    // An empty text means the library loaded and has the needed calls, so this test needs it
    // installed on the machine.
    EXPECT_EQ(host::cups_library_check(host::cups_library_name), "");
    const std::string missing = host::cups_library_check("libzemra-none.so.0");
    EXPECT_NE(missing.find("libzemra-none.so.0"), std::string::npos) << missing;
    // A library that loads but is not the print scheduler's.
    EXPECT_EQ(host::cups_library_check("libc.so.6"), "the print scheduler's library lacks cupsGetNamedDest");
}

}  // namespace
}  // namespace zmtest
