// What the text matcher and the multi-file search are given: the matcher's options, and the
// search parameters (directory, mask, texts, logic, reel template and date test) with their
// values at start. Plain data, held in the program state; the operations on it are in search/.
#pragma once

#include <cstdint>

#include "model/reel_info.h"

namespace model {

// How match_text compares: case respected (match) or ignored, and whole words only.
struct MatchOptions {
    bool match_case = false;
    bool whole_word = false;
    bool operator==(const MatchOptions&) const = default;
};

// How String 2 takes part in the scene test.
enum class SearchLogic : uint8_t { ignore, and_, or_, not_ };
// How a reel's date is tested against the template's.
enum class DateMode : uint8_t { ignore, match, before, after };

// The settings of the multi-file search and the report. Case, whole words and asking before each
// file are the program's SearchFlags.
struct SearchParameters {
    char search_path[81] = {};       // a directory ending with a backslash; set at start-up
    char search_mask[13] = "*.LOG";  // up to 12 characters
    char search_string1[23] = {};    // up to 22 each
    char search_string2[23] = {};
    SearchLogic search_logic = SearchLogic::ignore;
    bool search_find = false;  // whether the reel template is applied
    DateMode date_mode = DateMode::ignore;
    ReelInfo search_template{};
};

}  // namespace model
