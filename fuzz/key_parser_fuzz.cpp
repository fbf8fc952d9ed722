// The key parser on arbitrary terminal bytes with the ESC wait running out in between.
//
// Input: the first byte chooses the decoding (UTF-8, a single-byte locale, ISO 8859-1, the
// eight-bit meta key); then every byte is typed, except FFh, which lets the ESC wait run out,
// and FEh n, which lets n milliseconds pass.
// Checked: every key is a code of the PC keyboard; the parser never holds more than max_held
// bytes; the work per byte stays bounded; once the wait has run out nothing is held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/key_parser.h"
#include "host/keys.h"
#include "seeds.h"

namespace {

using host::KeyParser;

// The extended codes a PC keyboard gives (the BIOS's scan codes with 0 first).
bool pc_extended(int scan) {
    static const int ranges[][2] = {
        {1, 1},    {3, 3},     {14, 28},   {30, 41},   {43, 53},   {59, 68},   {71, 73},   {75, 75},   {77, 77},
        {79, 113}, {115, 141}, {145, 147}, {151, 153}, {155, 155}, {157, 157}, {159, 163}, {165, 165},
    };
    for (const auto& r : ranges)
        if (scan >= r[0] && scan <= r[1]) return true;
    return false;
}

bool known(int k) {
    if (k >= 1 && k <= 255) return true;  // an ordinary character (never a bare 0)
    return host::key::is_ext(k) && k < 0x200 && pc_extended(host::key::scan(k));
}

void fail(const char* what) {
    std::fprintf(stderr, "key parser: %s\n", what);
    std::abort();
}

host::Decoding decoding_for(uint8_t b) {
    switch (b % 4) {
        case 0: return host::InputEncoding::utf8;
        case 1: {
            host::Decoding d(host::InputEncoding::single_byte);
            d.has_table = true;  // the C locale: no characters above 7Fh
            return d;
        }
        case 2: return host::InputEncoding::single_byte;  // ISO 8859-1
        default: return host::InputEncoding::meta8;
    }
}

std::vector<std::string> seeds() {
    const std::string wait = "\xff";
    std::vector<std::string> s = {
        std::string("\x00", 1) + "hello\r\x1b[A\x1b[1;5D\x1bOP\x1b[24;2~\x1b[[A" + wait,
        std::string("\x00", 1) + std::string(3000, '\x1b') + wait,                            // an ESC flood
        std::string("\x00", 1) + "\x1b\x1bx\x1b\x1b\x1b\x1bx\x1b\x1b[A" + wait,               // merged ESCs
        std::string("\x00", 1) + "\x1b]11;rgb:0000/0000/0000\x1b\\a\x1bP1$r0m\x1b\\" + wait,  // replies
        std::string("\x00", 1) + "\x1b]52;c;" + std::string(500, 'Q') + "\x07z" + wait,
        std::string("\x00", 1) + "\x1b[?62;22c\x1b[1;2$y\x1b[2 q\x1b_Gi=1\x1b\\\x1b^x\x07\x1bXy\x1b\\" + wait,
        std::string("\x00", 1) + "\x1b[" + std::string(200, '1') + "~" + wait,  // a parameter flood
        std::string("\x01", 1) + "\xc5\xa1\xd8\xa7\xc3\xa9\xf8" + wait,         // UTF-8 under C
        std::string("\x02", 1) + "\xe9\xfc" + wait,
        std::string("\x03", 1) + "\xf8\xe1\x1b\xf8" + wait,  // eight-bit meta
        std::string("\x00", 1) +
            "\x1b\xfe\x14[\xfe\x14"
            "A\x1b\xfe\x30x" +
            wait,  // pieces, timed out
        std::string("\x00", 1) + "\xe2\x94\xe2\x82\xac\xf0\x9f\x98\x80\xe2" + wait,
    };
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zm_fuzz::write_seeds_if_asked(seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    KeyParser p(decoding_for(data[0]));
    uint64_t typed = 0, waits = 0;
    const auto check = [&] {
        if (p.held() > KeyParser::max_held) fail("holds more than max_held bytes");
        if (p.wait_ms() > KeyParser::default_esc_wait_ms) fail("waits longer than the ESC wait");
        // Each parse looks at no more than max_held bytes and either ends a key or stops; each
        // byte and each wait starts at most one more parse.
        if (p.work() > KeyParser::max_held * (2 * typed + waits) + typed) fail("work per byte is unbounded");
        for (int k = p.next_key(); k >= 0; k = p.next_key())
            if (!known(k)) fail("a key that is no PC key code");
    };
    for (std::size_t i = 1; i < size; ++i) {
        const uint8_t b = data[i];
        if (b == 0xFF) {
            p.elapse(KeyParser::default_esc_wait_ms);
            ++waits;
        } else if (b == 0xFE && i + 1 < size) {
            p.elapse(data[++i]);
            ++waits;
        } else {
            p.add(b);
            ++typed;
        }
        check();
    }
    p.elapse(KeyParser::default_esc_wait_ms);
    ++waits;
    check();
    if (p.held() != 0 || p.wait_ms() != -1) fail("bytes held after the wait ran out");
    return 0;
}
