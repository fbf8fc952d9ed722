// The host layer: everything the programs need from the machine (the text screen, the keyboard,
// the speaker, the clock, drives and directories, standard output). The rest of the system reaches
// the machine only through a Host. Two hosts exist: the terminal host of the real programs and the
// headless host of the tests (tests/support).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dosfs/dos_fs.h"
#include "host/media_memory.h"
#include "host/mouse.h"
#include "host/picture_link.h"
#include "player/player_link.h"
#include "printer/printer.h"

namespace host {

constexpr int screen_cols = 80;
constexpr int screen_rows = 25;
constexpr int screen_cells = screen_cols * screen_rows;

// Ends a program run from anywhere below the program's own entry: the real main returns the code
// after the terminal is restored, a test reads it.
struct ProgramExit {
    int code;
};

// A rectangle moved up (lines > 0) or down (lines < 0) by the video service, kept so that the
// terminal can send it as a scroll. 0-based, inclusive.
struct ScrollHint {
    int left, top, right, bottom, lines;
};

// The text screen memory: 2,000 cells of 16 bits (character low byte in code page 437, attribute
// high byte) and the video services that act on it. Writes outside the screen are dropped.
class Display {
public:
    Display();

    uint16_t cell(int index) const { return (index >= 0 && index < screen_cells) ? cells_[index] : 0; }
    // A write of the value a cell already holds changes nothing.
    void put(int index, uint16_t value) {
        if (index >= 0 && index < screen_cells && cells_[index] != value) {
            cells_[index] = value;
            dirty_rows_ |= 1u << (index / screen_cols);
            ++generation_;
        }
    }
    const std::array<uint16_t, screen_cells>& cells() const { return cells_; }

    // Cursor, 0-based like the video service. Row 25 and beyond is below the screen: invisible.
    void set_cursor(int col, int row) {
        if (col == cursor_col_ && row == cursor_row_) return;
        cursor_col_ = col;
        cursor_row_ = row;
        ++generation_;
    }
    int cursor_col() const { return cursor_col_; }
    int cursor_row() const { return cursor_row_; }
    bool cursor_visible() const {
        return cursor_row_ >= 0 && cursor_row_ < screen_rows && cursor_col_ >= 0 && cursor_col_ < screen_cols;
    }

    // Video services 06h / 07h: scroll the rectangle (0-based, inclusive) up (lines > 0) or down
    // (lines < 0); lines 0 blanks it. Opened lines are blanks in attr. Coordinates are clipped.
    void scroll(int left, int top, int right, int bottom, int lines, uint8_t attr);

    // Scrolls done since the terminal last took them.
    std::vector<ScrollHint> take_scroll_hints();

    // Changes with every change, so a view can tell whether it is up to date.
    uint64_t generation() const { return generation_; }
    // The rows (bit y for row y, 0-based) changed since the view last took them; all at first.
    uint32_t take_dirty_rows() {
        const uint32_t r = dirty_rows_;
        dirty_rows_ = 0;
        return r;
    }

private:
    std::array<uint16_t, screen_cells> cells_{};
    int cursor_col_ = 0;
    int cursor_row_ = 0;
    uint64_t generation_ = 0;
    uint32_t dirty_rows_ = (1u << screen_rows) - 1;
    std::vector<ScrollHint> hints_;
};

struct DateTime {
    int year, month, day, hour, minute, second;
};

// What the program does on Ctrl-C / Ctrl-Break.
enum class BreakAction {
    Continue,  // goes on as if nothing was pressed
    Abort,     // the program's abort routine runs and the program ends
};

class Host {
public:
    virtual ~Host() = default;

    Display display;
    // The DOS drives, directories and files. The program's start configures it (drives from
    // the host settings, then start() with the start-up directory).
    DosFs dos;

    // The printers by name, at their defaults until the host settings configure them.
    Printers printers;

    // The video player the log is taken from; none until the program sets one.
    PlayerLink player;
    // Which media belongs to which log (no file until the program sets its path).
    MediaMemory media_memory;
    // Called now and then while key_read waits for a key, when set (a live display of the
    // player's position); it may draw but reads no keys.
    std::function<void()> on_idle;
    // Called when key_read is about to wait for a key, and again whenever the delay it gave last
    // has passed with no key come: the milliseconds until it is to be called again, or -1 for
    // not before the next wait (so a program with nothing pending is never woken). For keeping
    // the list's journal: it may write files but draws nothing and reads no keys.
    std::function<int()> on_wait_due;

