// Terminal safety: what the signal handlers know of the terminal, the handlers themselves, and
// standard error held back while the screen is up. Used by the terminal host only.
//
// Every signal whose default action ends the process gives the terminal back first: SIGTERM and
// SIGHUP through the program's own flow (a last save, then a normal end), the others at once in
// the handler, which then lets the signal take its course. SIGPIPE and SIGXFSZ are ignored, so
// the write that met them fails with an error the program reports. The handlers run on a stack
// of their own, so a stack overflow still gives the terminal back.
//
// The end of terminal input counts as a hang-up. Only the first SIGTERM or SIGHUP counts: any
// later one changes nothing, so a last save under way is never cut short. From the first on,
// the program's flow has the grace period to begin its last save (it does so the next time it
// looks for input); once it has begun, no timer ends it. When the grace period runs out first
// (the program is busy in a long step), the timer's handler writes the armed last-resort file
// (emergency_file.h) with every signal held off, gives the terminal back, says on standard
// error what became of the file, and ends the process with 128 + the signal number.
//
// A stop (SIGTSTP) gives the terminal back before the process stops; after the resume the
// handler sets the terminal's modes again, and the sequences that take the screen back go out
// with the next frame, in its one write.
#pragma once

#include <termios.h>

#include <csignal>
#include <cstddef>
#include <cstdio>

namespace host::tty {

enum Mode : int { normal = 0, console_raw = 1, screen = 2 };

// Plain data, read and written only with async-signal-safe calls. There is one terminal, so
// there is one of these.
struct State {
    volatile sig_atomic_t mode = normal;
    volatile sig_atomic_t winch = 0, cont = 0, term_sig = 0, intr = 0;
    bool have_orig = false;
    termios orig{};           // the terminal's settings before the program changed them
    termios prog{};           // the program's settings (raw)
    char restore[1024] = {};  // back to the terminal's normal state (see update in the view)
    std::size_t restore_len = 0;
    char enter_screen[64] = {};  // back to the program's screen (alternate screen)
    std::size_t enter_screen_len = 0;
    char enter[256] = {};  // the terminal modes the program sets (term_modes.h)
    std::size_t enter_len = 0;
    volatile sig_atomic_t released = 0;     // the restore sequence was sent by a handler
    volatile sig_atomic_t flow_ending = 0;  // the program's flow has begun its last save
    unsigned grace_seconds = 3;             // how long the flow has to begin it
    int wake[2] = {-1, -1};                 // written by handlers to end a wait
    int saved_err = -1;                     // the real standard error while it is collected in err_file
    int err_file = -1;
};

extern State g;

void write_all(int fd, const char* p, std::size_t n);
// Sets dst to s, cut to cap bytes.
void copy_into(char* dst, std::size_t cap, std::size_t& len, const char* s, std::size_t n);

// The program is to end as on a hang-up or terminate signal sig, found by the flow itself (the
// end of terminal input): counts as that signal would.
void end_requested(int sig);
// The flow begins its last save: the grace timer is stopped and never ends the process after.
void flow_ending_begin();

// Installs every handler (and the handlers' own stack); uninstall puts the old ones back.
void install();
void uninstall();

// Standard error into a temporary file while the screen is up; back, with what was collected
// shown, afterwards.
void stderr_collect();
void stderr_release();

// Signals that change the terminal state, held off while that state is being changed.
class SignalBlock {
public:
    SignalBlock();
    ~SignalBlock();
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t old_;
};

// The terminal raw for a while, as it was before the program changed it but for the local flags
// lflag_off and the input flags iflag_off: a byte at a time, with no wait. Back as it was at the
// end. The signal handlers know of it (the console_raw mode).
class ConsoleRaw {
public:
    ConsoleRaw(tcflag_t lflag_off, tcflag_t iflag_off);
    ~ConsoleRaw();
    ConsoleRaw(const ConsoleRaw&) = delete;
    ConsoleRaw& operator=(const ConsoleRaw&) = delete;
};

}  // namespace host::tty
