// The number triple of the TZP file in both directions: the bytes of known
// values, wrapping of large ones, and the decoder against the encoder over
// the whole range and beyond.
#include "tzp/format.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

TEST(EncodeTriple, DigitsAndWrapping) {
    // Each byte is a base-100 digit plus 0x32: 65500 splits into 6, 55 and 0, giving 0x38, 0x69
    // and 0x32. The first digit may exceed 99 and wraps at 256, so 2560000 has the same bytes as
    // 0.
    const std::pair<uint32_t, std::string> cases[] = {
        {0, bytes({0x32, 0x32, 0x32})},           {99, bytes({0x32, 0x32, 0x95})},
        {100, bytes({0x32, 0x33, 0x32})},         {10000, bytes({0x33, 0x32, 0x32})},
        {65500, bytes({0x38, 0x69, 0x32})},       {999999, bytes({0x95, 0x95, 0x95})},
        {1000000, bytes({0x96, 0x32, 0x32})},     {2560000, bytes({0x32, 0x32, 0x32})},
        {4294967295u, bytes({0xEA, 0x7A, 0x91})},
    };
    for (const auto& c : cases) {
        unsigned char out[3];
        tzp::encodeTriple(c.first, out);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), c.second) << c.first;
    }
}

TEST(TzpTriple, DecodesWhatTheConverterEncodesModuloTheTripleRange) {
    // The bound lies above 2560000, so the loop meets every triple once and then the start of the
    // second cycle.
    for (uint32_t n = 0; n < 3000000; ++n) {
        unsigned char b[3];
        tzp::encodeTriple(n, b);
        uint32_t v = 0;
        ASSERT_TRUE(tzp::decodeTriple(b, v)) << n;
        ASSERT_EQ(v, n % tzp::kTripleModulus) << n;
    }
    for (uint32_t n : {4294967295u, 2147483648u, 123456789u}) {
        unsigned char b[3];
        tzp::encodeTriple(n, b);
        uint32_t v = 0;
        ASSERT_TRUE(tzp::decodeTriple(b, v));
        EXPECT_EQ(v, n % tzp::kTripleModulus) << n;
    }
}

TEST(TzpTriple, RefusesMiddleAndLastBytesThatAreNoDigits) {
    // Middle and last bytes must lie in 0x32 to 0x95, and 0x31 and 0x96 are the nearest values
    // outside. The first byte has no such case, since wrapping lets it take any value.
    const unsigned char cases[][3] = {{0x32, 0x31, 0x32}, {0x32, 0x96, 0x32}, {0x32, 0x32, 0x0D}};
    for (const auto& b : cases) {
        uint32_t v = 7;
        EXPECT_FALSE(tzp::decodeTriple(b, v));
    }
}

}  // namespace
