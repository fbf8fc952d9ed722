// The text matcher of Find and of the multi-file search: a substring search that respects or
// ignores letter case (only a-z fold to A-Z) and can require a whole word. Needs no screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/flags.h"
#include "model/search_parameters.h"

namespace zemra {

// Where search first occurs in text, or nothing. With case respected an empty search text is
// found at 0 of every text; with case ignored it is found nowhere. With whole word only the
// first occurrence is looked at: a letter or digit just before or after it means no match.
std::optional<size_t> match_text(std::string_view text, std::string_view search, model::MatchOptions options);

// Every place a text occurs in a run of bytes, found over the whole run at once (many records
// in one pass) rather than record by record. Places are exact occurrences under match_text's
// folding (case respected, or only a-z and A-Z taken as one); whole words are not looked at.
class TextScan {
public:
    static constexpr size_t none = static_cast<size_t>(-1);
    TextScan(std::string_view text, bool match_case);
    // The first place at or after from where the text occurs wholly within the first n bytes of
    // p, or none. An empty text occurs nowhere.
    size_t next(const uint8_t* p, size_t n, size_t from) const;
    // True when the text occurs at q (its size in bytes readable there).
    bool occurs_at(const uint8_t* q) const;

private:
    std::vector<uint8_t> mask_;    // per byte of the text: 20h where a letter's case is ignored
    std::vector<uint8_t> target_;  // the text's bytes with that mask set
};

// Test-only: whether TextScan uses the widest lanes the processor has (the default) or the
// narrower ones every processor of its kind has. The setting before.
bool text_scan_wide_lanes(bool wide);

// The search's options: its case and whole-word switches.
model::MatchOptions search_match_options(model::SearchFlags flags);

}  // namespace zemra
