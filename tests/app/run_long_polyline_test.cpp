// A lightweight polyline of more vertices than the converter holds in memory:
// whole runs give exactly the bytes of the equivalent POLYLINE, VERTEX …,
// SEQEND sequence, also in a mirrored plane, where the vertices come back
// from the scratch file only at the polyline's end.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "geometry/geometry.h"
#include "test_support.h"

namespace {

using namespace testing_support;
using Groups = std::vector<std::pair<int, std::string>>;

const char* const kSettings = "E 001 002 001 WAND\nL 005 STRICH\nP 007\n";

// Vertex i: on a grid of 100 by 100 drawing units (or wider than the header's
// extents, so that the drawing is read a second time), a bulge on every third
// (but on the last of a row, whose arc back to the row's start would reach
// beyond the header's extents),
// and from vertex 3000 on (in the first block written to the scratch file)
// the line type STRICH instead of the layer's.
struct Vertex {
    std::string x, y, bulge;
    bool ownLineType;
};

std::vector<Vertex> vertices(std::size_t count, int sign, int spread) {
    std::vector<Vertex> v;
    for (std::size_t i = 0; i < count; ++i)
        v.push_back(
            {std::to_string(sign * spread * static_cast<int>(i % 100)) + ".5",
             std::to_string(i / 100) + ".25",
             i % 3 == 0 && i % 100 != 99 ? std::to_string(sign * 0.125 * static_cast<double>(i % 7 + 1)) : "",
             i == 3000});
    return v;
}

std::string lightweight(const std::vector<Vertex>& vs, const Groups& normal) {
    Groups g{{0, "LWPOLYLINE"}, {8, "WAND"}, {90, std::to_string(vs.size())}, {70, "1"}};
    for (const Vertex& v : vs) {
        g.insert(g.end(), {{10, v.x}, {20, v.y}});
        if (!v.bulge.empty()) g.push_back({42, v.bulge});
        if (v.ownLineType) g.push_back({6, "STRICH"});
    }
    g.insert(g.end(), normal.begin(), normal.end());
    return drawingWithEntities(g);
}

std::string polyline(const std::vector<Vertex>& vs, const Groups& normal) {
    Groups g{{0, "POLYLINE"}, {8, "WAND"}, {66, "1"}, {70, "1"}};
    g.insert(g.end(), normal.begin(), normal.end());
    for (const Vertex& v : vs) {
        // Without a group 8 a vertex keeps the type number of the one before.
        g.insert(g.end(), {{0, "VERTEX"}, {10, v.x}, {20, v.y}});
        if (!v.bulge.empty()) g.push_back({42, v.bulge});
        if (v.ownLineType) g.push_back({6, "STRICH"});
    }
    g.push_back({0, "SEQEND"});
    return drawingWithEntities(g);
}

struct Output {
    int exitCode;
    std::string console, tzp;
};

Output convert(const std::string& drawing, const char* option) {
    std::vector<std::string> options;
    if (*option != '\0') options.push_back(option);
    PlanRun r = convertPlan(drawing, kSettings, options);
    return {r.run.exitCode, r.run.console, r.tzp};
}

TEST(LongLightweightPolyline, GivesTheBytesOfTheEquivalentPolyline) {
    const std::size_t count = 2 * dxftzp::kHeldVertices + 100;
    const struct {
        const char* name;
        int sign;    // of x and bulge in the entity's own plane
        int spread;  // 1: inside the header's extents
        Groups normal;
    } planes[] = {
        {"the drawing's plane", 1, 1, {}},
        {"mirrored", -1, 1, {{210, "0"}, {220, "0"}, {230, "-1"}}},
        {"mirrored, read again with wider extents", -1, 3, {{210, "0"}, {220, "0"}, {230, "-1"}}},
    };
    for (const auto& p : planes) {
        std::vector<Vertex> vs = vertices(count, p.sign, p.spread);
        for (const char* option : {"", "-t"}) {
            SCOPED_TRACE(std::string(p.name) + " " + option);
            Output light = convert(lightweight(vs, p.normal), option);
            Output heavy = convert(polyline(vs, p.normal), option);
            EXPECT_EQ(light.exitCode, 0);
            EXPECT_EQ(light.console, heavy.console);
            EXPECT_TRUE(light.tzp == heavy.tzp);
            // Every vertex arrived, and only the wide one widened the extents.
            if (*option == '\0') {
                EXPECT_NE(light.console.find("Punkte: " + std::to_string(count) + "\n"),
                          std::string::npos)
                    << light.console;
            }
            EXPECT_EQ(light.console.find("neu bestimmt") != std::string::npos, p.spread != 1);
        }
    }
}

}  // namespace
