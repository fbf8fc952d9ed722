// Free space of a host directory's file system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// Bytes available to the user on the file system of path; nothing when it can't be asked.
std::optional<uint64_t> free_space_of(const std::string& path);

}  // namespace host
