// What the subcommands share: the error lines, the logs read from host files, the records as the
// program writes them, the names of the outputs, and writing an output whole.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/log_format.h"
#include "model/reel_info.h"
#include "model/scene.h"
#include "tool/options.h"
#include "tool/tool.h"

namespace tool {

// The attributes the program writes into each record's byte at offset 13 on a colour display
// (its default colour set): a normal, a marked and a selected scene.
constexpr model::SceneColours scene_colours{0x0B, 0x0C, 0x0E};
// How the tool writes records: those colours, no scene selected, no block bit.
inline zemra::RecordStyle record_style() { return {scene_colours, {}, true}; }

// "zemra-tool: SUBJECT: TEXT" on the error stream; exit_failed.
int fail(ToolIo& io, const std::string& subject, const std::string& text);
// "zemra-tool SUB: TEXT" and where the help is, on the error stream; exit_usage.
int usage(ToolIo& io, const std::string& sub, const std::string& text);

// A subcommand's options as they end the run before it starts: the usage line for an error in
// them (exit_usage), the help for --help (exit_ok); nothing when the subcommand goes on.
std::optional<int> options_exit(ToolIo& io, const Parsed& p, const std::string& sub, const char* help);

// The frame rate of a --rate value: 30, 25, 24 or 29.97df; nothing for any other.
std::optional<model::FrameRate> rate_option(const std::string& value);

// A log or pick list read from a host file, with its header.
struct ReadLog {
    zemra::LogFileHeader header;
    zemra::LogFileRead read;
};
// The reel information's text fields in the order the reports give them, each with its label.
struct ReelField {
    const char* label;
    std::string_view text;  // PC text, up to the field's end or its first NUL
};
std::array<ReelField, 6> reel_fields(const model::ReelInfo& ri);
// The reel's date as the reports give it: MM/DD/YY.
std::string reel_date(const model::ReelInfo& ri);

// The file at path read whole and decoded, every whole record of it (a file may hold more
// scenes than the program's list takes); nothing, after the error line, when it can not be
// read or is no log or pick list.
std::optional<ReadLog> log_read(ToolIo& io, const std::string& path);

// A log or pick list read a piece at a time, as log_read reads it whole: the header and the reel
// information, then its whole records in batches, so that the memory it takes does not grow with
// the file.
class LogStream {
public:
    // Nothing, after the error line, when the file can not be opened or is no log or pick list.
    static std::optional<LogStream> open(ToolIo& io, const std::string& path);
    LogStream(LogStream&& o) noexcept;
    LogStream& operator=(LogStream&&) = delete;
    ~LogStream();

    zemra::LogFileHeader header;
    zemra::LogFile head;  // the kind, the reel information and the rate; no scenes
    bool rate_unknown = false;

    // The next scenes (none at the end of the file); false after the error line when reading
    // fails.
    bool next(ToolIo& io, std::vector<model::SceneRecord>& batch);

private:
    LogStream(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
    std::string buffer_;  // read and not yet taken: less than a record
};

// The path of the nth (from 1) of several outputs given the path of the first: "OUT.PIK",
// "OUT2.PIK", "OUT3.PIK", ... (the number before the extension of the last component).
std::string numbered_path(const std::string& path, int n);

// Where the outputs of the inputs go, each input with the extension ext: with -o a directory
// (ending with "/", or one that is there) one file per input named after it, made when missing;
// with -o a file (one input only) that file; without -o standard output (an empty path; one
// input only). exit_ok, or after the error line exit_usage (the outputs can not be named so) or
// exit_failed (the directory could not be made).
int output_paths(ToolIo& io, const std::string& sub, const Parsed& p, const std::string& ext,
                 std::vector<std::string>& out);

// exit_ok, or after the error line exit_failed when the output at path is the file of one of
// the inputs (links followed), which the run would write over.
int output_spares_inputs(ToolIo& io, const std::vector<std::string>& inputs, const std::string& path);

// The bytes as the whole of the file at path (written whole or not at all), or on standard output
// when path is empty. False after the error line.
bool output_write(ToolIo& io, const std::string& path, const std::string& bytes);

}  // namespace tool
