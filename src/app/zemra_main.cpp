// zemra: the scene log.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/host_start.h"
#include "host/terminal.h"
#include "logfile/guard.h"
#include "logfile/logfile.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    // --media FILE (or --media=FILE) is taken out first; then --help and --version before
    // anything else; the words and a log are the program's.
    std::vector<std::string> all(argv + 1, argv + argc);
    std::string media;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == "--") break;
        if (all[i] == "--media" || all[i].rfind("--media=", 0) == 0) {
            const bool joined = all[i] != "--media";
            if (!joined && i + 1 == all.size()) {
                std::fputs("zemra: --media needs a file (zemra --help lists the options)\n", stderr);
                return 2;
            }
            media = joined ? all[i].substr(8) : all[i + 1];
            all.erase(all.begin() + static_cast<long>(i), all.begin() + static_cast<long>(i + (joined ? 1 : 2)));
            --i;
        }
    }
    if (media.empty())
        if (const char* m = std::getenv("ZEMRA_MEDIA"); m && *m) media = m;
    const host::CommandLine cl = host::command_line_read(all);
    if (const int code = host::command_line_answer(cl, "zemra", zemra::usage_text, zemra::version_text); code >= 0)
        return code;
    const std::vector<std::string>& args = cl.args;
    host::TerminalHost h;
    char cwd[4096];
    const std::string start = getcwd(cwd, sizeof cwd) ? cwd : "";
    const host::HostSettings settings = host::host_configure(h, host::host_settings_default_path(), start);
    if (settings.meta_key) h.set_meta_key(*settings.meta_key);
    if (settings.colours) h.set_colours(*settings.colours);
    if (settings.mouse) h.set_mouse(*settings.mouse);
    if (settings.esc_wait_ms) h.set_esc_wait(*settings.esc_wait_ms);
    host::player_configure(h, settings, std::getenv("ZEMRA_PLAYER"));
    h.media_memory.path = host::media_memory_default_path();
    // The media's own time code where the player shows none (an MP4's timecode track) comes
    // from the frame helper.
    h.player.frames_helper = h.frames.program();
    if (!media.empty() && ::access(media.c_str(), R_OK) != 0) {
        std::fputs(("zemra: " + media + ": no media file to read\n").c_str(), stderr);
        return 1;
    }
    // Pictures are asked of the terminal only when a first picture is wanted (a log with media).
    h.set_pictures(settings.pictures.value_or(host::PictureMode::auto_detect), true);

    // A hang-up or a request to end writes unsaved changes to a recovery file first: the program
    // itself when it next looks for input, else the host, from the list as it was at the last
    // wait for a key.
    zemra::RecoverySave recovered;
    std::unique_ptr<zemra::RecoveryKeeper> keeper;
    const int code = zemra::program_main(h, args, [&](zemra::Zemra& z) {
        keeper = std::make_unique<zemra::RecoveryKeeper>(z);
        if (!media.empty()) {
            z.doc.media = host::host_absolute_path(media);
            z.doc.media_given = true;
        }
        h.on_key_wait = [&keeper] { keeper->refresh(); };
        // The journal is written while the program waits for keys.
        zemra::guard_start(z);
        h.on_wait_due = [&z] { return zemra::journal_due(z); };
        h.on_terminate = [&z, &recovered](int) {
            recovered = zemra::log_recovery_save(z);
            if (recovered.outcome == zemra::RecoverySave::Outcome::written) zemra::guard_journal_drop(z);
        };
    });
    h.on_wait_due = nullptr;
    h.on_terminate = nullptr;
    h.on_key_wait = nullptr;
    h.player.stop_own();
    keeper.reset();
    h.screen_end();
    std::fputs(zemra::log_recovery_notice(recovered).c_str(), stderr);
    return code;
}
