// The HEADER section: extents and scale.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "walk_support.h"

namespace {

using namespace dxftzp;
using namespace sections_support;
using testing_support::groups;

TEST(Header, ExtentsAndScale) {
    struct Case {
        const char* purpose;
        std::vector<std::pair<int, std::string>> header;
        int32_t minX, minY, maxX, maxY;
        float scale;
    };
    const Case cases[] = {
        {"plain",
         {{9, "$EXTMIN"}, {10, "0"}, {20, "0"}, {9, "$EXTMAX"}, {10, "100"}, {20, "50"}},
         -1,
         -1,
         101,
         51,
         642.15686f},
        {"negative minima",
         {{9, "$EXTMIN"}, {10, "-3.7"}, {20, "-2.5"}, {9, "$EXTMAX"}, {10, "10.2"}, {20, "4.9"}},
         -4,
         -3,
         11,
         5,
         4366.6665f},
        {"exponent, and a value without a number",
         {{9, "$EXTMIN"},
          {10, "1.5E+02"},
          {20, "0"},
          {10, "abc"},
          {9, "$EXTMAX"},
          {10, "300"},
          {20, "x"}},
         149,
         -1,
         301,
         1,
         static_cast<float>(65500.0 / 152)},
        {"no extents",
         {{9, "$ACADVER"}, {1, "AC1009"}},
         99999999,
         99999999,
         0,
         0,
         static_cast<float>(65500.0 / -99999999)},
        {"extents beyond 32 bits",
         {{9, "$EXTMIN"}, {10, "1e20"}, {20, "0"}},
         -1,
         -1,
         0,
         0,
         static_cast<float>(65500.0 / 1)},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, std::string>> pairs{{0, "SECTION"}, {2, "HEADER"}};
        pairs.insert(pairs.end(), c.header.begin(), c.header.end());
        pairs.push_back({0, "ENDSEC"});
        Walked w = walk(groups(pairs));
        const DrawingExtents& e = w.walk->extents;
        EXPECT_EQ(e.minX, c.minX) << c.purpose;
        EXPECT_EQ(e.minY, c.minY) << c.purpose;
        EXPECT_EQ(e.maxX, c.maxX) << c.purpose;
        EXPECT_EQ(e.maxY, c.maxY) << c.purpose;
        EXPECT_EQ(e.scale, c.scale) << c.purpose;
    }
    EXPECT_EQ(static_cast<double>(642.15686f), 642.1568603515625);
}

// Lines are read where they lie in the 64 KB blocks, and value lines that no
// handler uses are passed over: the header pairs, among groups the header
// passes over, placed at every position around the end of the first block,
// with both line ends, read the same; so does the last pair of a file
// without a final line end or followed by 0x1A and more lines.
TEST(Header, PairsAnywhereAroundABlockEnd) {
    for (const std::string eol : {"\n", "\r\n"}) {
        auto pair = [&](const char* code, const std::string& value) {
            return std::string(code) + eol + value + eol;
        };
        for (std::size_t shift = 0; shift < 120; ++shift) {
            std::string d = pair("  0", "SECTION") + pair("  2", "HEADER");
            const std::size_t target = 65536 - 100 + shift;
            const std::size_t overhead = 3 + 2 * eol.size();
            while (d.size() + overhead + 200 + overhead + 1 < target)
                d += pair("999", std::string(200, 'x'));
            d += pair("999", std::string(target - d.size() - overhead, 'y'));
            d += pair("  9", "$EXTMIN") + pair(" 30", "7.5") + pair(" 10", "-3.7") +
                 pair(" 20", "-2.5") + pair("  9", "$EXTMAX") + pair(" 10", "10.2") +
                 pair(" 30", std::string(300, 'z')) + pair(" 20", "4.9") + pair("  0", "ENDSEC");
            if (shift % 3 == 1) d.resize(d.size() - eol.size());  // no line end after ENDSEC
            if (shift % 3 == 2) d += "\x1A" + pair("  0", "SECTION") + pair("  2", "HEADER");
            Walked w = walk(d);
            const DrawingExtents& e = w.walk->extents;
            SCOPED_TRACE("shift " + std::to_string(shift) + (eol.size() == 2 ? ", CR LF" : ", LF"));
            EXPECT_TRUE(e.headerEnded);
            EXPECT_EQ(e.minX, -4);
            EXPECT_EQ(e.minY, -3);
            EXPECT_EQ(e.maxX, 11);
            EXPECT_EQ(e.maxY, 5);
            EXPECT_EQ(w.console, "  Lese HEADER\n");
        }
    }
}

}  // namespace
