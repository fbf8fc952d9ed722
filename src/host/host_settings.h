// The host settings file that both programs read at start: $XDG_CONFIG_HOME/zemra/host.conf
// (~/.config/zemra/host.conf when the variable is unset). It says what the machine looks like
// to the programs: which host directories are the drives A: to E:, whether host links may lead
// out of a drive, how the Meta key arrives, which colours the screen is drawn in, whether the
// program takes the mouse, where each printer goes, and which video player the log is taken from.
//
// Lines "name = value"; "#" at the start of a line, or after a blank, begins a comment; blank
// lines are ignored. A faulty line is ignored and gives one fault line naming the file, the
// line number and the fault; a missing file gives no fault at all.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dosfs/drive_links.h"
#include "host/colour_choice.h"
#include "host/meta_key.h"
#include "host/picture_link.h"
#include "player/player_link.h"

namespace host {

struct HostSettings {
    std::array<std::string, 5> drives;  // host directories of A: to E:; empty when not mapped
    std::optional<DriveLinks> links;    // "links = beneath | follow"
    std::optional<MetaKey> meta_key;
    std::optional<ColourChoice> colours;  // "pc" or "terminal"
    std::optional<bool> mouse;            // "on" or "off": whether the program takes the mouse
    // "esc_wait = MS": how long a lone ESC waits for the rest of a sequence before it is the ESC
    // key (1 to max_esc_wait_ms), where the terminal can not say which it is.
    std::optional<int> esc_wait_ms;
    // Printer name ("lpt1" ... "lpt3", "com1" ... "com4", "prn") to its value as written:
    // "cups", "cups:QUEUE", "parallel:DEVICE", "serial:DEVICE" or "file:PATH".
    std::map<std::string, std::string> printers;
    // "player = mpv:SOCKET": the player's socket; "player_start = HH:MM:SS:FF": the time code of
    // the media's start when the media has none of its own.
    std::optional<std::string> player;
    // "player = mpv": the program starts mpv itself for the media (as with no player setting).
    bool player_mpv = false;
    // "player_args = ...": more options for the mpv the program starts.
    std::optional<std::string> player_args;
    std::optional<PlayerStart> player_start;
    // "pictures = auto | kitty | sixel | symbols | off": how the frames of the scenes are drawn.
    std::optional<PictureMode> pictures;
};

constexpr int max_esc_wait_ms = 1000;

struct HostSettingsLoad {
    HostSettings settings;
    std::vector<std::string> faults;  // one line each, without a line end
};

// A text from outside (the settings file, the environment) as it may appear in a line on
// standard error: printable ASCII, every other byte as "?", cut after 60 characters with "...".
std::string printable_text(std::string_view s);

// Reads the file at `path`. Nothing is printed.
HostSettingsLoad host_settings_load(const std::string& path);

// The settings file's path for the given XDG_CONFIG_HOME and HOME values (either may be null
// or empty; a relative XDG_CONFIG_HOME counts as unset); empty when neither gives one.
std::string host_settings_path(const char* xdg_config_home, const char* home);
// The same from the environment.
std::string host_settings_default_path();

}  // namespace host
