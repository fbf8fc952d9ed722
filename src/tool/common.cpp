/*
 * Reports errors, reads logs and pick lists from host files, and settles, checks and writes the
 * outputs for the subcommands. A log is decoded at once by log_read, or piecemeal by a LogStream:
 * open takes the header and reel information and leaves the descriptor at the first record, then
 * next is called until it gives an empty batch. For outputs, output_paths names them,
 * output_spares_inputs compares a name with the inputs, and output_write does the writing; between
 * them an empty path stands for standard output. Failures become a line on io.err plus an exit
 * code, false or an empty optional.
 */
#include "tool/common.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "formats/fields.h"
#include "tool/host_files.h"

namespace tool {

// The exit code is returned so that a caller can report and return in one statement. The readers
// below also call it for the frame rate notice and drop the code, since loading goes on.
int fail(ToolIo& io, const std::string& subject, const std::string& text) {
    io.err << "zemra-tool: " << subject << ": " << text << "\n";
    return exit_failed;
}

int usage(ToolIo& io, const std::string& sub, const std::string& text) {
    io.err << "zemra-tool " << sub << ": " << text << " (zemra-tool " << sub << " --help tells more)\n";
    return exit_usage;
}

// An error in the options comes before --help, so a command line with both gives the usage line
// and exit_usage.
std::optional<int> options_exit(ToolIo& io, const Parsed& p, const std::string& sub, const char* help) {
    if (!p.error.empty()) return usage(io, sub, p.error);
    if (p.has("--help")) {
        io.out << help;
        return exit_ok;
    }
    return std::nullopt;
}

std::optional<model::FrameRate> rate_option(const std::string& value) {
    if (value == "30") return model::FrameRate::fps30;
    if (value == "25") return model::FrameRate::fps25;
    if (value == "24") return model::FrameRate::fps24;
    if (value == "29.97df") return model::FrameRate::fps2997df;
    return std::nullopt;
}

// Each text is a view and owns nothing, so ri has to outlive the returned array.
std::array<ReelField, 6> reel_fields(const model::ReelInfo& ri) {
    return {{{"ID #", zemra::field_view(ri.id_number, sizeof ri.id_number)},
             {"Code", zemra::field_view(ri.code, sizeof ri.code)},
             {"Project", zemra::field_view(ri.project, sizeof ri.project)},
             {"Producer", zemra::field_view(ri.producer, sizeof ri.producer)},
             {"Location", zemra::field_view(ri.location, sizeof ri.location)},
             {"Client", zemra::field_view(ri.client, sizeof ri.client)}}};
}

// The widths are minimums, padded with zeros: month 3, day 7, year 95 gives "03/07/95".
std::string reel_date(const model::ReelInfo& ri) {
    char date[16];
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", ri.month, ri.day, ri.year);
    return date;
}

std::optional<ReadLog> log_read(ToolIo& io, const std::string& path) {
    std::string why;
    const std::optional<std::string> bytes = file_read(path, &why);
    if (!bytes) {
        fail(io, path, why);
        return std::nullopt;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(bytes->data());
    // The second argument limits the scenes decoded: SIZE_MAX takes them all here, while
    // LogStream::open passes 0 to get the head alone.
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

namespace {

// Up to n bytes of fd appended to out: fewer only at the end of the file. The error, or 0.
int read_up_to(int fd, std::string& out, size_t n) {
    // out is grown by n first, read into directly, and cut back to what arrived, so on an error
    // too it ends with real bytes and not padding. One read may give less than asked, as from a
    // pipe, hence the loop.
    const size_t start = out.size();
    out.resize(start + n);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, out.data() + start + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            out.resize(start + got);
            return errno;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    out.resize(start + got);
    return 0;
}

// Records read at a time.
constexpr size_t stream_records = 4096;

}  // namespace

std::optional<LogStream> LogStream::open(ToolIo& io, const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail(io, path, std::strerror(errno));
        return std::nullopt;
    }
    // From here s owns fd, so each early return below closes it through the destructor.
    LogStream s(fd, path);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        fail(io, path, std::strerror(EISDIR));
        return std::nullopt;
    }
    std::string start;
    if (const int err = read_up_to(fd, start, zemra::header_size + zemra::reel_info_size); err != 0) {
        fail(io, path, std::strerror(err));
        return std::nullopt;
    }
    // The header and the reel information as a whole file of them reads.
    const auto* p = reinterpret_cast<const uint8_t*>(start.data());
    const std::optional<zemra::LogFileRead> read = zemra::log_file_read({p, start.size()}, 0);
    if (!read) {
        fail(io, path, "not a log or pick list");
        return std::nullopt;
    }
    uint8_t head[zemra::header_size];
    std::copy(p, p + zemra::header_size, head);
    s.header = zemra::header_decode(head);
    s.head = read->file;
    s.rate_unknown = read->rate_unknown;
    // What the program says when it loads such a file, once for the file.
    if (s.rate_unknown) fail(io, path, "Unknown frame rate..loaded as 30 fps.");
    return s;
}

LogStream::LogStream(LogStream&& o) noexcept
    : header(o.header),
      head(std::move(o.head)),
      rate_unknown(o.rate_unknown),
      fd_(o.fd_),
      path_(std::move(o.path_)),
      buffer_(std::move(o.buffer_)) {
    // The moved-from stream must not close the descriptor the new one now holds; open returns its
    // stream by a move into the optional.
    o.fd_ = -1;
}

LogStream::~LogStream() {
    if (fd_ >= 0) ::close(fd_);
}

bool LogStream::next(ToolIo& io, std::vector<model::SceneRecord>& batch) {
    batch.clear();
    if (fd_ < 0) return true;
    // Fills the buffer up to 4096 records, counting what is already in it, so records stay aligned
    // however the bytes arrive.
    if (const int err = read_up_to(fd_, buffer_, stream_records * zemra::scene_size - buffer_.size()); err != 0) {
        fail(io, path_, std::strerror(err));
        return false;
    }
    const size_t whole = buffer_.size() / zemra::scene_size;
    batch.resize(whole);
    const auto* p = reinterpret_cast<const uint8_t*>(buffer_.data());
    for (size_t i = 0; i < whole; ++i) zemra::scene_from_disk(head.is_log, p + i * zemra::scene_size, batch[i]);
    // read_up_to comes back short just at the end of the file, so a batch that is not full is the
    // last with scenes. A file of 5000 records gives 4096, then 904, then an empty batch from the
    // fd_ test above; one of exactly 4096 needs a second read to find the end.
    if (whole < stream_records) {
        // The end of the file: a piece shorter than a record is no scene.
        ::close(fd_);
        fd_ = -1;
    }
    buffer_.erase(0, whole * zemra::scene_size);
    return true;
}

std::string numbered_path(const std::string& path, int n) {
    if (n <= 1) return path;
    const size_t slash = path.find_last_of('/');
    const size_t from = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    // A dot in a directory's name or at the start of the last component is no extension: for n =
    // 2, "out/a.edl" gives "out/a2.edl", "dir.d/OUT" gives "dir.d/OUT2" and ".edl" gives ".edl2".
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
    // Names are compared without their directories: x/A.LOG and y/A.PIK both become A.csv and are
    // refused.
    std::set<std::string> taken;
    for (const std::string& in : p.inputs) {
        const std::string name = stem(base_name(in)) + "." + ext;
        if (!taken.insert(name).second) {
            return usage(io, sub,
                         "two inputs named " + base_name(in) + " would both be written to " + path_in(*o, name));
        }
        out.push_back(path_in(*o, name));
    }
    // Made after the names are settled, so a clash leaves no new directory behind.
    const std::string why = directory_make(*o);
    if (!why.empty()) return fail(io, *o, why);
    return exit_ok;
}

int output_spares_inputs(ToolIo& io, const std::vector<std::string>& inputs, const std::string& path) {
    if (path.empty()) return exit_ok;
    const std::optional<FileId> out = file_id(path);
    // An output that is not there yet can not be one of the inputs. Past this point out holds a
    // value, so an input without an identity never equals it.
    if (!out) return exit_ok;
    for (const std::string& in : inputs)
        if (file_id(in) == out)
            return fail(io, path, "is the input " + in + " of this run; nothing was written (give another -o)");
    return exit_ok;
}

bool output_write(ToolIo& io, const std::string& path, const std::string& bytes) {
    if (path.empty()) {
        io.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushed before the test, as a failed write may show up no sooner than when the buffered
        // bytes go out.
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
