// Rounding of drawing values to the signed 32-bit integers of the output.
//
// Any double may be given: the answer is defined for every input, NaN and
// infinities included, and computed without undefined behaviour.
#pragma once

#include <cstdint>

namespace dxftzp {

// Rounds toward zero to a signed 32-bit integer: the low 32 bits of the
// 64-bit truncation, 0 for NaN, infinities and values beyond 64 bits.
inline int32_t trunc32(double v) {
    // NaN, infinities and magnitudes of 2^63 or more overflow 64 bits: 0.  (At
    // exactly -2^63 the low 32 bits are 0 as well.)
    if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) return 0;
    int64_t whole = static_cast<int64_t>(v);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

}  // namespace dxftzp
