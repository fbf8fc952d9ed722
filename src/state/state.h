// The main program's state: everything the program keeps for the whole run, in one object made of
// parts (the document, the preferences, the search's state, the screen's), so that a run (or a
// test) starts from the state at start-up by creating a fresh one, and a part alone can be made
// fresh too.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "model/flags.h"
#include "model/reel_info.h"
#include "model/scene.h"
#include "model/search_parameters.h"
#include "print/driver.h"
#include "print/settings.h"
#include "screen/screen.h"
#include "state/history.h"

namespace zemra {

// The list the program works on and what belongs with it: its scenes, its reel information,
// its file, whether it is a log or a pick list, and whether it changed since it was loaded or
// saved.
struct Document {
    model::SceneList list;
    model::ReelInfo reel;
    // The current list's path (at most 80 characters).
    char current_file[81] = {};
    // A file as the program last loaded or saved it: a save onto the list's own file asks first
    // when the file has changed on the disk since (another program saved it, say).
    struct FileSeen {
        std::string path;
        host::DosFileStamp stamp;
    };
    std::optional<FileSeen> file_seen;
    model::ListFlags flags{model::ListFlag::is_log};
    // The frame rate of every time code of the list, kept in the file's header.
    model::FrameRate rate = model::FrameRate::fps30;
    // The host path of the media this log is taken from, open in the player; empty when none.
    // Set by --media (or ZEMRA_MEDIA) and by the media remembered for a log loaded.
    std::string media;
    // The media came from the command line: the first log loaded keeps it over a remembered one.
    bool media_given = false;
    // The player's media loads when the media's frame rate was last told against the list's.
    int media_rate_told = -1;

    // The undo history of the list's scenes, window and reel information.
    History history;

    bool modified() const { return flags.has(model::ListFlag::modified); }
    // The list changed: the unsaved mark, and one more generation.
    void set_modified() {
        flags.set(model::ListFlag::modified);
        changed();
    }
    // One more generation alone (a change that leaves nothing unsaved, as a search that found
    // nothing).
    void changed() { ++generation_; }
    void clear_modified() { flags.clear(model::ListFlag::modified); }
    bool is_log() const { return flags.has(model::ListFlag::is_log); }
    // A count that grows with every change of the list (its scenes, its reel information, its
    // name by a search or an undo): each set_modified, each step the history takes, each undo and
    // redo. A watcher of the list compares it with the count it saw last; a save changes only
    // modified().
    uint64_t generation() const { return generation_; }

    // The history's steps (history.h): a command begins, and ends; a change is about to begin; the
    // change is over; one step back or on (the change undone or done again, nothing when there is none);
    // the list as it stands is its file; a list of its own starts (loaded, new).
    void command_begins() { history.command_begins(*this); }
    void command_ends() { history.command_ends(*this); }
    void checkpoint(Change c) { history.checkpoint(*this, c); }
    void settle() { history.settle(*this); }
    std::optional<Change> undo() { return history.undo(*this); }
    std::optional<Change> redo() { return history.redo(*this); }
    void saved() { history.saved(*this); }
    void history_reset() { history.reset(*this); }

private:
    uint64_t generation_ = 0;
};

// What "ZM.CFG", the start-up words and the switches of the menus and function keys set for the
// run: the preferences, how scenes are typed, the hour of new scenes, the printer and the
// printed listings' pages.
struct Preferences {
    model::Preferences flags{model::Preference::auto_hour};
    model::EntryMode entry_mode = model::entry_mode_at_start;
    int8_t timecode_hour = 0;
    // The frame rate New log gives a list (from "ZM.CFG").
    model::FrameRate new_log_rate = model::FrameRate::fps30;
    // The printer: which one, its serial line and the line ends (from "ZM.CFG" and the LP1-LP3
    // and LFOFF options).
    print::PrinterSettings printer_settings;
    // The printed listings: lines per page (1-99) and the page header's PageFormat.
    int16_t lines_per_page = 60;
    uint16_t page_format = print::page_format_at_start;
};

// The multi-file search's and the report's parameters and switches (held for the run, never
// stored), and Find in the list: its own options (not the search's) and the text last looked for.
struct SearchState {
    model::SearchParameters params;
    model::SearchFlags flags;
    model::MatchOptions find_options;
    char find_text[46] = {};
};

// What the screen holds between keys besides its cells: the scenes shown selected, the scene
// being typed, the reel information window's row and save area, the file picker's mask for
// settings files, and the menu bar with its pop-up menus.
struct View {
    // The scenes the list window shows in the selection colour: the block while it is chosen and
    // worked on, the scene being trimmed; saved in that colour too (the byte of a record that only
    // files keep). Empty otherwise.
    model::SceneRange selected;
    // The scene being typed or edited, before it goes into the list.
    model::SceneRecord entry_record;

