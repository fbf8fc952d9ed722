/*
 * Turns the loaded settings into calls on the host. Faults are shown first and wait for a key,
 * then drives, link rule, start-up directory and printers are set in that order; the player is set
 * by a separate call that takes the returned settings.
 */
#include "host/host_start.h"

namespace host {

HostSettings host_configure(Host& h, const std::string& settings_path, const std::string& startup_dir) {
    HostSettingsLoad load = host_settings_load(settings_path);
    for (const std::string& fault : load.faults) h.stdout_write(fault + "\n");
    if (!load.faults.empty()) {
        h.stdout_write("Press a key to continue..\n");
        h.console_key_read();
    }
    // Drive numbers start at 1 here: drives[0], which is A:, goes to map_drive(1, ...). An
    // unmapped drive is passed on as an empty string.
    for (int d = 0; d < DosFs::drive_count; ++d) h.dos.map_drive(d + 1, load.settings.drives[static_cast<size_t>(d)]);
    h.dos.set_links(load.settings.links.value_or(DriveLinks::beneath));
    h.dos.start(startup_dir);
    h.printers.configure(load.settings.printers);
    return load.settings;
}

void player_configure(Host& h, const HostSettings& settings, const char* environment_value) {
    std::optional<std::string> socket = settings.player;
    if (environment_value && environment_value[0]) {
        if (const auto from_env = player_socket_of(environment_value)) {
            socket = from_env;
        } else {
            h.stdout_write("ZEMRA_PLAYER: \"" + printable_text(environment_value) + "\" is not mpv:SOCKET\n");
            h.stdout_write("Press a key to continue..\n");
            h.console_key_read();
        }
    }
    // With no socket from either source, configure still runs, with an empty string.
    h.player.configure(socket.value_or(""));
    h.player.own_args = player_args_of(settings.player_args.value_or(""));
    h.player.start = settings.player_start.value_or(PlayerStart{});
}

}  // namespace host
