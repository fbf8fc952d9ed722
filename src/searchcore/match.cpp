#include "searchcore/match.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

TextScan::TextScan(std::string_view text, bool match_case) {
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const uint8_t m = (letter && !match_case) ? 0x20 : 0;
        mask_.push_back(m);
        target_.push_back(static_cast<uint8_t>(c | m));
    }
}

bool TextScan::occurs_at(const uint8_t* q) const {
    for (size_t j = 0; j < target_.size(); ++j)
        if ((q[j] | mask_[j]) != target_[j]) return false;
    return true;
}

// Places are first sifted many at a time on the text's first and last bytes (with the mask, a
// letter's two cases are one byte: a byte with 20h set is a-z only when it was a-z or A-Z);
// the few places through both are compared whole. From `i` on; the places sifted end where a
// whole step of lanes no longer fits, and `i` is left there.
#if defined(__x86_64__)

namespace {

template <class Take>
bool each_hit(uint64_t hits, size_t base, Take take) {
    for (; hits != 0; hits &= hits - 1)
        if (take(base + static_cast<size_t>(__builtin_ctzll(hits)))) return true;
    return false;
}

__attribute__((target("avx2"))) size_t sift_avx2(const TextScan& s, const uint8_t* p, size_t& i, size_t end,
                                                 const uint8_t* mask, const uint8_t* target, size_t k) {
    const __m256i m0 = _mm256_set1_epi8(static_cast<char>(mask[0])),
                  t0 = _mm256_set1_epi8(static_cast<char>(target[0]));
    const __m256i mk = _mm256_set1_epi8(static_cast<char>(mask[k])),
                  tk = _mm256_set1_epi8(static_cast<char>(target[k]));
    size_t found = TextScan::none;
    for (; i + 64 <= end; i += 64) {
        // (No lambda here: it would not be compiled for the function's instruction set.)
        const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + k));
        const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32 + k));
        const auto h0 = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_or_si256(a0, m0), t0), _mm256_cmpeq_epi8(_mm256_or_si256(b0, mk), tk))));
        const auto h1 = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_or_si256(a1, m0), t0), _mm256_cmpeq_epi8(_mm256_or_si256(b1, mk), tk))));
        const uint64_t hits = h0 | static_cast<uint64_t>(h1) << 32;
        if (hits && each_hit(hits, i, [&](size_t j) { return s.occurs_at(p + j) && (found = j, true); })) return found;
    }
    return found;
}

size_t sift_sse2(const TextScan& s, const uint8_t* p, size_t& i, size_t end, const uint8_t* mask, const uint8_t* target,
                 size_t k) {
    const __m128i m0 = _mm_set1_epi8(static_cast<char>(mask[0])), t0 = _mm_set1_epi8(static_cast<char>(target[0]));
    const __m128i mk = _mm_set1_epi8(static_cast<char>(mask[k])), tk = _mm_set1_epi8(static_cast<char>(target[k]));
    auto sift = [&](const uint8_t* q) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + k));
        return static_cast<uint32_t>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, m0), t0), _mm_cmpeq_epi8(_mm_or_si128(b, mk), tk))));
    };
    size_t found = TextScan::none;
    for (; i + 32 <= end; i += 32) {
        const uint64_t hits = sift(p + i) | sift(p + i + 16) << 16;
        if (hits && each_hit(hits, i, [&](size_t j) { return s.occurs_at(p + j) && (found = j, true); })) return found;
    }
    return found;
}

// Asked while the program starts: the processor's features are read first, whatever the
// order of start-up code.
bool use_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

}  // namespace

#endif

size_t TextScan::next(const uint8_t* p, size_t n, size_t from) const {
    const size_t size = target_.size();
    if (size == 0 || n < size) return none;
    const size_t last = n - size;  // the last place the text fits
    size_t i = from;
#if defined(__x86_64__)
    // Places i to last + 1 (exclusive) are sifted in steps; the end of each step's lanes stays
    // within the n bytes, as the last byte read is at place + size - 1.
    const size_t end = last + 1;
    const size_t k = size - 1;
    const size_t hit = use_avx2 ? sift_avx2(*this, p, i, end, mask_.data(), target_.data(), k)
                                : sift_sse2(*this, p, i, end, mask_.data(), target_.data(), k);
    if (hit != none) return hit;
#endif
    for (; i <= last; ++i)
        if (occurs_at(p + i)) return i;
    return none;
}

bool text_scan_wide_lanes(bool wide) {
#if defined(__x86_64__)
    const bool was = use_avx2;
    use_avx2 = wide && __builtin_cpu_supports("avx2");
    return was;
#else
    (void)wide;
    return false;
#endif
}

model::MatchOptions search_match_options(model::SearchFlags flags) {
    return {flags.has(model::SearchFlag::match_case), flags.has(model::SearchFlag::whole_words)};
}

}  // namespace zemra
