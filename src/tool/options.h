// The command-line options of the subcommands: options with a value (--name VALUE or
// --name=VALUE, -o FILE), options alone, the rest the inputs; and the search's parameters from
// them. Pure: no file is looked at.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/search_parameters.h"

namespace tool {

struct Parsed {
    std::vector<std::string> inputs;
    std::map<std::string, std::string> values;  // by option name, "-o" for -o
    std::set<std::string> flags;
    std::string error;  // empty when the arguments were understood

    bool has(const std::string& flag) const { return flags.count(flag) != 0; }
    const std::string* value(const std::string& name) const {
        const auto it = values.find(name);
        return it == values.end() ? nullptr : &it->second;
    }
};

// The arguments with the options that take a value and those that stand alone; "--help" always
// stands alone; "--" ends the options. A repeated option, an unknown one or a missing value is an
// error.
Parsed options_parse(const std::vector<std::string>& args, const std::set<std::string>& with_value,
                     const std::set<std::string>& alone);

// --date MODE:MM/DD/YY: the mode (ignore, match, before, after, any case) and the date of one
// or two digits each (month 0-12, day 0-31, year 0-99, as the reel information takes them).
struct DateOption {
    model::DateMode mode = model::DateMode::ignore;
    int month = 0, day = 0, year = 0;
};
std::optional<DateOption> date_option_parse(std::string_view text);

// The options the search and the report read their parameters from.
extern const std::set<std::string> search_value_options;

// The search's parameters from the options (texts from UTF-8 to the PC character set, each
// within its field); nothing with why in *error. --string1 is required when need_string1.
struct SearchSetup {
    model::SearchParameters params;
    model::MatchOptions options;
    int replaced = 0;  // characters of the texts the PC character set lacks
};
std::optional<SearchSetup> search_setup(const Parsed& p, bool need_string1, std::string* error);

}  // namespace tool
