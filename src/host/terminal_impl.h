// The terminal host's working parts, shared by its files: terminal_input.cpp (the input pump,
// key timing, breaks and tones), terminal_view.cpp (rendering, blink, the terminal's size and
// restore sequences), terminal.cpp (the Host methods). Used by the terminal host only.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "host/key_parser.h"
#include "host/term_info.h"
#include "host/term_modes.h"
#include "host/term_render.h"
#include "host/terminal.h"

namespace host {

long long monotonic_ms();

struct TerminalHost::Impl {
    explicit Impl(TerminalHost& o) : owner(o) {}

    TerminalHost& owner;

    // --- input (terminal_input.cpp) ---
    KeyParser parser;
    MetaKey meta_key = MetaKey::escape;
    std::deque<uint8_t> bytes;  // the PC key stream
    bool break_pending = false;
    bool input_eof = false;
    bool terminating = false;
    long long last_input_ms = 0;
    long long last_bell_ms = -1000000;
    bool mouse_wanted = true;                          // the host settings' mouse (on until set)
    bool mouse_on = false;                             // the terminal reports the mouse now
    bool wheel_doubled = false;                        // the terminal sends two wheel reports a notch
    int wheel_pending = 0;                             // of those, the first of a notch came (+1 up, -1 down)
    long long wheel_ms = 0;                            // when it came
    int esc_wait_ms = KeyParser::default_esc_wait_ms;  // the host settings' esc_wait
    ClickCounter clicks;
    // The owner's on_idle is to run (the wait began, or the player reported a change).
    bool idle_due = false;

    // The two reports of one notch come together; a report further apart is a notch of its own.
    static constexpr int notch_pair_ms = 30;
    bool one_notch(const MouseEvent& e);
    void push_key(int k);
    void take_keys();
    // The bell (at most once in bell_gap_ms), without the tone's wait.
    void ring_bell();
    void pump();
    void handle_events();
    [[noreturn]] void terminate(int sig);
    void check_break();
    bool wait_input(int timeout_ms);
    int wait_limit(int limit) const;
    int read_byte();
    // The program is about to wait for a key: its on_key_wait runs.
    void key_wait_begins();
    // Calls the host's on_wait_due: when it is to be called again (monotonic ms), or -1.
    long long wait_due_call();
    void sleep_ms(int ms);
    // Waits up to ms, less when a key comes in (or is already waiting).
    void sleep_unless_key(int ms);
    int console_read();
    // Chooses how bytes of 80h and above are read, from the meta key setting and the locale.
    void choose_decoding();

    // --- pictures (terminal_pictures.cpp) ---
    PictureMode picture_mode = PictureMode::off;
    bool pictures_wanted = false;
    PictureKind picture_kind = PictureKind::off;
    bool pictures_probed = false;
    bool pictures_resized = false;  // the size changed: the pictures were taken away
    int cell_w = 10, cell_h = 20;
    // Asks the terminal what it draws (once), keeping the keys typed meanwhile.
    void pictures_probe();
    // Whether on_picture is due: an answer waits or the size changed.
    bool picture_due();

    // --- the view (terminal_view.cpp) ---
    TermRenderer renderer;
    ColourChoice colours = ColourChoice::pc;
    bool up = false;
    bool xterm = false;
    ModePlan modes;  // the modes changed while the screen is up, and how they are put back
    // How long the terminal's answers to the questions at the start are waited for.
    static constexpr int answer_wait_ms = 100;
    std::optional<term::Probe> probe;
    std::string unusable_reason;
    bool reason_told = false;
    uint64_t shown_generation = 0;
    bool shown_phase = true;
    bool force_flush = true;
    long long last_flush_ms = 0;

    static bool blink_phase();
    void flush();
    void update_sequences();
    void query_size();
    // Why the screen can not be used, or empty when it can (looked up once).
    const std::string& check_usable();
    // Says once on standard error why the screen can not be used.
    void tell_unusable(const std::string& reason);
    void ask_terminal();
    bool begin();
    void end();
};

}  // namespace host
