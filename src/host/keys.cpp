/*
 * Turns a letter into its PC scan code by alphabet position: 'q' becomes 'Q', index 16, scan code
 * 16.
 */
#include "host/keys.h"

namespace host::key {

int alt_letter_scan(int ch) {
    static const unsigned char scans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (ch >= 'a' && ch <= 'z') ch -= 32;
    if (ch < 'A' || ch > 'Z') return 0;
    return scans[ch - 'A'];
}

}  // namespace host::key
