// A fresh host directory for one test, removed with everything in it when the test ends; and
// the bytes of a host file.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace zmtest {

class TempDir {
public:
    TempDir() {
        std::string t = (std::filesystem::temp_directory_path() / "zemra-test-XXXXXX").string();
        if (::mkdtemp(t.data())) path = std::filesystem::canonical(t).string();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return std::filesystem::path(path) / name; }

    std::string path;  // empty when no directory could be made
};

inline std::string file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace zmtest
