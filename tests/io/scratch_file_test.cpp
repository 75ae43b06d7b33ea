// The scratch file: records read back in order as often as asked, across
// its buffer, and a cleared file holds only what came after.
#include "io/scratch_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

namespace {

using namespace dxftzp;

// Record i: 12 bytes from its number (more records than one buffer holds).
void recordOf(uint32_t i, unsigned char* out) {
    for (int k = 0; k < 12; ++k) out[k] = static_cast<unsigned char>((i * 31u + 7u * k) >> (k % 3));
}

// Reads `count` records from the start and says whether each is record i.
bool readsBack(ScratchFile& s, uint32_t count, uint32_t offset) {
    rewindScratch(s);
    for (uint32_t i = 0; i < count; ++i) {
        unsigned char want[12], got[12];
        recordOf(i + offset, want);
        readScratch(s, got, sizeof got);
        for (int k = 0; k < 12; ++k)
            if (got[k] != want[k]) return false;
    }
    return !s.failed;
}

TEST(ScratchFile, RewoundAgainReadsTheSameRecords) {
    ScratchFile s;
    s.file = std::tmpfile();
    ASSERT_NE(s.file, nullptr);
    const uint32_t count = 3 * sizeof s.buffer / 12 + 5;
    for (uint32_t i = 0; i < count; ++i) {
        unsigned char r[12];
        recordOf(i, r);
        appendScratch(s, r, sizeof r);
    }
    EXPECT_EQ(scratchSize(s), uint64_t{count} * 12);
    // Rewinding after reading, part of the way or all of it, goes back to
    // the start; it writes nothing over the records.
    for (uint32_t part : {count / 3, count, count / 2 + 7, count})
        EXPECT_TRUE(readsBack(s, part, 0)) << part;
    EXPECT_TRUE(readsBack(s, count, 0));
    // Cleared, it takes fresh records and reads them back.
    clearScratch(s);
    for (uint32_t i = 0; i < 100; ++i) {
        unsigned char r[12];
        recordOf(i + 1000, r);
        appendScratch(s, r, sizeof r);
    }
    EXPECT_TRUE(readsBack(s, 100, 1000));
    EXPECT_TRUE(readsBack(s, 100, 1000));
}

}  // namespace
