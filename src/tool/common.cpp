#include "tool/common.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "tool/host_files.h"

namespace tool {

int fail(ToolIo& io, const std::string& subject, const std::string& text) {
    io.err << "zemra-tool: " << subject << ": " << text << "\n";
    return exit_failed;
}

int usage(ToolIo& io, const std::string& sub, const std::string& text) {
    io.err << "zemra-tool " << sub << ": " << text << " (zemra-tool " << sub << " --help tells more)\n";
    return exit_usage;
}

std::optional<model::FrameRate> rate_option(const std::string& value) {
    if (value == "30") return model::FrameRate::fps30;
    if (value == "25") return model::FrameRate::fps25;
    if (value == "24") return model::FrameRate::fps24;
    if (value == "29.97df") return model::FrameRate::fps2997df;
    return std::nullopt;
}

std::optional<ReadLog> log_read(ToolIo& io, const std::string& path) {
    std::string why;
    const std::optional<std::string> bytes = file_read(path, &why);
    if (!bytes) {
        fail(io, path, why);
        return std::nullopt;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(bytes->data());
    std::optional<zemra::LogFileRead> read = zemra::log_file_read({p, bytes->size()}, SIZE_MAX);
    if (!read) {
        fail(io, path, "not a log or pick list");
        return std::nullopt;
    }
    // What the program says when it loads such a file, once for the file.
    if (read->rate_unknown) fail(io, path, "Unknown frame rate..loaded as 30 fps.");
    ReadLog r;
    uint8_t head[zemra::header_size];
    std::copy(p, p + zemra::header_size, head);
    r.header = zemra::header_decode(head);
    r.read = std::move(*read);
    return r;
}

std::string numbered_path(const std::string& path, int n) {
    if (n <= 1) return path;
    const size_t slash = path.find_last_of('/');
    const size_t from = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot <= from) dot = path.size();
    return path.substr(0, dot) + std::to_string(n) + path.substr(dot);
}

int output_paths(ToolIo& io, const std::string& sub, const Parsed& p, const std::string& ext,
                 std::vector<std::string>& out) {
    out.clear();
    const std::string* o = p.value("-o");
    if (!o) {
        if (p.inputs.size() > 1) {
            return usage(io, sub, "several inputs need -o DIR/, one output in DIR for each");
        }
        out.emplace_back();
        return exit_ok;
    }
    if (o->empty()) {
        return usage(io, sub, "-o needs a file or directory name");
    }
    const bool dir = o->back() == '/' || is_directory(*o);
    if (!dir) {
        if (p.inputs.size() > 1) {
            return usage(io, sub, "several inputs need -o DIR/, one output in DIR for each");
        }
        out.push_back(*o);
        return exit_ok;
    }
    std::set<std::string> taken;
    for (const std::string& in : p.inputs) {
        const std::string name = stem(base_name(in)) + "." + ext;
        if (!taken.insert(name).second) {
            return usage(io, sub,
                         "two inputs named " + base_name(in) + " would both be written to " + path_in(*o, name));
        }
        out.push_back(path_in(*o, name));
    }
    const std::string why = directory_make(*o);
    if (!why.empty()) return fail(io, *o, why);
    return exit_ok;
}

bool output_write(ToolIo& io, const std::string& path, const std::string& bytes) {
    if (path.empty()) {
        io.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        io.out.flush();
        if (!io.out) {
            fail(io, "standard output", "could not be written");
            return false;
        }
        return true;
    }
    const std::string why = file_write_whole(path, bytes);
    if (!why.empty()) {
        fail(io, path, why);
        return false;
    }
    return true;
}

}  // namespace tool
