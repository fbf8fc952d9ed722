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
#include "logfile/logfile.h"
#include "shell/shell.h"

namespace {

// The media the list's pictures come from: ZEMRA_MEDIA, a host path; empty when unset.
std::string media_from_environment() {
    const char* m = std::getenv("ZEMRA_MEDIA");
    return m ? std::string(m) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version before anything else; the words and a log are the program's.
    const host::CommandLine cl = host::command_line_read(std::vector<std::string>(argv + 1, argv + argc));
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
    host::player_configure(h, settings, std::getenv("ZEMRA_PLAYER"));
    const std::string media = media_from_environment();
    h.set_pictures(settings.pictures.value_or(host::PictureMode::auto_detect), !media.empty());

    // A hang-up or a request to end writes unsaved changes to a recovery file first: the program
    // itself when it next looks for input, else the host, from the list as it was at the last
    // wait for a key.
    zemra::RecoverySave recovered;
    std::unique_ptr<zemra::RecoveryKeeper> keeper;
    const int code = zemra::program_main(h, args, [&](zemra::Zemra& z) {
        z.media_path = media;
        keeper = std::make_unique<zemra::RecoveryKeeper>(z);
        h.on_key_wait = [&keeper] { keeper->refresh(); };
        h.on_terminate = [&z, &recovered](int) { recovered = zemra::log_recovery_save(z); };
    });
    h.on_terminate = nullptr;
    h.on_key_wait = nullptr;
    keeper.reset();
    h.screen_end();
    std::fputs(zemra::log_recovery_notice(recovered).c_str(), stderr);
    return code;
}
