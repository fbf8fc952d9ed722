// Runs a piece of code in a child process whose terminal is a pseudo-terminal of the test's
// own: what the child writes to the terminal and to standard error, how it ended, and the
// terminal's settings afterwards.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pty_test {

// The test's side of the terminal answering questions as a terminal would, and keeping the
// modes the child sets and resets: DEC private modes (CSI ? Pm h / l, the keypad's ESC = and
// ESC > as mode 66) answered to DECRQM (CSI ? Pm $ p -> CSI ? Pm ; Ps $ y) where `decrqm`, the
// keyboard protocol's flags (CSI > flags u pushes, CSI < u pops, CSI ? u asks) where
// `keyboard`, and the device attributes (CSI c) where `attributes`.
struct TerminalModel {
    bool decrqm = true;
    bool keyboard = false;
    bool attributes = true;
    std::map<int, bool> modes;  // the modes it knows and their state; others are answered 0
    std::vector<int> keyboard_stack;
    int questions = 0;  // questions answered
};

struct Options {
    const char* term = "xterm";   // TERM of the child; nullptr: unset
    std::string input;            // typed once the child calls ready()
    bool stdout_to_file = false;  // standard output into a file instead of the terminal
    int timeout_ms = 10000;
    // Called by the test about every 20 ms with the child's process id, from the child's ready()
    // until it ends (to send it signals, say).
    std::function<void(pid_t)> while_running;
    // When set, the test's side answers as this terminal would (otherwise it answers nothing).
    std::optional<TerminalModel> terminal;
};

struct Result {
    bool exited = false;  // ended by exit (code), or else by a signal
    int code = -1;
    int signal = 0;
    bool timed_out = false;
    std::string out;  // the bytes the child sent to the terminal
    std::string err;  // the child's standard error
    termios before{}, after{};
    long long ready_to_end_ms = -1;         // from the child's ready() to its end, as the test saw it
    std::optional<TerminalModel> terminal;  // the terminal's state at the end
};

// Reads `out` as the model's terminal would (without answering): its state after those bytes.
void replay(TerminalModel& t, const std::string& out);

// Called by the child's code: the terminal is set up, the input may now be typed.
void ready();

// The body's return value is the exit code; a host::ProgramExit thrown from it exits with its code.
Result run(const Options& o, const std::function<int()>& body);

// Whether the terminal's settings are those of a shell's normal line mode again.
bool cooked(const termios& t);

}  // namespace pty_test
