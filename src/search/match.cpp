#include "search/match.h"

#include "model/flags.h"

namespace zemra {

namespace {

unsigned char fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

bool is_word_char(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::optional<size_t> first_occurrence(std::string_view text, std::string_view search, bool match_case) {
    if (match_case) {
        const size_t p = text.find(search);
        if (p == std::string_view::npos) return std::nullopt;
        return p;
    }
    if (search.empty() || search.size() > text.size()) return std::nullopt;
    const unsigned char first = fold(static_cast<unsigned char>(search[0]));
    for (size_t p = 0; p + search.size() <= text.size(); ++p) {
        if (fold(static_cast<unsigned char>(text[p])) != first) continue;
        size_t i = 1;
        while (i < search.size() &&
               fold(static_cast<unsigned char>(text[p + i])) == fold(static_cast<unsigned char>(search[i])))
            ++i;
        if (i == search.size()) return p;
    }
    return std::nullopt;
}

}  // namespace

std::optional<size_t> match_text(std::string_view text, std::string_view search, model::MatchOptions options) {
    const std::optional<size_t> p = first_occurrence(text, search, options.match_case);
    if (!p || !options.whole_word) return p;
    const size_t end = *p + search.size();
    if (*p > 0 && is_word_char(static_cast<unsigned char>(text[*p - 1]))) return std::nullopt;
    if (end < text.size() && is_word_char(static_cast<unsigned char>(text[end]))) return std::nullopt;
    return p;
}

model::MatchOptions search_match_options(uint16_t flags) {
    return {(flags & model::pf_search_case) != 0, (flags & model::pf_search_words) != 0};
}

}  // namespace zemra
