/*
 * Turns command-line words into checked values in two stages. options_parse sorts the arguments
 * into inputs, flags and values, knowing only which names exist; search_setup then reads the
 * values by name, checks them and fills the search parameters. Parsing stops at the first error
 * and leaves its text in the result, so a caller must look at error before using the rest.
 */
#include "tool/options.h"

#include <cctype>
#include <cstring>

#include "formats/fields.h"
#include "interchange/interchange.h"

namespace tool {

namespace {

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// A number of one or two digits, at most max.
std::optional<int> small_number(std::string_view s, int max) {
    // The two-digit limit keeps v at 99 or less. "7" and "07" both give 7, 0 is accepted, and "13"
    // with max 12 gives nothing.
    if (s.empty() || s.size() > 2) return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v > max) return std::nullopt;
    return v;
}

// A text option into a field of N bytes, from UTF-8 to the PC character set; false with why
// when it does not fit.
template <size_t N>
bool text_option(const Parsed& p, const char* name, char (&field)[N], int& replaced, std::string* error) {
    const std::string* v = p.value(name);
    // An option that is not given leaves the field as it was and counts as success.
    if (!v) return true;
    const interchange::PcText pc = interchange::utf8_to_pc(*v);
    // Measured after conversion, in bytes of the PC character set rather than of UTF-8, and one
    // less than the field's size. A zero byte inside the text is refused with the same message.
    if (pc.bytes.size() > N - 1 || pc.bytes.find('\0') != std::string::npos) {
        *error = std::string(name) + " takes at most " + std::to_string(N - 1) + " characters";
        return false;
    }
    // Adds to the count, so the caller gets one total over all text options.
    replaced += pc.replaced;
    zemra::field_put(field, pc.bytes);
    return true;
}

}  // namespace

Parsed options_parse(const std::vector<std::string>& args, const std::set<std::string>& with_value,
                     const std::set<std::string>& alone) {
    Parsed p;
    bool options_end = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" and an empty argument are inputs, as is everything after "--", which lets a
        // file name begin with a dash.
        if (options_end || a.size() < 2 || a[0] != '-') {
            p.inputs.push_back(a);
            continue;
        }
        if (a == "--") {
            options_end = true;
            continue;
        }
        std::string name = a;
        std::optional<std::string> value;
        if (a.rfind("--", 0) == 0) {
            // Only the first "=" splits, so --string1=a=b gives the value "a=b". --string1= gives
            // an empty value, which is not the same as none.
            const size_t eq = a.find('=');
            if (eq != std::string::npos) {
                name = a.substr(0, eq);
                value = a.substr(eq + 1);
            }
        } else if (a.size() > 2) {
            // -oFILE
            name = a.substr(0, 2);
            value = a.substr(2);
        }
        // --help is known for every subcommand without being listed in alone.
        if (name == "--help" || alone.count(name)) {
            if (value) {
                p.error = name + " takes no value";
                return p;
            }
            p.flags.insert(name);
            continue;
        }
        if (!with_value.count(name)) {
            p.error = "unknown option " + name;
            return p;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                p.error = name + " needs a value";
                return p;
            }
            // The next argument is taken whatever it looks like: "-o --split" makes "--split" the
            // output name.
            value = args[++i];
        }
        // emplace does not replace an existing entry, so a repeated option is reported; a repeated
        // flag is harmless.
        if (!p.values.emplace(name, *value).second) {
            p.error = name + " is given twice";
            return p;
        }
    }
    return p;
}

// For "after:3/15/94" the colon is at 5 and the slashes of the date at 1 and 4, giving month 3,
// day 15 and year 94. The date is required in every mode, ignore included, and the year stays as
// two digits with no century added.
std::optional<DateOption> date_option_parse(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string mode = lower(text.substr(0, colon));
    DateOption d;
    if (mode == "ignore")
        d.mode = model::DateMode::ignore;
    else if (mode == "match")
        d.mode = model::DateMode::match;
    else if (mode == "before")
        d.mode = model::DateMode::before;
    else if (mode == "after")
        d.mode = model::DateMode::after;
    else
        return std::nullopt;
    std::string_view date = text.substr(colon + 1);
    const size_t s1 = date.find('/');
    if (s1 == std::string_view::npos) return std::nullopt;
    const size_t s2 = date.find('/', s1 + 1);
    if (s2 == std::string_view::npos) return std::nullopt;
    const auto m = small_number(date.substr(0, s1), 12);
    const auto dd = small_number(date.substr(s1 + 1, s2 - s1 - 1), 31);
    // Takes all that follows the second slash, so a third slash makes small_number fail and the
    // whole option is refused.
    const auto y = small_number(date.substr(s2 + 1), 99);
    if (!m || !dd || !y) return std::nullopt;
    d.month = *m;
    d.day = *dd;
    d.year = *y;
    return d;
}

