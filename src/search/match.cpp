#include "search/match.h"

#include <algorithm>
#include <cstring>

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
    // Candidates are the places of the first character in either case, found with memchr; the
    // rest is compared folded.
    const unsigned char first = fold(static_cast<unsigned char>(search[0]));
    const unsigned char other = (first >= 'A' && first <= 'Z') ? static_cast<unsigned char>(first + 32) : first;
    const char* const base = text.data();
    const size_t last = text.size() - search.size();  // the last place a match can start
    auto next = [&](size_t from, unsigned char c) -> size_t {
        if (from > last) return std::string_view::npos;
        const void* q = std::memchr(base + from, c, last - from + 1);
        return q ? static_cast<size_t>(static_cast<const char*>(q) - base) : std::string_view::npos;
    };
    size_t a = next(0, first), b = other == first ? std::string_view::npos : next(0, other);
    for (;;) {
        const size_t p = std::min(a, b);
        if (p == std::string_view::npos) return std::nullopt;
        size_t i = 1;
        while (i < search.size() &&
               fold(static_cast<unsigned char>(text[p + i])) == fold(static_cast<unsigned char>(search[i])))
            ++i;
        if (i == search.size()) return p;
        if (p == a)
            a = next(p + 1, first);
        else
            b = next(p + 1, other);
    }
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