    // The reel information window: the row selected last (1 ID # to 7 Date, kept between
    // openings in both modes) and the cells under the window while it is open.
    int reel_info_row = 1;
    screen::SaveBuffer reel_info_save;

    // The file picker's mask while Load CFG chooses a settings file (kept between its calls; the
    // other commands keep the screen's own mask).
    std::string cfg_picker_mask = "*.CFG";

    // The menu bar loop.
    int menu_index = 1;
    screen::PopupMenu file_menu{}, editor_menu{}, search_menu{}, utilities_menu{}, parameters_menu{}, set_menu{};
    screen::PopupMenu* open_menu = nullptr;
    screen::SaveBuffer pulldown_save;  // the pull-down menus' save area
};

// A host directory held open (-1: none); closed with its holder.
class HeldDir {
public:
    HeldDir() = default;
    explicit HeldDir(int fd) : fd_(fd) {}
    ~HeldDir();
    HeldDir(const HeldDir&) = delete;
    HeldDir& operator=(const HeldDir&) = delete;
    HeldDir(HeldDir&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    HeldDir& operator=(HeldDir&& o) noexcept;
    int fd() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The list's journal and the lock on its file (the logfile layer keeps them): where they lie,
// what was last written, and whether the list's file is open in another program. Off unless
// the program turns it on (a test's fresh state writes no such files).
struct Safeguard {
    bool on = false;
    // The list's file is open in another program: it is saved only under another name.
    bool read_only = false;
    // The lock this program holds: the directory it lies in and its name there, for the file
    // (DOS path) it locks, taken at `since` (seconds since 1970).
    HeldDir lock_dir;
    std::string lock_name, locked_file;
    int64_t since = 0;
    // The journal: its directory and name there (empty while none is written), and the image
    // last written.
    HeldDir journal_dir;
    std::string journal_name;
    std::string written;
    bool swept = false;  // the journal's directory was cleared of abandoned temporary files
    // The image not yet written: since when it differs from the one written, and when it last
    // changed (monotonic ms; -1: nothing pending).
    std::string pending;
    long long pending_since = -1, changed_at = -1;
};

struct Zemra {
    explicit Zemra(host::Host& h);
    Zemra(const Zemra&) = delete;
    Zemra& operator=(const Zemra&) = delete;

    host::Host& host;
    screen::Screen scr;

    Document doc;
    Preferences prefs;
    SearchState search;
    View view;
    Safeguard guard;

    // The directory that was current at start, with a trailing backslash: the default of the
    // save prompt, and the first search path.
    std::string startup_directory;

    // The driver that prints with the printer settings.
    print::Printer printer{scr, prefs.printer_settings};

    // The media file of the list (its pictures come from it); empty when none is known.
    const std::string& media() const { return doc.media; }

    // The scene under the cursor.
    int cursor_scene() const { return doc.list.cursor_scene(); }
    bool modified() const { return doc.modified(); }
    void set_modified() { doc.set_modified(); }
    void clear_modified() { doc.clear_modified(); }
};

}  // namespace zemra
