// zemra-tool's options on arbitrary arguments (the bytes split at each zero): the parse takes
// each argument once, as an input, an option or an option's value; the search's parameters it
// gives keep every text ended within its field, the mask and the date within their ranges; a
// date it takes, written again as MODE:MM/DD/YY, is taken as the same date.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "seeds.h"
#include "tool/options.h"

namespace {

using zm_fuzz::check;
using zm_fuzz::ended;

// Ends each argument with a zero byte, the last one too, so the fuzz target's split gives back the
// same list: DIR and -o become DIR, zero, -o, zero.
std::string args_seed(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += a + std::string(1, '\0');
    return s;
}

// Gives the mode word that the round trip at the end of the fuzz target puts before the colon. A
// new DateMode needs its case here, or its dates are written with "?" as the mode.
const char* mode_name(model::DateMode m) {
    switch (m) {
        case model::DateMode::ignore: return "ignore";
        case model::DateMode::match: return "match";
        case model::DateMode::before: return "before";
        case model::DateMode::after: return "after";
    }
    return "?";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // With the seed directory set this call ends the process, so the return below is reached only
    // in a fuzzing run.
    zm_fuzz::write_seeds_if_asked({
        args_seed({"DIR", "--string1", "cat", "--logic", "and", "--string2=dog", "--case", "match", "-o", "P.PIK"}),
        args_seed({"DIR", "--date", "after:06/15/92", "--client", "ACME", "--find", "off", "--mask", "*.*"}),
        args_seed({"--words", "yes", "--id", "R7", "--code", "CAM-A", "--", "--string1"}),
        args_seed({"-oOUT", "--string1", "caf\xC3\xA9", "--date=BEFORE:1/2/3"}),
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::vector<std::string> args;
    std::string cur;
    for (size_t i = 0; i < size; ++i) {
        // A zero closes an argument even when nothing came before it, so a, zero, zero, b gives
        // "a", "" and "b".
        if (data[i] == 0) {
            args.push_back(cur);
            cur.clear();
        } else {
            cur += static_cast<char>(data[i]);
        }
    }
    // Bytes after the last zero still make an argument; input that ends in a zero adds no empty
    // one.
    if (!cur.empty()) args.push_back(cur);

    std::set<std::string> with_value = tool::search_value_options;
    with_value.insert({"--format", "-o"});
    const tool::Parsed p = tool::options_parse(args, with_value, {"--marked"});
    if (p.error.empty()) {
        // Counts one for each value, though its option may fill one argument or two: --logic and
        // --string2=dog are three arguments but count as two. The sum is therefore a lower bound,
        // and the check is "at most", not "equal".
        size_t taken = p.inputs.size() + p.flags.size();
        for (const auto& [name, value] : p.values) {
            check(with_value.count(name) == 1, "a value for an option that takes none");
            taken += 1;
        }
        check(taken <= args.size(), "more taken than given");
    }
    std::string why;
    // Runs even when the parse reported an error, so the setup must either give parameters within
    // their limits or say why not.
    const auto setup = tool::search_setup(p, false, &why);
    if (setup) {
        const model::SearchParameters& s = setup->params;
        check(ended(s.search_string1, sizeof s.search_string1) && ended(s.search_string2, sizeof s.search_string2),
              "a search text not ended in its field");
        check(ended(s.search_mask, sizeof s.search_mask) && s.search_mask[0] != 0, "the mask empty or not ended");
        const model::ReelInfo& t = s.search_template;
        check(ended(t.id_number, sizeof t.id_number) && ended(t.code, sizeof t.code) &&
                  ended(t.project, sizeof t.project) && ended(t.producer, sizeof t.producer) &&
                  ended(t.location, sizeof t.location) && ended(t.client, sizeof t.client),
              "a template text not ended in its field");
        check(t.month >= 0 && t.month <= 12 && t.day >= 0 && t.day <= 31 && t.year >= 0 && t.year <= 99,
              "a template date out of range");
    } else {
        check(!why.empty(), "refused without a reason");
    }
    // Tries every argument as a date, whichever option it belongs to.
    for (const std::string& a : args) {
        const auto d = tool::date_option_parse(a);
        if (!d) continue;
        check(d->month >= 0 && d->month <= 12 && d->day >= 0 && d->day <= 31 && d->year >= 0 && d->year <= 99,
              "a date out of range taken");
        // The range check above bounds the text: the longest, such as before:12/31/99, is 15
        // characters and its zero. Month 1, day 2, year 3 is written 01/02/03, so the second parse
        // also meets leading zeros.
        char again[40];
        std::snprintf(again, sizeof again, "%s:%02d/%02d/%02d", mode_name(d->mode), d->month, d->day, d->year);
        const auto e = tool::date_option_parse(again);
        check(e && e->mode == d->mode && e->month == d->month && e->day == d->day && e->year == d->year,
              "a date written again is not the same date");
    }
    return 0;
}
