// What the device ports share: opening without a controlling terminal and writing with a
// bounded wait for the device to take the bytes.
#pragma once

#include <string>
#include <string_view>

namespace host::printer_fd {

// Opens a device for writing, non-blocking, never as a controlling terminal; -1 on failure.
int open_device(const std::string& path, bool read_too);
void close_quietly(int& fd);

enum class WriteEnd { done, timed_out, failed };

// Writes bytes, waiting at most wait_ms for the device each time it stops taking them.
// sent gets the bytes written.
WriteEnd write_waiting(int fd, std::string_view bytes, size_t& sent, int wait_ms);

}  // namespace host::printer_fd