// options_parse refuses a name outside the set it is given, so an option that search_setup reads
// has to be listed here too.
const std::set<std::string> search_value_options = {"--string1",  "--logic",    "--string2", "--case", "--words",
                                                    "--mask",     "--find",     "--id",      "--code", "--project",
                                                    "--producer", "--location", "--client",  "--date"};

// Begins with the defaults of SearchSetup and changes only what the options name. The first bad
// option ends it with its message in error, so error must not be null.
std::optional<SearchSetup> search_setup(const Parsed& p, bool need_string1, std::string* error) {
    SearchSetup s;
    model::SearchParameters& sp = s.params;
    if (!text_option(p, "--string1", sp.search_string1, s.replaced, error)) return std::nullopt;
    if (!text_option(p, "--string2", sp.search_string2, s.replaced, error)) return std::nullopt;
    // Tests the stored field, so an empty --string1= counts as missing too.
    if (need_string1 && sp.search_string1[0] == 0) {
        *error = "--string1 is needed (the text to look for)";
        return std::nullopt;
    }
    if (const std::string* v = p.value("--logic")) {
        const std::string l = lower(*v);
        if (l == "ignore")
            sp.search_logic = model::SearchLogic::ignore;
        else if (l == "and")
            sp.search_logic = model::SearchLogic::and_;
        else if (l == "or")
            sp.search_logic = model::SearchLogic::or_;
        else if (l == "not")
            sp.search_logic = model::SearchLogic::not_;
        else {
            *error = "--logic is one of ignore, and, or, not";
            return std::nullopt;
        }
    }
    // Returns false only for a wrong word. When the option is absent, out keeps its value, which
    // the --find call below relies on. The word given is lower-cased, so yes and no must be passed
    // in lower case.
    auto choice = [&](const char* name, const char* yes, const char* no, bool& out) {
        const std::string* v = p.value(name);
        if (!v) return true;
        const std::string l = lower(*v);
        if (l == yes || l == no) {
            out = l == yes;
            return true;
        }
        *error = std::string(name) + " is " + yes + " or " + no;
        return false;
    };
    if (!choice("--case", "match", "ignore", s.options.match_case)) return std::nullopt;
    if (!choice("--words", "yes", "no", s.options.whole_word)) return std::nullopt;
    if (const std::string* v = p.value("--mask")) {
        // Counted in bytes as given; unlike the text options, the mask is not converted from
        // UTF-8.
        if (v->empty() || v->size() > 12) {
            *error = "--mask takes 1 to 12 characters";
            return std::nullopt;
        }
        zemra::field_put(sp.search_mask, *v);
    }
    model::ReelInfo& t = sp.search_template;
    bool any_template = false;
    // Presence counts, not content: --client= with an empty value still turns the template on.
    for (const char* name : {"--id", "--code", "--project", "--producer", "--location", "--client", "--date"})
        any_template = any_template || p.value(name);
    if (!text_option(p, "--id", t.id_number, s.replaced, error) ||
        !text_option(p, "--code", t.code, s.replaced, error) ||
        !text_option(p, "--project", t.project, s.replaced, error) ||
        !text_option(p, "--producer", t.producer, s.replaced, error) ||
        !text_option(p, "--location", t.location, s.replaced, error) ||
        !text_option(p, "--client", t.client, s.replaced, error))
        return std::nullopt;
    if (const std::string* v = p.value("--date")) {
        const auto d = date_option_parse(*v);
        if (!d) {
            *error = "--date is MODE:MM/DD/YY (MODE ignore, match, before or after; month 0-12, day 0-31)";
            return std::nullopt;
        }
        sp.date_mode = d->mode;
        // The parser allows at most 12, 31 and 99, so the casts to int8_t lose nothing.
        t.month = static_cast<int8_t>(d->month);
        t.day = static_cast<int8_t>(d->day);
        t.year = static_cast<int8_t>(d->year);
    }
    // The template applies when a field of it is given, unless --find says otherwise.
    sp.search_find = any_template;
    // Must come after the default is set: --client X alone searches with the template, while
    // --client X --find off fills it but leaves it unused.
    if (!choice("--find", "on", "off", sp.search_find)) return std::nullopt;
    return s;
}

}  // namespace tool
