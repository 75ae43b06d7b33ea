/*
 * Cuts a number into base-100 digits by repeated division, so 123456 gives 12, 34, 56 and is
 * stored as 62, 84, 106.
 */
#include "output/encode.h"

namespace dxftzp {

void encodeTriple(uint32_t n, unsigned char out[3]) {
    uint8_t high = static_cast<uint8_t>(n / 10000);
    uint8_t middle = static_cast<uint8_t>((n - 10000u * high) / 100);
    uint8_t low = static_cast<uint8_t>(n - 10000u * high - 100u * middle);
    out[0] = static_cast<unsigned char>(high + 50);
    out[1] = static_cast<unsigned char>(middle + 50);
    out[2] = static_cast<unsigned char>(low + 50);
}

}  // namespace dxftzp
