// The terminal host's drives: drive C: is the directory the program was started in.
#include "host/disk.h"
#include "host/terminal_impl.h"

namespace host {

std::optional<std::string> TerminalHost::current_directory(int drive) {
    if (drive != 0 && drive != 3) return std::nullopt;
    return std::string("C:\\");
}

std::optional<uint64_t> TerminalHost::disk_free(int drive) { return free_space_of(drive_host_path(drive)); }

std::string TerminalHost::drive_host_path(int drive) {
    if (drive != 0 && drive != 3) return {};
    return impl_->start_dir;
}

}  // namespace host
