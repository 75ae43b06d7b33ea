// The number forms of the TZP file: a triple of base-100 digits, each plus 50,
// and the single attribute byte of a level, colour or point type.
#pragma once

#include <cstdint>

namespace dxftzp {

// Three bytes, most significant digit first.  Digits are taken modulo 256, so
// values of a million and more wrap as the file format has always had them.
void encodeTriple(uint32_t value, unsigned char out[3]);

inline unsigned char attributeByte(uint32_t n) { return static_cast<unsigned char>(n + 50); }

}  // namespace dxftzp
