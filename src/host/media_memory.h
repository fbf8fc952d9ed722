// Which media belongs to which log: a text file of pairs, one a line, "LOG<TAB>MEDIA" (host
// paths; a backslash, a tab, a line feed or a carriage return inside a path written \\, \t, \n,
// \r), newest last, at
// most max_pairs lines (the oldest dropped). Written whole through a temporary file renamed
// over it, so a reader sees the old file or the new one. Its place is
// $XDG_STATE_HOME/zemra/media, else ~/.local/state/zemra/media.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

using MediaPair = std::pair<std::string, std::string>;  // the log's path, the media's path

// The pairs of the file's bytes; a line that is no pair is passed over. A log named twice keeps
// its last pair.
std::vector<MediaPair> media_memory_parse(std::string_view bytes);
// The file's bytes of the pairs.
std::string media_memory_text(const std::vector<MediaPair>& pairs);

class MediaMemory {
public:
    static constexpr size_t max_pairs = 2000;
    // The file; empty: nothing is remembered.
    std::string path;

    // The media remembered for the log.
    std::optional<std::string> lookup(const std::string& log) const;
    // Keeps the pair (replacing the log's earlier one); false when the file could not be written.
    bool remember(const std::string& log, const std::string& media) const;
};

// $XDG_STATE_HOME/zemra/media, else $HOME/.local/state/zemra/media; empty without either.
std::string media_memory_default_path();
// The absolute form of a host path (the current directory before a relative one).
std::string host_absolute_path(const std::string& path);

}  // namespace host
