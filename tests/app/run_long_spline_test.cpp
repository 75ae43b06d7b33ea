// A SPLINE of more fit points than the converter holds in memory: the points
// go to a scratch file as they are read, and the run writes exactly the
// bytes it writes when it holds them all, whether the spline is open or
// closed, has end directions, lies in a block, or reaches beyond the
// header's extents (so that its box decides a reading read again).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/run.h"
#include "test_support.h"

namespace {

using namespace testing_support;
using Groups = std::vector<std::pair<int, std::string>>;

const char* const kSettings = "E 001 002 001 WAND\nA TEIL\nP 007\n";

// Fit points along a wave of 3000 points; `reach` scales it (above 1 it
// passes the header's extents of 100); point 1200's x does not parse (it
// keeps the x before), points 40 to 44 repeat, and a closed one (flags 1)
// ends on its first point.  Their z (0 to 6) counts under a tilted INSERT.
Groups spline(double reach, const char* flags, bool directions) {
    Groups g{{0, "SPLINE"}, {8, "WAND"}, {70, flags}, {71, "3"}, {74, "3000"}};
    if (directions) g.insert(g.end(), {{12, "0.0"}, {22, "1.0"}, {13, "1.0"}, {23, "-0.5"}});
    for (int i = 0; i < 3000; ++i) {
        int k = i >= 40 && i <= 44 ? 40 : i;
        if (i == 2999 && flags[0] == '1') k = 0;
        double a = 0.004 * k;
        std::string x = std::to_string(reach * (50 + 45 * std::sin(3 * a))),
                    y = std::to_string(reach * (50 + 45 * std::sin(2 * a + 0.5)));
        g.insert(g.end(), {{11, i == 1200 ? "x" : x}, {21, y}, {31, std::to_string(i % 7)}});
    }
    return g;
}

struct Output {
    int exitCode;
    std::string console, tzp;
};

Output convert(const std::string& drawing, std::size_t held) {
    dxftzp::RunHooks hooks;
    hooks.heldFitPoints = held;
    PlanRun r = convertPlan(drawing, kSettings, {}, hooks);
    return {r.run.exitCode, r.run.console, r.tzp};
}

TEST(LongSpline, SpilledFitPointsWriteTheBytesOfHeldOnes) {
    Groups block{{0, "BLOCK"}, {2, "TEIL"}, {70, "0"}, {10, "0"}, {20, "0"}};
    Groups inBlock = spline(0.5, "8", true);
    block.insert(block.end(), inBlock.begin(), inBlock.end());
    block.push_back({0, "ENDBLK"});
    Groups insert{{0, "INSERT"}, {8, "WAND"}, {2, "TEIL"}, {10, "10"}, {20, "5"},
                  {41, "1.5"},   {42, "0.75"}, {50, "30"}};
    Groups tilted = insert;
    tilted.insert(tilted.end(), {{210, "0.0"}, {220, "0.6"}, {230, "0.8"}});
    struct Case {
        const char* name;
        std::string drawing;
        bool widened;  // the extents are read from the points
    };
    const Case cases[] = {
        {"open", drawingWithEntities(spline(1, "8", false)), false},
        {"open with directions", drawingWithEntities(spline(1, "8", true)), false},
        {"closed on its first point", drawingWithEntities(spline(1, "11", false)), false},
        {"beyond the header's extents", drawingWithEntities(spline(1.6, "8", false)), true},
        {"in a block, beyond them", drawingWithBlocks(block, insert), true},
        {"in a block under a tilted INSERT", drawingWithBlocks(block, tilted), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Output held = convert(c.drawing, 1u << 20);
        ASSERT_EQ(held.exitCode, 0) << held.console;
        ASSERT_GT(held.tzp.size(), 1000u);
        EXPECT_EQ(held.console.find("neu bestimmt") != std::string::npos, c.widened);
        for (std::size_t limit : {std::size_t{2}, std::size_t{7}, std::size_t{1000}}) {
            Output spilled = convert(c.drawing, limit);
            EXPECT_EQ(spilled.exitCode, 0) << limit;
            EXPECT_EQ(spilled.console, held.console) << limit;
            EXPECT_TRUE(spilled.tzp == held.tzp) << "held " << limit << ": the files differ";
        }
    }
}

}  // namespace
