// The terminal host: the real programs' host, on a Linux terminal through ncursesw.
#pragma once

#include <memory>

#include "host/host.h"

namespace host {

class TerminalHost : public Host {
public:
    TerminalHost();
    ~TerminalHost() override;

    int key_read() override;
    bool key_waiting() override;
    void tone(int hz, int ms) override;
    void delay_ms(int ms) override;
    void work_tick() override;
    DateTime now() override;
    int video_mode() override;
    bool video_is_ega() override;
    std::optional<std::string> current_directory(int drive) override;
    std::optional<uint64_t> disk_free(int drive) override;
    std::string drive_host_path(int drive) override;
    void stdout_write(const std::string& text) override;
    int console_key_read() override;
    void screen_begin() override;
    void screen_end() override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
