// The text and merge exports of the scene list, and the output-file layer they write through
// (the report file writes through it as well). Their texts are in formats/text_output.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/text_output.h"
#include "model/reel_info.h"
#include "model/scene.h"
#include "state/state.h"

namespace zemra {

// One DOS text file being written: every newline becomes carriage return and line feed, nothing
// else is added. The new contents replace a file of the same name only when output_close finishes
// them; until then, and whenever a write failed, the old file stays as it was. Dropped unfinished
// (old file kept) when it goes out of scope while open.
struct OutputFile {
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    bool is_open() const { return handle >= 0; }

    host::DosFs* fs = nullptr;
    int handle = -1;
    bool failed = false;  // a write failed and "Error writing file." was shown
};

// Creates (or prepares to replace) the file for writing. On failure shows the text a disk error
// left waiting, if any, else "Can't open file " and the path; then empties that text and the
// question text, and answers false.
bool output_open(Zemra& z, OutputFile& out, const std::string& path);
// Writes one finished text (it may hold several lines) byte for byte, newlines as CR LF. False
// when it was not written: the first failed write shows "Error writing file."; once one write
// failed every later one answers false at once, without a message.
bool output_line(Zemra& z, OutputFile& out, std::string_view text);
// Finishes the file: after a failed write the new contents are dropped and the old file is kept;
// otherwise they take the file's place. False when the file was not finished (the message was
// shown, once for the whole file). Does nothing when nothing is open.
bool output_close(Zemra& z, OutputFile& out);

// File > Text output and File > Merge output for the first count scenes; options holding
// Preference::marked_only exports only the marked scenes. True when a file was written (or its
// opening or writing failed after the questions, with the message shown), false when cancelled.
bool text_output(Zemra& z, int count, model::Preferences options);
bool merge_output(Zemra& z, int count, model::Preferences options);

}  // namespace zemra
