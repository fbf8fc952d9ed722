// The text matcher of Find and of the multi-file search: a substring search that respects or
// ignores letter case (only a-z fold to A-Z) and can require a whole word. Needs no screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/search_parameters.h"

namespace zemra {

// Where search first occurs in text, or nothing. With case respected an empty search text is
// found at 0 of every text; with case ignored it is found nowhere. With whole word only the
// first occurrence is looked at: a letter or digit just before or after it means no match.
std::optional<size_t> match_text(std::string_view text, std::string_view search, model::MatchOptions options);

// The search's options: the pf_search_case and pf_search_words bits of a program flag word.
model::MatchOptions search_match_options(uint16_t flags);

}  // namespace zemra
