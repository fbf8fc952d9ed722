// The terminal host: the real programs' host, on a Linux terminal (its capabilities from terminfo).
//
// The display cells reach the terminal whenever the program waits for a key or sleeps, and at
// most every 100 ms during long work. Terminal input is read in raw mode, with the keypad in
// application mode where the terminal description says how, and becomes the PC key stream
// (the key strings of the description, read when the screen is taken, come first); where the
// terminal reports the mouse (term_mouse.h) its clicks and wheel come as key::mouse with the
// event in the mouse queue, and the reports are on only while the screen is up. Drive C: is
// the directory the program was started in. The terminal is given back in its normal mode (the
// keypad's and the mouse's included) on every way out (normal end, ProgramExit, SIGTERM / SIGHUP, crashes and
// every other signal that ends the process), and around a stop (Ctrl Z, SIGTSTP); a terminal
// without an alternate screen is cleared, with the cursor at the start of its bottom row.
// When the terminal can not be used, one line on standard error says why.
#pragma once

#include <functional>
#include <memory>

#include "host/colour_choice.h"
#include "host/host.h"
#include "host/key_parser.h"

namespace host {

class TerminalHost : public Host {
public:
    TerminalHost();
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    int key_read() override;
    bool key_waiting() override;
    bool mouse_skip() override;
    void tone(int hz, int ms) override;
    void delay_ms(int ms) override;
    void work_tick() override;
    bool work_due() override;
    DateTime now() override;
    long long steady_ms() override;
    int video_mode() override;
    bool video_is_ega() override;
    void stdout_write(const std::string& text) override;
    int console_key_read() override;
    bool screen_begin() override;
    void screen_end() override;

    // What ALT sends (the host settings' meta key); MetaKey::escape until set. Bytes of 80h and
    // above are ALT only with MetaKey::eight_bit, otherwise characters of the locale.
    void set_meta_key(MetaKey m);
    MetaKey meta_key() const;
    // Whether the mouse's clicks and wheel come to the program where the terminal reports them
    // (the host settings' mouse), from the next time the terminal is taken over; on until set.
    // Off, the terminal keeps its clicks for its own selection.
    void set_mouse(bool on);
    // How long a lone ESC waits for the rest of a sequence before it is the ESC key (the host
    // settings' esc_wait), where the terminal does not send the ESC key as a sequence of its own;
    // KeyParser::default_esc_wait_ms until set.
    void set_esc_wait(int ms);
    // Which colours the screen is drawn in (the host settings' colours), from the next time the
    // terminal is taken over; ColourChoice::pc until set.
    void set_colours(ColourChoice c);
    // How pictures are drawn (the host settings' pictures; off until set). `wanted`: whether any
    // picture may be shown at all (a log with media): only then is the terminal asked, at its
    // first taking over, what it can draw (auto), for at most probe_limit_ms.
    void set_pictures(PictureMode mode, bool wanted);
    static constexpr int probe_limit_ms = 150;
    PictureKind picture_kind() override;
    int terminal_cols() override;
    int terminal_rows() override;
    int cell_width() override;
    int cell_height() override;
    void pictures_show(const std::vector<Picture>& pictures) override;

    // Why the terminal can not hold the screen (for example "standard output is not a
    // terminal"); empty when it can.
    const std::string& unusable_reason();

    // Called (inside key_read / key_waiting) on Ctrl C or SIGINT when set; it may throw
    // ProgramExit. Unset: with BreakAction::Continue the break is dropped; with Abort the screen
    // is cleared to light grey on black and the program ends with code 0.
    std::function<void()> on_break;
    // Called once on SIGTERM or SIGHUP (or when the terminal's input ends, as SIGHUP), the next
    // time the program looks for input, before the terminal is given back and the program ends
    // with 128 + the signal number: for a last save, which nothing cuts short. When the program
    // does not look for input within the grace period (it is busy in a long step), the host
    // writes the armed last-resort file itself (emergency_file.h) and ends the program.
    std::function<void(int)> on_terminate;
    // Called whenever the program is about to wait for a key: for keeping the last-resort file
    // current.
    std::function<void()> on_key_wait;
    // The grace period of on_terminate, in seconds (3 until set; at least 1).
    void set_end_grace_seconds(unsigned s);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
