// A small tmpfs mounted over a directory for one test, to fill a disk or make one read-only;
// only where the test may mount one (root), else the test says why and skips.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace zmtest {

class TinyDisk {
public:
    // Makes the directory at (when missing) and mounts a tmpfs with the mount options there.
    TinyDisk(const std::filesystem::path& at, const char* options) : at_(at) {
        std::error_code ec;
        std::filesystem::create_directory(at, ec);
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
        if (!mounted_) why_not_ = std::string("no tmpfs can be mounted here: ") + std::strerror(errno);
    }
    ~TinyDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;

    // Empty when mounted.
    const std::string& why_not() const { return why_not_; }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
    std::string why_not_;
};

}  // namespace zmtest
