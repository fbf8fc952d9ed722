// The fixed-size text fields of the records: read up to their first zero or their end, written
// cut to fit and always ended.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace zemra {

// The text of a field of at most n bytes, which need not be ended by a zero.
inline std::string_view field_view(const char* p, size_t n) { return {p, strnlen(p, n)}; }
inline std::string field_string(const char* p, size_t n) { return std::string(field_view(p, n)); }

// Text into a field of N bytes: cut to N - 1 bytes and ended, the rest of the field kept.
template <size_t N>
void field_put(char (&dst)[N], std::string_view text) {
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(dst, text.data(), n);
    dst[n] = 0;
}

}  // namespace zemra
