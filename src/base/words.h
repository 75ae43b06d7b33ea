// Equality of short byte strings without a library call: names and keywords
// are a few characters long, and a call to memcmp for each costs more than
// the comparison itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dxftzp {

// Whether the n bytes at a and at b are equal; only those bytes are read.
inline bool equalBytes(const char* a, const char* b, std::size_t n) {
    if (n >= 8) {
        uint64_t x, y;
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) return false;
        }
        std::memcpy(&x, a + n - 8, 8);  // the last word overlaps the one before it
        std::memcpy(&y, b + n - 8, 8);
        return x == y;
    }
    if (n >= 4) {
        uint32_t x1, y1, x2, y2;
        std::memcpy(&x1, a, 4);
        std::memcpy(&y1, b, 4);
        std::memcpy(&x2, a + n - 4, 4);
        std::memcpy(&y2, b + n - 4, 4);
        return ((x1 ^ y1) | (x2 ^ y2)) == 0;
    }
    if (n == 0) return true;
    // One, two or three bytes: the first, the middle and the last cover them.
    return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
}

}  // namespace dxftzp
