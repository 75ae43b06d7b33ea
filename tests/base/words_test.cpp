// The word operations, each against a plain byte loop: the covering words of
// every length up to a few words, the test for a byte in a word, and equality
// of short byte strings against memcmp.
#include "base/words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using dxftzp::visitCoveringWords;

std::vector<uint64_t> coveringWords(const char* bytes, std::size_t n) {
    std::vector<uint64_t> words;
    visitCoveringWords(
        n,
        [&words](uint64_t w) {
            words.push_back(w);
            return true;
        },
        bytes);
    return words;
}

// A byte changes the words exactly when it is one of the n bytes; the words
// read only those bytes (a copy of exactly n bytes gives the same words).
TEST(CoveringWords, EveryByteCountsAndNoneBeyond) {
    std::string text;
    for (int i = 0; i < 48; ++i) text += static_cast<char>('A' + i);
    for (std::size_t n = 0; n <= 40; ++n) {
        const std::vector<uint64_t> words = coveringWords(text.data(), n);
        EXPECT_EQ(words.size(), n == 0 ? 0u : n < 8 ? 1u : (n + 7) / 8) << n;
        std::vector<char> exact(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(coveringWords(exact.data(), n), words) << n;
        for (std::size_t at = 0; at < text.size(); ++at) {
            std::string changed = text;
            changed[at] ^= 0x5A;
            EXPECT_EQ(coveringWords(changed.data(), n) != words, at < n) << n << " " << at;
        }
    }
}

TEST(CoveringWords, StopsAtTheFirstVisitThatSaysNo) {
    const char text[40] = {};
    for (std::size_t n : {0u, 3u, 5u, 8u, 9u, 40u}) {
        int calls = 0;
        bool all = visitCoveringWords(
            n, [&calls](uint64_t) { return ++calls == 0; }, text);
        EXPECT_EQ(all, n == 0) << n;
        EXPECT_EQ(calls, n == 0 ? 0 : 1) << n;
    }
}

bool holdsByLoop(uint64_t word, unsigned char b) {
    unsigned char bytes[8];
    std::memcpy(bytes, &word, 8);
    for (unsigned char x : bytes)
        if (x == b) return true;
    return false;
}

uint64_t wordOf(const unsigned char (&bytes)[8]) {
    uint64_t w;
    std::memcpy(&w, bytes, 8);
    return w;
}

// Every byte value at every place, among neighbours that borrow and carry
// (b plus or minus 1, its top bit flipped, 0, 0xFF); then random words.
TEST(WordHoldsByte, AgreesWithAByteLoop) {
    for (int value = 0; value < 256; ++value) {
        const unsigned char b = static_cast<unsigned char>(value);
        for (unsigned char fill :
             {static_cast<unsigned char>(b + 1), static_cast<unsigned char>(b - 1),
              static_cast<unsigned char>(b ^ 0x80), static_cast<unsigned char>(0),
              static_cast<unsigned char>(0xFF)}) {
            if (fill == b) continue;
            unsigned char bytes[8];
            std::memset(bytes, fill, 8);
            EXPECT_FALSE(dxftzp::wordHoldsByte(wordOf(bytes), b)) << value << " " << unsigned{fill};
            for (int at = 0; at < 8; ++at) {
                std::memset(bytes, fill, 8);
                bytes[at] = b;
                EXPECT_TRUE(dxftzp::wordHoldsByte(wordOf(bytes), b))
                    << value << " " << unsigned{fill} << " " << at;
            }
        }
    }
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        uint64_t word = random();
        unsigned char b = static_cast<unsigned char>(random());
        ASSERT_EQ(dxftzp::wordHoldsByte(word, b), holdsByLoop(word, b))
            << word << " " << unsigned{b};
    }
}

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
                      std::memcmp(base.data(), beyond.data(), n) == 0)
                << n;
        }
    }
}

}  // namespace
