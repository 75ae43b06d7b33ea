// A SPLINE of more fit points, control points, weights or knots than the
// converter holds in memory: the values go to scratch files as they are
// read, and the run writes exactly the bytes and the report it writes when it
// holds them all, whether the spline is open or closed, has end directions
// or weights, lies in a block, reaches beyond the header's extents (so that
// its box decides a reading read again), or is malformed far from its start.
#include <gtest/gtest.h>

#include <algorithm>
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

// Faults of a spline of control points, far from its start.
enum class Fault { None, KnotOrder, KnotCount, ZeroWeight };

// A clamped cubic of 3000 control points along the same wave, with weights
// when asked; a knot (1500) and a weight (2000) that do not parse repeat the
// value before them, and a control point's x (1200) keeps that of the point
// before.  With `fitToo`, fit points follow, which the curve does not use.
Groups controlSpline(double reach, bool weighted, Fault fault, bool fitToo = false) {
    const int n = 3000;
    Groups g{{0, "SPLINE"},
             {8, "WAND"},
             {70, weighted ? "12" : "8"},
             {71, "3"},
             {72, std::to_string(n + 4)},
             {73, std::to_string(n)}};
    int knots = n + 4 + (fault == Fault::KnotCount ? 1 : 0);
    for (int i = 0; i < knots; ++i) {
        int u = std::min(std::max(i - 3, 0), n - 3);
        if (fault == Fault::KnotOrder && i == n - 5) u -= 2;
        g.push_back({40, i == 1500 ? "u" : std::to_string(u)});
    }
    for (int i = 0; i < n; ++i) {
        double a = 0.004 * i;
        std::string x = std::to_string(reach * (50 + 45 * std::sin(3 * a))),
                    y = std::to_string(reach * (50 + 45 * std::sin(2 * a + 0.5)));
        g.insert(g.end(), {{10, i == 1200 ? "x" : x}, {20, y}, {30, std::to_string(i % 5)}});
        if (!weighted) continue;
        std::string w = fault == Fault::ZeroWeight && i == n - 40
                            ? "0"
                            : std::to_string(1 + 0.5 * std::sin(0.1 * i));
        g.push_back({41, i == 2000 ? "w" : w});
    }
    if (fitToo) {
        Groups fit = spline(reach, "8", false);
        g.insert(g.end(), fit.begin() + 5, fit.end());
    }
    return g;
}

// Many knots for a few control points: a spline the checks refuse.
Groups manyKnots() {
    Groups g{{0, "SPLINE"}, {8, "WAND"}, {70, "8"}, {71, "3"}};
    for (int i = 0; i < 5000; ++i) g.push_back({40, std::to_string(i)});
    for (int i = 0; i < 4; ++i)
        g.insert(g.end(), {{10, std::to_string(10 * i)}, {20, std::to_string(i % 2)}});
    return g;
}

struct Output {
    int exitCode;
    std::string console, report, tzp;
};

Output convert(const std::string& drawing, std::size_t held) {
    dxftzp::RunHooks hooks;
    hooks.heldSplineValues = held;
    PlanRun r = convertPlan(drawing, kSettings, {}, hooks);
    return {r.run.exitCode, r.run.console, r.run.errors, r.tzp};
}

// A block TEIL of these entities.
Groups blockOf(const Groups& entities) {
    Groups block{{0, "BLOCK"}, {2, "TEIL"}, {70, "0"}, {10, "0"}, {20, "0"}};
    block.insert(block.end(), entities.begin(), entities.end());
    block.push_back({0, "ENDBLK"});
    return block;
}

TEST(LongSpline, SpilledRunsWriteTheBytesOfHeldOnes) {
    Groups block = blockOf(spline(0.5, "8", true));
    Groups controlBlock = blockOf(controlSpline(0.5, true, Fault::None));
    Groups insert{{0, "INSERT"}, {8, "WAND"}, {2, "TEIL"}, {10, "10"}, {20, "5"},
                  {41, "1.5"},   {42, "0.75"}, {50, "30"}};
    Groups tilted = insert;
    tilted.insert(tilted.end(), {{210, "0.0"}, {220, "0.6"}, {230, "0.8"}});
    struct Case {
        const char* name;
        std::string drawing;
        bool widened;    // the extents are read from the points
        bool malformed;  // the spline is refused, and reported so
    };
    const Case cases[] = {
        {"open", drawingWithEntities(spline(1, "8", false)), false, false},
        {"open with directions", drawingWithEntities(spline(1, "8", true)), false, false},
        {"closed on its first point", drawingWithEntities(spline(1, "11", false)), false, false},
        {"beyond the header's extents", drawingWithEntities(spline(1.6, "8", false)), true, false},
        {"in a block, beyond them", drawingWithBlocks(block, insert), true, false},
        {"in a block under a tilted INSERT", drawingWithBlocks(block, tilted), true, false},
        {"control points", drawingWithEntities(controlSpline(1, false, Fault::None)), false, false},
        {"control points, weighted", drawingWithEntities(controlSpline(1, true, Fault::None)),
         false, false},
        {"control points beyond the header's extents",
         drawingWithEntities(controlSpline(1.6, true, Fault::None)), true, false},
        {"control points and fit points",
         drawingWithEntities(controlSpline(1, false, Fault::None, true)), false, false},
        {"control points in a block under a tilted INSERT", drawingWithBlocks(controlBlock, tilted),
         true, false},
        {"a knot out of order at the far end",
         drawingWithEntities(controlSpline(1, false, Fault::KnotOrder)), false, true},
        {"a knot too many", drawingWithEntities(controlSpline(1, false, Fault::KnotCount)), false,
         true},
        {"a zero weight at the far end",
         drawingWithEntities(controlSpline(1, true, Fault::ZeroWeight)), false, true},
        {"many knots for a few control points", drawingWithEntities(manyKnots()), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Output held = convert(c.drawing, 1u << 20);
        ASSERT_EQ(held.exitCode, 0) << held.console;
        EXPECT_EQ(held.report.find("Fehlerhafte Kurven") != std::string::npos, c.malformed);
        if (!c.malformed) {
            ASSERT_GT(held.tzp.size(), 1000u);
        }
        EXPECT_EQ(held.console.find("neu bestimmt") != std::string::npos, c.widened);
        for (std::size_t limit : {std::size_t{2}, std::size_t{7}, std::size_t{1000}}) {
            Output spilled = convert(c.drawing, limit);
            EXPECT_EQ(spilled.exitCode, 0) << limit;
            EXPECT_EQ(spilled.console, held.console) << limit;
            EXPECT_EQ(spilled.report, held.report) << limit;
            EXPECT_TRUE(spilled.tzp == held.tzp) << "held " << limit << ": the files differ";
        }
    }
}

}  // namespace
