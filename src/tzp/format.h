// The number forms of the TZP file: a triple of base-100 digits, each plus 50,
// and the single attribute byte of a level, colour or point type.
#pragma once

#include <cstdint>

namespace dxftzp {

// Three bytes, most significant digit first.  Digits are taken modulo 256, so
// values of a million and more wrap as the file format has always had them.
inline void encodeTriple(uint32_t n, unsigned char out[3]) {
    uint8_t high = static_cast<uint8_t>(n / 10000);
    uint8_t middle = static_cast<uint8_t>((n - 10000u * high) / 100);
    uint8_t low = static_cast<uint8_t>(n - 10000u * high - 100u * middle);
    out[0] = static_cast<unsigned char>(high + 50);
    out[1] = static_cast<unsigned char>(middle + 50);
    out[2] = static_cast<unsigned char>(low + 50);
}

inline unsigned char attributeByte(uint32_t n) { return static_cast<unsigned char>(n + 50); }

}  // namespace dxftzp
