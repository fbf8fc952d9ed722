// The text matcher on arbitrary bytes: every answer must be a real occurrence under the folding
// rules, the first one, and a whole-word answer must be that first occurrence with no letter
// or digit beside it. The scan over many records finds every occurrence, in turn.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "searchcore/match.h"

namespace {

unsigned char fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }
bool word_char(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool occurs_at(std::string_view t, std::string_view s, size_t p, bool match_case) {
    if (p + s.size() > t.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto a = static_cast<unsigned char>(t[p + i]), b = static_cast<unsigned char>(s[i]);
        if (match_case ? a != b : fold(a) != fold(b)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t split = data[0] % size;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), split);
    const std::string_view search(reinterpret_cast<const char*>(data + 1 + split), size - 1 - split);
    for (const bool match_case : {false, true}) {
        const auto p = zemra::match_text(text, search, {match_case, false});
        std::optional<size_t> first;
        if (match_case || !search.empty())
            for (size_t i = 0; i + search.size() <= text.size() && !first; ++i)
                if (occurs_at(text, search, i, match_case)) first = i;
        if (p != first) std::abort();
        const auto w = zemra::match_text(text, search, {match_case, true});
        if (w) {
            if (w != first) std::abort();
            const size_t end = *w + search.size();
            if ((*w > 0 && word_char(static_cast<unsigned char>(text[*w - 1]))) ||
                (end < text.size() && word_char(static_cast<unsigned char>(text[end]))))
                std::abort();
        } else if (first) {
            const size_t end = *first + search.size();
            const bool walled = (*first > 0 && word_char(static_cast<unsigned char>(text[*first - 1]))) ||
                                (end < text.size() && word_char(static_cast<unsigned char>(text[end])));
            if (!walled) std::abort();
        }
        // The scan over a run of bytes gives every occurrence in turn, with either lane width,
        // reading nothing past the bytes given (the copy is sized exactly).
        const std::vector<uint8_t> bytes(text.begin(), text.end());
        for (const bool wide : {true, false}) {
            const bool was = zemra::text_scan_wide_lanes(wide);
            const zemra::TextScan scan(search, match_case);
            size_t q = scan.next(bytes.data(), bytes.size(), 0);
            for (size_t i = 0; i + search.size() <= text.size(); ++i) {
                if (search.empty() || !occurs_at(text, search, i, match_case)) continue;
                if (q != i) std::abort();
                q = scan.next(bytes.data(), bytes.size(), i + 1);
            }
            if (q != zemra::TextScan::none) std::abort();
            zemra::text_scan_wide_lanes(was);
        }
    }
    return 0;
}
