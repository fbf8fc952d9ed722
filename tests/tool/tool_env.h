// zemra-tool run in-process on a fresh host directory: the arguments, what it wrote on standard
// output and standard error, and the files of the directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sheet/sheet.h"
#include "support/log_image.h"
#include "support/temp_dir.h"
#include "tool/tool.h"

namespace tooltest {

using logtest::Bytes;

struct ToolEnv {
    zmtest::TempDir dir;
    std::string out, err;

    // The host path of a file of the directory ("" for the directory itself).
    std::string path(const std::string& rel = "") const { return rel.empty() ? dir.path : dir.path + "/" + rel; }
    void put(const std::string& rel, const Bytes& b) const {
        std::ofstream f(path(rel), std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    void put(const std::string& rel, const std::string& s) const { put(rel, Bytes(s.begin(), s.end())); }
    std::string get(const std::string& rel) const { return zmtest::file_bytes(path(rel)); }
    bool has(const std::string& rel) const { return std::filesystem::exists(path(rel)); }
    void mkdir(const std::string& rel) const { std::filesystem::create_directories(path(rel)); }
    // Every name in a directory (hidden ones included), sorted.
    std::vector<std::string> names(const std::string& rel = "") const {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(path(rel))) v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }

    // The tool on the arguments; its exit code, with out and err what it wrote.
    int run(const std::vector<std::string>& args, bool err_is_terminal = false) {
        std::ostringstream o, e;
        tool::ToolIo io{o, e, err_is_terminal};
        io.sheet = tool::tool_sheet;  // in-process, as the frame helper makes it
        const int code = tool::tool_main(args, io);
        out = o.str();
        err = e.str();
        return code;
    }
    // The lines of standard error.
    int err_lines() const { return static_cast<int>(std::count(err.begin(), err.end(), '\n')); }
};

}  // namespace tooltest