    // --- pictures ----------------------------------------------------------------------------
    // The frame helper's link: where the pictures shown come from.
    PictureLink frames;
    // Called while a key is awaited whenever an answer of `frames` waits to be taken, or the
    // terminal's size changed (the pictures were then taken away); it may draw but reads no keys.
    std::function<void()> on_picture;
    // How pictures are drawn on this terminal (off: not at all).
    virtual PictureKind picture_kind() { return PictureKind::off; }
    // The terminal's size in cells (the 80x25 screen stands in its top left corner).
    virtual int terminal_cols() { return screen_cols; }
    virtual int terminal_rows() { return screen_rows; }
    // The pixels of a cell (for kitty and sixel pictures); 10 x 20 where the terminal says none.
    virtual int cell_width() { return 10; }
    virtual int cell_height() { return 20; }
    // The pictures on the terminal from now on, in place of those before (none: the screen's
    // cells alone, as the display holds them). Where a picture lies over the 80x25 screen, the
    // display's cells come back once it is gone.
    virtual void pictures_show(const std::vector<Picture>& pictures) { (void)pictures; }

    // --- keyboard: the PC key stream -------------------------------------------------------
    // Next byte of the key stream: an ordinary character, or 0 followed (on the next call) by
    // the PC scan code of an extended key. Blocks; the screen is shown before waiting.
    virtual int key_read() = 0;
    // True when a key byte is waiting.
    virtual bool key_waiting() = 0;

    // --- mouse -------------------------------------------------------------------------------
    // A mouse report comes in the key stream as the extended key key::mouse (0, then FFh); its
    // event waits here, one for each such key, in the stream's order. mouse_take gives the event
    // of the key::mouse just read (nothing when none is queued). A host queues at most
    // max_mouse_queued events: false when the event is dropped (then no key::mouse goes into
    // the stream for it).
    bool mouse_queue(const MouseEvent& e) {
        if (mouse_.size() >= max_mouse_queued) return false;
        mouse_.push_back(e);
        return true;
    }
    std::optional<MouseEvent> mouse_take() {
        if (mouse_.empty()) return std::nullopt;
        const MouseEvent e = mouse_.front();
        mouse_.pop_front();
        return e;
    }
    // Drops the mouse reports that stand first in the key stream, with their events, for a look
    // at the stream by a place that does not read the mouse; true when it dropped any.
    virtual bool mouse_skip() { return false; }

    // --- speaker, time -----------------------------------------------------------------------
    virtual void tone(int hz, int ms) = 0;
    virtual void delay_ms(int ms) = 0;
    // Called during long work so the screen still reaches the terminal now and then.
    virtual void work_tick() {}
    // True when work_tick() would send the screen to the terminal now (what changes often during
    // work, such as the name of the file being read, need be drawn only then).
    virtual bool work_due() { return false; }
    virtual DateTime now() = 0;
    // A clock in milliseconds that only goes forward (for delays between calls, not the time of
    // day).
    virtual long long steady_ms() { return 0; }

    // --- video -------------------------------------------------------------------------------
    // The current video mode: 3 (80x25 colour) or 7 (monochrome); 0 when the screen can not be
    // used at all (standard input or output is not a terminal).
    virtual int video_mode() = 0;
    // True when the adapter answers the EGA information call (an EGA or VGA).
    virtual bool video_is_ega() = 0;

    // --- DOS basics --------------------------------------------------------------------------
    virtual int dos_version_major() { return 5; }
    // Current drive, 1 = A:.
    virtual int current_drive() { return dos.current_drive(); }
    // The current directory of a drive (0 = current) as a DOS path with its drive, for example
    // "C:\" or "C:\LOGS"; nothing when the drive is not there or DOS can't give it.
    virtual std::optional<std::string> current_directory(int drive) { return dos.current_directory(drive); }
    // Free bytes of a drive (0 = current), unclamped; 0 for a drive that is not mapped.
    virtual std::optional<uint64_t> disk_free(int drive) { return dos.disk_free(drive); }
    // The host directory a drive maps to (0 = current); empty when none.
    virtual std::string drive_host_path(int drive) { return dos.drive_host_path(drive); }

    // --- break and stdout --------------------------------------------------------------------
    void set_break_action(BreakAction a) { break_action_ = a; }
    BreakAction break_action() const { return break_action_; }
    // Standard output for messages written before (or after) the screen is up.
    virtual void stdout_write(const std::string& text) = 0;
    // Standard error, for a start that can not go on (a log named on the command line that lies
    // on no drive).
    virtual void stderr_write(const std::string& text) { std::fputs(text.c_str(), stderr); }
    // Wait for one key on the plain console (before the screen is set up).
    virtual int console_key_read() { return key_read(); }

    // Takes over the terminal (the screen becomes visible). Called by the video set-up. False
    // when the terminal can not hold the screen (the host has said why on standard error).
    virtual bool screen_begin() { return true; }
    // Gives the terminal back in its normal mode.
    virtual void screen_end() {}

    static constexpr std::size_t max_mouse_queued = 256;

protected:
    BreakAction break_action_ = BreakAction::Continue;
    std::deque<MouseEvent> mouse_;
};

}  // namespace host
