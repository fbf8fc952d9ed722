// Text helpers for the fixed-size, zero-terminated fields and the keys that every part uses.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace screen {

// Only a-z become A-Z; other keys and bytes of 128 and above stay as they are.
constexpr int upper_key(int k) { return (k >= 'a' && k <= 'z') ? k - 'a' + 'A' : k; }

inline std::string upper_text(std::string_view text) {
    std::string up(text);
    for (char& c : up) c = static_cast<char>(upper_key(static_cast<unsigned char>(c)));
    return up;
}

// Copies text into a fixed field of size bytes, cut to fit and always terminated.
inline void copy_field(char* dst, size_t size, std::string_view text) {
    if (size == 0) return;
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(dst, text.data(), n);
    dst[n] = 0;
}
template <size_t N>
void copy_field(char (&dst)[N], std::string_view text) {
    copy_field(dst, N, text);
}

// The text of a field of at most n characters, which need not be terminated.
inline std::string field_text(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

}  // namespace screen
