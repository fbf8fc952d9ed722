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

    bool modified() const { return flags.has(model::ListFlag::modified); }
    void set_modified() { flags.set(model::ListFlag::modified); }
    void clear_modified() { flags.clear(model::ListFlag::modified); }
    bool is_log() const { return flags.has(model::ListFlag::is_log); }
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

    // The directory that was current at start, with a trailing backslash: the default of the
    // save prompt, and the first search path.
    std::string startup_directory;

    // The driver that prints with the printer settings.
    print::Printer printer{scr, prefs.printer_settings};

    // The media file of the list (its pictures come from it); empty when none is known.
    // Stands in for the media each log remembers: set at start from ZEMRA_MEDIA.
    std::string media_path;
    const std::string& media() const { return media_path; }

    // The scene under the cursor.
    int cursor_scene() const { return doc.list.cursor_scene(); }
    bool modified() const { return doc.modified(); }
    void set_modified() { doc.set_modified(); }
    void clear_modified() { doc.clear_modified(); }
};

}  // namespace zemra
