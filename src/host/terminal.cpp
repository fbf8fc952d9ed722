// (stub, to be written)
#include "host/terminal.h"

#include <cstdio>
#include <unistd.h>

namespace host {
struct TerminalHost::Impl {};
TerminalHost::TerminalHost() : impl_(std::make_unique<Impl>()) {}
TerminalHost::~TerminalHost() = default;
int TerminalHost::key_read() { unsigned char c = 0; return ::read(0, &c, 1) == 1 ? c : 27; }
bool TerminalHost::key_waiting() { return false; }
void TerminalHost::tone(int, int) {}
void TerminalHost::delay_ms(int ms) { ::usleep(ms * 1000); }
void TerminalHost::work_tick() {}
DateTime TerminalHost::now() { return {2026, 1, 1, 0, 0, 0}; }
int TerminalHost::video_mode() { return isatty(0) && isatty(1) ? 3 : 0; }
bool TerminalHost::video_is_ega() { return true; }
std::optional<std::string> TerminalHost::current_directory(int) { return std::string("C:\\"); }
std::optional<uint64_t> TerminalHost::disk_free(int) { return std::nullopt; }
std::string TerminalHost::drive_host_path(int) { return "."; }
void TerminalHost::stdout_write(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); std::fflush(stdout); }
int TerminalHost::console_key_read() { return key_read(); }
void TerminalHost::screen_begin() {}
void TerminalHost::screen_end() {}
}  // namespace host
