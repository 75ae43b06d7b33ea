// Equality of short byte strings, against memcmp: every length up to a few
// words, a difference at every place, and strings that are equal.
#include "base/words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(EqualBytes, AgreesWithMemcmpAtEveryLengthAndPlace) {
    const std::string base = "ENTITIES-LWPOLYLINE-A_VERY_LONG_LAYER_NAME";
    for (std::size_t n = 0; n <= base.size(); ++n) {
        std::string same = base;
        EXPECT_TRUE(dxftzp::equalBytes(base.data(), same.data(), n)) << n;
        for (std::size_t at = 0; at < n; ++at) {
            std::string other = base;
            other[at] ^= 0x20;
            EXPECT_FALSE(dxftzp::equalBytes(base.data(), other.data(), n)) << n << " " << at;
        }
        // A difference beyond the n bytes does not count.
        if (n < base.size()) {
            std::string beyond = base;
            beyond[n] ^= 0x20;
            EXPECT_EQ(dxftzp::equalBytes(base.data(), beyond.data(), n),
                      std::memcmp(base.data(), beyond.data(), n) == 0) << n;
        }
    }
}

}  // namespace
