// The paged scratch file: what was appended reads back at any place, across
// pages, from the cache, from the file and from the append buffer alike.
#include "io/paged_scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace dxftzp;

unsigned char byteAt(uint64_t offset) {
    return static_cast<unsigned char>((offset * 7919u) >> 3);
}

TEST(PagedScratch, ReadsBackAnywhereWhileItGrows) {
    PagedScratch s;
    openPagedScratch(s, std::tmpfile());
    std::mt19937 random(5);
    // More than the cache holds, appended in pieces of all sizes, read between the appends.
    const uint64_t total = 3 * PagedScratch::kPages * PagedScratch::kPageSize + 123;
    std::vector<unsigned char> piece;
    while (pagedSize(s) < total) {
        std::size_t n = random() % 70000;
        piece.resize(n);
        for (std::size_t i = 0; i < n; ++i) piece[i] = byteAt(pagedSize(s) + i);
        appendPaged(s, piece.data(), n);
        for (int k = 0; k < 20; ++k) {
            uint64_t at = random() % pagedSize(s);
            std::size_t size = static_cast<std::size_t>(std::min<uint64_t>(
                random() % 3 == 0 ? random() % 100000 : random() % 300, pagedSize(s) - at));
            std::vector<unsigned char> got(size);
            readPaged(s, at, got.data(), size);
            for (std::size_t i = 0; i < size; ++i)
                ASSERT_EQ(got[i], byteAt(at + i)) << "offset " << at + i;
            std::size_t available = 0;
            const unsigned char* direct = pagedBytesAt(s, at, available);
            ASSERT_GE(available, 1u);
            EXPECT_EQ(*direct, byteAt(at));
        }
    }
    EXPECT_FALSE(s.failed);
}

TEST(PagedScratch, AFailedWriteIsNotedAndReadsGiveZeros) {
    std::FILE* readOnly = std::fopen("/dev/null", "rb");
    ASSERT_NE(readOnly, nullptr);
    PagedScratch s;
    openPagedScratch(s, readOnly);
    std::vector<unsigned char> bytes(PagedScratch::kPageSize + 10, 0xAB);
    appendPaged(s, bytes.data(), bytes.size());
    EXPECT_TRUE(s.failed);
    unsigned char got[4] = {1, 2, 3, 4};
    readPaged(s, 0, got, sizeof got);
    EXPECT_EQ(got[0] | got[1] | got[2] | got[3], 0);
}

}  // namespace
