/*
 * Looks for one text inside another, in two forms. match_text answers for a single string, hopping
 * between the places of the first character and then checking the neighbours when a whole word is
 * wanted. TextScan works on raw bytes: its constructor turns the text into mask_ and target_, and
 * next sifts blocks of places against them before at compares in full. Both fold ASCII letters and
 * leave other bytes alone.
 */
#include "search/match.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // The length test also keeps the subtraction for last from wrapping below zero.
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
    // a and b hold the next place of each case, and npos, the largest size_t, loses every min. For
    // "ac" in "abAC", a is 2 and b is 0; place 0 fails on 'b', b runs out, and 2 is returned. A
    // first character without a second case leaves b unused, so no place is tried twice.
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
    // Searching "CAR" in "CARTER CAR" gives place 0 and end 3; the 'T' there rejects it, and the
    // later CAR is not tried.
    const size_t end = *p + search.size();
    if (*p > 0 && is_word_char(static_cast<unsigned char>(text[*p - 1]))) return std::nullopt;
    if (end < text.size() && is_word_char(static_cast<unsigned char>(text[end]))) return std::nullopt;
    return p;
}

TextScan::TextScan(std::string_view text, bool match_case) {
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // 'K' (4Bh) and 'k' (6Bh) both become 6Bh under the mask. Other bytes get mask 0, since
        // 20h would make '@' (40h) equal to '`' (60h).
        const uint8_t m = (letter && !match_case) ? 0x20 : 0;
        mask_.push_back(m);
        target_.push_back(static_cast<uint8_t>(c | m));
    }
}

// The caller must make sure that target_.size() bytes can be read from q.
bool TextScan::at(const uint8_t* q) const {
    for (size_t j = 0; j < target_.size(); ++j)
        if ((q[j] | mask_[j]) != target_[j]) return false;
    return true;
}

// Places are first sifted many at a time on the text's first and last bytes (with the mask, a
// letter's two cases are one byte: a byte with 20h set is a-z only when it was a-z or A-Z);
// the few places through both are compared whole.
size_t TextScan::next(const uint8_t* p, size_t n, size_t from) const {
    const size_t size = target_.size();
    if (size == 0 || n < size) return none;
    const size_t last = n - size;  // the last place the text fits
    const size_t k = size - 1;
    size_t i = from;
#if defined(__SSE2__)
    const __m128i m0 = _mm_set1_epi8(static_cast<char>(mask_[0])), t0 = _mm_set1_epi8(static_cast<char>(target_[0]));
    const __m128i mk = _mm_set1_epi8(static_cast<char>(mask_[k])), tk = _mm_set1_epi8(static_cast<char>(target_[k]));
    auto sift = [&](const uint8_t* q) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + k));
        return static_cast<uint32_t>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, m0), t0), _mm_cmpeq_epi8(_mm_or_si128(b, mk), tk))));
    };
    // The furthest byte read is i + 31 + k, which this bound keeps within n. With n = 100 and a
    // text of 5, last is 95 and k is 4, so the block at 64 ends on byte 99.
    for (; i + 32 <= last + 1; i += 32) {
        // Clearing the lowest set bit each time takes the hits in rising order, so the first full
        // match is the earliest.
        for (uint32_t hits = sift(p + i) | sift(p + i + 16) << 16; hits != 0; hits &= hits - 1) {
            const size_t j = i + static_cast<size_t>(__builtin_ctz(hits));
            if (at(p + j)) return j;
        }
    }
#else
    using Lanes = uint8_t __attribute__((vector_size(16)));
    Lanes m0, t0, mk, tk;
    std::memset(&m0, mask_[0], sizeof m0);
    std::memset(&t0, target_[0], sizeof t0);
    std::memset(&mk, mask_[k], sizeof mk);
    std::memset(&tk, target_[k], sizeof tk);
    for (; i + sizeof(Lanes) <= last + 1; i += sizeof(Lanes)) {
        Lanes a, b;
        std::memcpy(&a, p + i, sizeof a);
        std::memcpy(&b, p + i + k, sizeof b);
        const auto hit = ((a | m0) == t0) & ((b | mk) == tk);
        uint64_t w[2];
        static_assert(sizeof w == sizeof hit);
        std::memcpy(w, &hit, sizeof w);
        if ((w[0] | w[1]) == 0) continue;
        // A hit somewhere in the block leads to a full compare of all 16 places, so the lane order
        // within w does not matter.
        for (size_t j = 0; j < sizeof(Lanes); ++j)
            if (at(p + i + j)) return i + j;
    }
#endif
    // Takes the places left over when a whole block no longer fits; a from beyond last falls
    // through to none.
    for (; i <= last; ++i)
        if (at(p + i)) return i;
    return none;
}

model::MatchOptions search_match_options(uint16_t flags) {
    return {(flags & model::pf_search_case) != 0, (flags & model::pf_search_words) != 0};
}

}  // namespace zemra
