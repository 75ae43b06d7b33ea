// Replaying kept block definitions: each drawing built from blocks converts
// to exactly the bytes of the same geometry drawn directly in ENTITIES.
#include "sections/block_replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testing_support;
using testing_support::Groups;
using testing_support::operator+;

// A names a block to draw as geometry, B one to add as a point. SYMBOL has both, while PUNKT has
// only a B record, so an INSERT of PUNKT in a reference stands for the bare point. ANDERS and
// *DIM12 are left out on purpose: their INSERTs must give nothing. A test that uses a new block
// name has to add its record here.
const char* const kSettings =
    "E 001 001 001 WAND\nE 002 003 002 0\nE 004 005 004 TUER\nL 006 DASHED\nL 007 STRICH\n"
    "A TEIL\nA SCHRAEG\nA KLEIN\nA MITTE\nA GROSS\nA SELBST\nA HIN\nA HER\nA SYMBOL\nB 009 SYMBOL\n"
    "B 009 PUNKT\nA KURVEN\nP 003\n";

// A drawing with extents 0,0 .. 100,100, these block definitions and these entities.
std::string drawing(const std::vector<Groups>& blocks, const Groups& entities) {
    // The definitions are joined in the given order, so a block may insert one that is defined
    // after it, as HIN does with HER.
    Groups definitions;
    for (const Groups& b : blocks) definitions.insert(definitions.end(), b.begin(), b.end());
    return drawingWithBlocks(definitions, entities);
}

// The base point (groups 10 and 20) is the spot of the block that lands on the insertion point.
// With base (1, 1) and an INSERT at (51, 41), the block's contents move by (50, 40).
Groups block(const std::string& name, const std::string& baseX, const std::string& baseY,
             const Groups& entities) {
    return Groups{{0, "BLOCK"}, {8, "0"},    {2, name}, {70, "0"},
                  {10, baseX},  {20, baseY}, {3, name}} +
           entities + Groups{{0, "ENDBLK"}, {8, "0"}};
}

// Its line type (group 6 in `more`) comes before the block name, as drawings write it.
Groups insert(const std::string& name, const std::string& x, const std::string& y,
              const Groups& more = {}, const std::string& layer = "WAND") {
    Groups g{{0, "INSERT"}, {8, layer}}, rest{{2, name}, {10, x}, {20, y}};
    // Group 6 joins the part before the block name and the other extras follow the insertion
    // point, so callers may pass them in any order.
    for (const auto& p : more) (p.first == 6 ? g : rest).push_back(p);
    return g + rest;
}

// `more` goes between the layer and the coordinates. That suits a line type, but a plane's normal
// has to be appended to the result instead, as the arcs and circles below do.
Groups line(const std::string& x1, const std::string& y1, const std::string& x2,
            const std::string& y2, const std::string& layer = "WAND", const Groups& more = {}) {
    return Groups{{0, "LINE"}, {8, layer}} + more + Groups{{10, x1}, {20, y1}, {11, x2}, {21, y2}};
}

// Angles are in degrees, counterclockwise from a0 to a1. A mirror reverses that sense, so a
// mirrored arc has to swap its ends: 0 to 90 mirrored in x runs from 180 back to 90 and is written
// as 90 to 180.
Groups arc(const std::string& x, const std::string& y, const std::string& r, const std::string& a0,
           const std::string& a1) {
    return {{0, "ARC"}, {8, "WAND"}, {10, x}, {20, y}, {40, r}, {50, a0}, {51, a1}};
}

Groups circle(const std::string& x, const std::string& y, const std::string& r) {
    return {{0, "CIRCLE"}, {8, "WAND"}, {10, x}, {20, y}, {40, r}};
}

// A closed lightweight polyline of three vertices, the first with a bulge.
Groups bulged(const std::string& x0, const std::string& y0, const std::string& bulge,
              const std::string& x1, const std::string& y1, const std::string& x2,
              const std::string& y2) {
    // Group 42 belongs to the vertex before it, so it has to stand between the first and second
    // vertex. Flag 1 in group 70 closes the outline with a segment from the third vertex back to
    // the first.
    return {{0, "LWPOLYLINE"}, {8, "WAND"}, {90, "3"}, {70, "1"}, {10, x0}, {20, y0},
            {42, bulge},       {10, x1},    {20, y1},  {10, x2},  {20, y2}};
}

// A block of base (1, 1) with a line, an arc, a circle and a bulged polyline.
Groups teil(const std::string& name) {
    // Turned by 90 degrees and doubled at (50, 50), the circle's centre (2, 3) is (1, 2) from the
    // base, then (2, 4) when scaled and (-4, 2) when turned, which gives (46, 52) with radius 1.
    // The cases for rotation and mirroring below take their reference numbers from this block in
    // the same way.
    return block(name, "1", "1",
                 line("1", "1", "3", "1") + arc("1", "1", "2", "0", "90") +
                     circle("2", "3", "0.5") + bulged("1", "1", "0.5", "3", "1", "3", "2"));
}
const Groups kTeil = teil("TEIL");

// A quadratic SPLINE of control points, a SPLINE through fit points with its
// end directions, and a part of an ELLIPSE, in the drawing's coordinates
// (230 -1: seen from below).
Groups spline(const std::vector<std::pair<const char*, const char*>>& points) {
    // The seven knots fit exactly four control points at degree 2, since a spline needs points +
    // degree + 1 knots. Another number of points would need another knot list.
    Groups g{{0, "SPLINE"}, {8, "WAND"}, {70, "8"}, {71, "2"}};
    for (const char* k : {"0", "0", "0", "1", "2", "2", "2"}) g.push_back({40, k});
    for (const auto& p : points) g = g + Groups{{10, p.first}, {20, p.second}, {30, "0"}};
    return g;
}
// `ends` must hold two entries, the start direction and then the end direction. Directions are
// turned, mirrored and scaled with the block but not shifted: scales 2 and -1.5 make (1, -2) into
// (2, 3), wherever the block is inserted.
Groups fitted(const std::vector<std::pair<const char*, const char*>>& points,
              const std::vector<std::pair<const char*, const char*>>& ends) {
    Groups g{{0, "SPLINE"},       {8, "WAND"},          {70, "8"},           {71, "3"},
             {12, ends[0].first}, {22, ends[0].second}, {13, ends[1].first}, {23, ends[1].second}};
    for (const auto& p : points) g = g + Groups{{11, p.first}, {21, p.second}};
    return g;
}
// Group 11 is the end of the major axis measured from the centre, and groups 41 and 42 are
// parameters in radians. With `below` the same parameters run clockwise, which is how a mirrored
// ellipse can keep its 0.5 and 4. The centre keeps its sign, unlike that of a CIRCLE with the same
// normal.
Groups ellipse(const char* x, const char* y, const char* ax, const char* ratio,
               bool below = false) {
    Groups g{{0, "ELLIPSE"}, {8, "WAND"}, {10, x},     {20, y},  {11, ax},
             {21, "0"},      {40, ratio}, {41, "0.5"}, {42, "4"}};
    if (below) g.push_back({230, "-1"});
    return g;
}
// Scales 2 and -1.5 stretch the ellipse's half axes 4 and 2 to 8 and 3, hence the ratio 0.375 in
// the reference. Its centre (3, 2) goes to (6, -3) from the insertion point, that is (56, 47).
const Groups kCurves =
    block("KURVEN", "0", "0",
          spline({{"0", "0"}, {"2", "4"}, {"4", "-2"}, {"6", "2"}}) +
              fitted({{"0", "0"}, {"2", "2"}, {"4", "0"}, {"6", "4"}}, {{"1", "1"}, {"1", "-2"}}) +
              ellipse("3", "2", "4", "0.5"));

// A circle, an arc, a bulged POLYLINE at its elevation and a closed bulged
// LWPOLYLINE, each in a tilted plane of its own.
const Groups kTiltedEntities =
    circle("50", "40", "3") + Groups{{30, "2"}, {210, "0.3"}, {220, "-0.5"}, {230, "0.8"}} +
    arc("45", "50", "4", "300", "60") + Groups{{210, "-0.4"}, {220, "0.3"}, {230, "-0.6"}} +
    Groups{{0, "POLYLINE"}, {8, "WAND"}, {66, "1"},  {70, "1"},    {10, "0"},
           {20, "0"},       {30, "-3"},  {210, "0"}, {220, "1"},   {230, "1"},
           {0, "VERTEX"},   {8, "WAND"}, {10, "40"}, {20, "40"},   {42, "0.7"},
           {0, "VERTEX"},   {8, "WAND"}, {10, "46"}, {20, "41"},   {0, "VERTEX"},
           {8, "WAND"},     {10, "44"},  {20, "47"}, {42, "-0.3"}, {0, "SEQEND"}} +
    bulged("52", "52", "0.5", "58", "52", "58", "57") + Groups{{38, "4"}, {210, "1"}, {230, "0"}};

// `entities` is drawn with `blocks` defined, `reference` without any block. The reference has to
// list its geometry in the order the replay yields it, because the outputs are compared byte for
// byte.
struct ReplayCase {
    const char* name;
    std::vector<Groups> blocks;
    Groups entities;
    Groups reference;
};

struct Outcome {
    int exitCode;
    std::string console, tzp;
};

// A null option means a run without options. The text on standard error is left out of the
// outcome, as it names the placed blocks and so differs between a drawing with blocks and its
// reference.
Outcome convert(const std::string& dxf, const char* option = nullptr) {
    std::vector<std::string> options;
    if (option != nullptr) options.push_back(option);
    PlanRun r = convertPlan(dxf, kSettings, options);
    return {r.run.exitCode, r.run.console, r.tzp};
}

TEST(BlockReplay, PlacedAsDrawnDirectly) {
    // Array cells run column by column within a row, and their spacing turns with the INSERT: at
    // 90 degrees the column step 5 goes up and the row step 7 goes left, from x 10 to 3. The
    // circle in the edge-on plane shrinks to its diameter: centre y 2 and radius 9 span y -7 to 11
    // at x 0, which the quarter turn and the shift to (50, 50) make (57, 50) to (39, 50). The mesh
    // POLYLINE with flag 64 adds nothing to the reference.
    const ReplayCase cases[] = {
        {"placed at its insertion point",
         {kTeil},
         insert("TEIL", "51", "41"),
         line("51", "41", "53", "41") + arc("51", "41", "2", "0", "90") +
             circle("52", "43", "0.5") + bulged("51", "41", "0.5", "53", "41", "53", "42")},
        {"rotated and scaled",
         {kTeil},
         insert("TEIL", "50", "50", {{41, "2"}, {42, "2"}, {50, "90"}}),
         line("50", "50", "50", "54") + arc("50", "50", "4", "90", "180") +
             circle("46", "52", "1") + bulged("50", "50", "0.5", "50", "54", "48", "54")},
        {"mirrored: arcs swap their ends, bulges turn",
         {kTeil},
         insert("TEIL", "50", "50", {{41, "-1"}}),
         line("50", "50", "48", "50") + arc("50", "50", "2", "90", "180") +
             circle("49", "52", "0.5") + bulged("50", "50", "-0.5", "48", "50", "48", "51")},
        {"both scales negative: half a turn",
         {kTeil},
         insert("TEIL", "50", "50", {{41, "-1"}, {42, "-1"}}),
         line("50", "50", "48", "50") + arc("50", "50", "2", "180", "270") +
             circle("49", "48", "0.5") + bulged("50", "50", "0.5", "48", "50", "48", "49")},
        {"curves placed mirrored and scaled unequally: points and directions placed, the "
         "ellipse by its placed axes, clockwise",
         {kCurves},
         insert("KURVEN", "50", "50", {{41, "2"}, {42, "-1.5"}}),
         spline({{"50", "50"}, {"54", "44"}, {"58", "53"}, {"62", "47"}}) +
             fitted({{"50", "50"}, {"54", "47"}, {"58", "50"}, {"62", "44"}},
                    {{"2", "-1.5"}, {"2", "3"}}) +
             ellipse("56", "47", "8", "0.375", true)},
        {"curves under a mirror",
         {kCurves},
         insert("KURVEN", "50", "50", {{41, "-1"}}),
         spline({{"50", "50"}, {"48", "54"}, {"46", "48"}, {"44", "52"}}) +
             fitted({{"50", "50"}, {"48", "52"}, {"46", "50"}, {"44", "54"}},
                    {{"-1", "1"}, {"-1", "-2"}}) +
             ellipse("47", "52", "-4", "0.5", true)},
        {"an array of 3 columns and 2 rows",
         {block("KLEIN", "0", "0", line("0", "0", "1", "0"))},
         insert("KLEIN", "10", "20", {{70, "3"}, {71, "2"}, {44, "5"}, {45, "7"}}),
         line("10", "20", "11", "20") + line("15", "20", "16", "20") +
             line("20", "20", "21", "20") + line("10", "27", "11", "27") +
             line("15", "27", "16", "27") + line("20", "27", "21", "27")},
        {"an array along the rotated axes",
         {block("KLEIN", "0", "0", line("0", "0", "1", "0"))},
         insert("KLEIN", "10", "20", {{50, "90"}, {70, "2"}, {71, "2"}, {44, "5"}, {45, "7"}}),
         line("10", "20", "10", "21") + line("10", "25", "10", "26") + line("3", "20", "3", "21") +
             line("3", "25", "3", "26")},
        {"nested three deep",
         {block("KLEIN", "0", "0", line("0", "0", "1", "0") + arc("0", "0", "1", "0", "90")),
          block("MITTE", "0", "0", insert("KLEIN", "2", "0", {{41, "2"}, {42, "2"}})),
          block("GROSS", "0", "0", insert("MITTE", "0", "1", {{50, "90"}}))},
         insert("GROSS", "50", "50", {{41, "-1"}}),
         line("50", "53", "50", "55") + arc("50", "53", "2", "0", "90")},
        {"nested INSERTs by their own records: a point, geometry and point, nothing",
         {block("KLEIN", "0", "0", line("0", "0", "1", "0")), teil("SYMBOL"),
          block("MITTE", "0", "0",
                insert("PUNKT", "1", "2") + insert("SYMBOL", "2", "0") +
                    insert("ANDERS", "3", "3") + insert("KLEIN", "0", "1"))},
         insert("MITTE", "50", "50", {{50, "90"}}),
         insert("PUNKT", "48", "51") + insert("PUNKT", "50", "52") + line("50", "52", "50", "54") +
             arc("50", "52", "2", "90", "180") + circle("48", "53", "0.5") +
             bulged("50", "52", "0.5", "50", "54", "49", "54") + line("49", "50", "49", "51")},
        {"a block that inserts itself is drawn once",
         {block("SELBST", "0", "0", line("0", "0", "1", "0") + insert("SELBST", "5", "5"))},
         insert("SELBST", "10", "10"),
         line("10", "10", "11", "10")},
        {"two blocks that insert each other",
         {block("HIN", "0", "0", line("0", "0", "1", "0") + insert("HER", "0", "1")),
          block("HER", "0", "0", line("0", "0", "0", "1") + insert("HIN", "1", "0"))},
         insert("HIN", "10", "10"),
         line("10", "10", "11", "10") + line("10", "11", "10", "12")},
        {"layer 0 takes the INSERT's layer",
         {block("KLEIN", "0", "0", line("0", "0", "1", "0", "0") + line("0", "1", "1", "1"))},
         insert("KLEIN", "10", "10", {{6, "STRICH"}}, "TUER"),
         line("10", "10", "11", "10", "TUER") + line("10", "11", "11", "11")},
        {"BYBLOCK takes the INSERT's line type",
         {block("KLEIN", "0", "0",
                line("0", "0", "1", "0", "WAND", {{6, "BYBLOCK"}}) +
                    line("0", "1", "1", "1", "WAND", {{6, "ByBlock"}}) +
                    line("0", "2", "1", "2", "WAND", {{6, "DASHED"}}))},
         insert("KLEIN", "10", "10", {{6, "STRICH"}}, "TUER"),
         line("10", "10", "11", "10", "WAND", {{6, "STRICH"}}) +
             line("10", "11", "11", "11", "WAND", {{6, "STRICH"}}) +
             line("10", "12", "11", "12", "WAND", {{6, "DASHED"}})},
        {"a B record still adds its point, before the geometry; order kept",
         {teil("SYMBOL")},
         line("0", "0", "1", "1") + insert("SYMBOL", "51", "41") + line("2", "2", "3", "3"),
         line("0", "0", "1", "1") + insert("PUNKT", "51", "41") + line("51", "41", "53", "41") +
             arc("51", "41", "2", "0", "90") + circle("52", "43", "0.5") +
             bulged("51", "41", "0.5", "53", "41", "53", "42") + line("2", "2", "3", "3")},
        {"an A record for a block the drawing lacks changes nothing",
         {},
         insert("SYMBOL", "51", "41"),
         insert("PUNKT", "51", "41")},
        {"an INSERT in a plane seen from below: its block drawn mirrored",
         {kTeil},
         insert("TEIL", "-50", "50", {{230, "-1"}}),
         line("50", "50", "48", "50") + arc("50", "50", "2", "90", "180") +
             circle("49", "52", "0.5") + bulged("50", "50", "-0.5", "48", "50", "48", "51")},
        {"an INSERT in a plane that its normal does not give: nothing",
         {kTeil},
         insert("TEIL", "50", "50", {{210, "nan"}, {230, "0"}}) + line("1", "1", "2", "2"),
         line("1", "1", "2", "2")},
        {"entities of the block in planes of their own (mirrored, edge-on), then placed",
         {block(
             "KLEIN", "0", "0",
             Groups{{0, "CIRCLE"}, {8, "WAND"}, {10, "-2"}, {20, "3"}, {40, "0.5"}, {230, "-1"}} +
                 arc("-1", "1", "2", "0", "90") + Groups{{230, "-1"}} +
                 bulged("-1", "1", "0.5", "-3", "1", "-3", "2") + Groups{{230, "-1"}} +
                 Groups{{0, "POLYLINE"},
                        {8, "WAND"},
                        {66, "1"},
                        {70, "1"},
                        {230, "-1"},
                        {0, "VERTEX"},
                        {8, "WAND"},
                        {10, "-1"},
                        {20, "5"},
                        {42, "0.5"},
                        {0, "VERTEX"},
                        {8, "WAND"},
                        {10, "-3"},
                        {20, "5"},
                        {0, "VERTEX"},
                        {8, "WAND"},
                        {10, "-3"},
                        {20, "6"},
                        {0, "SEQEND"}} +
                 Groups{{0, "CIRCLE"},
                        {8, "WAND"},
                        {10, "2"},
                        {20, "3"},
                        {40, "9"},
                        {210, "1"},
                        {230, "0"}} +
                 Groups{{0, "POLYLINE"},
                        {8, "WAND"},
                        {66, "1"},
                        {70, "64"},
                        {0, "VERTEX"},
                        {8, "WAND"},
                        {10, "7"},
                        {20, "7"},
                        {70, "192"},
                        {0, "VERTEX"},
                        {8, "WAND"},
                        {10, "8"},
                        {20, "9"},
                        {70, "192"},
                        {0, "SEQEND"}})},
         insert("KLEIN", "50", "50", {{50, "90"}}),
         circle("47", "52", "0.5") + arc("49", "51", "2", "180", "270") +
             bulged("49", "51", "-0.5", "49", "53", "48", "53") +
             bulged("45", "51", "-0.5", "45", "53", "44", "53") +
             line("57", "50", "39", "50")},  // the circle of a plane seen edge-on
        {"entities of tilted planes in a block placed where it stands: as drawn directly",
         {block("SCHRAEG", "0", "0", kTiltedEntities)},
         insert("SCHRAEG", "0", "0"),
         kTiltedEntities},
        {"anonymous blocks and attributes are passed over",
         {block("*DIM12", "0", "0", line("0", "0", "1", "0")),
          block("KLEIN", "0", "0",
                Groups{{0, "ATTDEF"}, {8, "WAND"}, {10, "0"}, {20, "0"}, {2, "NR"}} +
                    line("0", "0", "1", "0"))},
         insert("*DIM12", "5", "5") + insert("KLEIN", "10", "10", {{66, "1"}}) +
             Groups{{0, "ATTRIB"}, {8, "WAND"}, {10, "0"}, {20, "0"}, {2, "NR"}, {0, "SEQEND"}},
         line("10", "10", "11", "10")},
    };
    for (const ReplayCase& c : cases) {
        // The cast gives both list elements the type const char*, which a bare nullptr beside a
        // string literal would not allow to be deduced. The second pass repeats the comparison on
        // the listing, where a difference can be read.
        for (const char* option : {static_cast<const char*>(nullptr), "-t"}) {
            Outcome built = convert(drawing(c.blocks, c.entities), option);
            Outcome direct = convert(drawing({}, c.reference), option);
            EXPECT_EQ(built.exitCode, 0) << c.name;
            // The console has to agree as well, so a block's geometry must not show there as
            // anything other than directly drawn entities.
            EXPECT_EQ(built.console, direct.console) << c.name;
            EXPECT_EQ(built.tzp, direct.tzp) << c.name << (option != nullptr ? " (listing)" : "");
        }
    }
}

// The report on standard error names the blocks converted as their geometry,
// with their INSERTs, nested ones too, apart from what was not transferred.
TEST(BlockReplay, TheReportNamesThePlacedBlocks) {
    // KLEIN is placed twice through MITTE and once directly, which makes the 3 in the report. The
    // TEXT is there so that both parts of the report appear, first what was lost and then what was
    // placed.
    std::string dxf =
        drawing({block("KLEIN", "0", "0", line("0", "0", "1", "0")),
                 block("MITTE", "0", "0", insert("KLEIN", "0", "1") + insert("KLEIN", "0", "2"))},
                insert("MITTE", "10", "10") + insert("KLEIN", "5", "5") +
                    Groups{{0, "TEXT"}, {8, "WAND"}, {10, "1"}, {20, "1"}});
    RunResult r = convertPlan(dxf, kSettings).run;
    EXPECT_EQ(r.exitCode, 0);
    // The literals are split after a hex escape wherever the next letter is itself a hex digit,
    // since \xBC followed by b would be read as one longer escape.
    EXPECT_EQ(r.errors,
              "Nicht \xC3\xBC"
              "bertragen:\n  Nicht umgesetzte Objektarten: TEXT (1)\n"
              "Als Geometrie \xC3\xBC"
              "bertragen:\n  Bl\xC3\xB6"
              "cke (A): MITTE (1), KLEIN (3)\n");
}

TEST(BlockReplay, NestingStopsAtDepth16) {
    // B0 draws a line and inserts B1, ... B16 draws a line: 16 of the 17 lines.
    std::vector<Groups> blocks;
    Groups reference;
    std::string settings = kSettings;
    // The blocks are B0 to B16, so i <= 16 makes 17 of them. Each line lies at its own height, so
    // a missing or surplus level changes the output.
    for (int i = 0; i <= 16; ++i) {
        std::string y = std::to_string(i);
        Groups content = line("0", y, "1", y);
        // B16 ends the chain. The nested INSERTs are at (0, 0), so depth adds no shift and the
        // line of block i lands at y 10 + i.
        if (i < 16) content = content + insert("B" + std::to_string(i + 1), "0", "0");
        blocks.push_back(block("B" + std::to_string(i), "0", "0", content));
        // The reference stops at B15: the outermost INSERT counts as the first level, and B16
        // would be the seventeenth.
        if (i < 16)
            reference =
                reference + line("10", std::to_string(10 + i), "11", std::to_string(10 + i));
        // A block without an A record would not be drawn at all, and the chain would then end for
        // the wrong reason.
        settings += "A B" + std::to_string(i) + "\n";
    }
    // Calls convertPlan itself because convert() is tied to kSettings, which lacks the names B0 to
    // B16. The settings are captured by reference and are complete by now.
    auto run = [&settings](const std::string& dxf) { return convertPlan(dxf, settings).tzp; };
    EXPECT_EQ(run(drawing(blocks, insert("B0", "10", "10"))), run(drawing({}, reference)));
}

// The budget of entities placed from blocks: every entity of a definition
// at every placement and array cell counts, nested INSERTs and their own
// entities included.  The INSERT that would exceed it ends the run with
// message 13 and leaves the folder as it was; up to the budget a drawing
// converts, however often it is read.
TEST(BlockReplay, TheBudgetOfPlacedEntities) {
    const Groups klein = block("KLEIN", "0", "0", line("0", "0", "1", "0"));
    // MITTE: two INSERTs of KLEIN, 4 placed entities per placement.
    const Groups mitte =
        block("MITTE", "0", "0", insert("KLEIN", "0", "1") + insert("KLEIN", "0", "2"));
    // No entities at all, so the product of cells and entities is 0 for any array size. The case
    // with 4294967295 columns and rows can therefore finish only if empty blocks are not walked
    // cell by cell.
    const Groups leer = block("GROSS", "0", "0", {});
    // With the default spacing of 0 the cells lie on top of each other and stay inside the
    // extents, so the drawing is not read again because of them.
    auto array = [](const std::string& name, const std::string& columns, const std::string& rows,
                    const std::string& spacing = "0") {
        return insert(name, "10", "10", {{70, columns}, {71, rows}, {44, spacing}, {45, spacing}});
    };
    struct BudgetCase {
        const char* name;
        uint64_t budget;
        std::vector<Groups> blocks;
        Groups entities;
        int exitCode;
    };
    // MITTE in 5 x 5 cells makes 25 * 4 = 100 entities and just fits, while 5 x 6 makes 120. With
    // spacing 30 the last column starts at 10 + 9 * 30 = 280, far outside the extents of 100. Its
    // three readings place 300 entities in all, so the count has to start anew for each reading.
    // 4096 * 4097 * 256 is 2^32 + 1048576, which 32-bit arithmetic would wrap to 1048576.
    const BudgetCase cases[] = {
        {"an array at the budget", 100, {klein}, array("KLEIN", "10", "10"), 0},
        {"one entity beyond it",
         100,
         {klein},
         array("KLEIN", "10", "10") + insert("KLEIN", "1", "1"),
         13},
        {"nested entities count, at the budget", 100, {klein, mitte}, array("MITTE", "5", "5"), 0},
        {"nested entities count, beyond it", 100, {klein, mitte}, array("MITTE", "5", "6"), 13},
        {"beyond the header's extents: read three times, each within the budget",
         100,
         {klein},
         array("KLEIN", "10", "10", "30"),
         0},
        {"an empty block places nothing, however many cells",
         100,
         {leer},
         array("GROSS", "4294967295", "4294967295"),
         0},
        {"32767 x 32767 cells",
         dxftzp::kMaxPlacedFromBlocks,
         {klein},
         array("KLEIN", "32767", "32767"),
         13},
        {"4096 x 4097 cells of 256 lines, more than 2^32 lines",
         dxftzp::kMaxPlacedFromBlocks,
         {block("GROSS", "0", "0",
                [] {
                    Groups lines;
                    for (int k = 0; k < 256; ++k)
                        lines = lines + line("0", "0", "1", std::to_string(k));
                    return lines;
                }())},
         array("GROSS", "4096", "4097"),
         13},
        {"counts of -1 as 1, not as 4294967295",
         dxftzp::kMaxPlacedFromBlocks,
         {klein},
         array("KLEIN", "-1", "-1"),
         0},
    };
    // A folder of its own for each case, so that the files left by one run cannot satisfy the
    // checks of the next.
    for (const BudgetCase& c : cases) {
        TempDir dir;
        writeFile(dir.file("PLAN.DXF"), drawing(c.blocks, c.entities));
        writeFile(dir.file("PLAN.INS"), kSettings);
        // Stands for the result of an earlier run, which a run that stops with message 13 must
        // leave untouched.
        writeFile(dir.file("PLAN.TZP"), "earlier");
        dxftzp::RunHooks hooks;
        // The hook lowers the limit to 100 for the small cases, so that they reach it with few
        // entities. The large ones set kMaxPlacedFromBlocks here.
        hooks.blockBudget = c.budget;
        RunResult r = runIn(dir.path, {"PLAN"}, hooks);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.console;
        // Cases that convert are checked by their exit code alone; what follows holds for a
        // refused drawing.
        if (c.exitCode != 13) continue;
        // The console text is in Windows-1252, where \xF6 is ö, unlike the UTF-8 of the report on
        // standard error. The number in the message is the budget in force, not a fixed constant.
        std::string message =
            "Zu viele Objekte aus Bl\xF6"
            "cken, maximal " +
            std::to_string(c.budget) + "!\n";
        // Compares the end of the console, since other messages may come before. The min() keeps
        // the start position from going below 0 when the console is shorter than the message; the
        // comparison then fails instead of substr throwing.
        EXPECT_EQ(r.console.substr(r.console.size() - std::min(r.console.size(), message.size())),
                  message)
            << c.name;
        EXPECT_EQ(readFile(dir.file("PLAN.TZP")), "earlier") << c.name;
        // The exact list also catches a temporary file left behind, which the check of the old
        // contents would miss.
        EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"PLAN.DXF", "PLAN.INS", "PLAN.TZP"}))
            << c.name;
    }
}

// An array count of 0 or less counts as 1, as do the forms "%u" would wrap.
TEST(BlockReplay, ArrayCountsOfZeroOrLessAsOne) {
    const Groups klein = block("KLEIN", "0", "0", line("0", "0", "1", "0"));
    // The spacings 2 and 3 set surplus cells apart from the first one. With spacing 0 they would
    // coincide with it and a wrong count could go unnoticed.
    auto withCounts = [&klein](const std::string& columns, const std::string& rows) {
        return convert(drawing({klein}, insert("KLEIN", "10", "10",
                                               {{70, columns}, {71, rows}, {44, "2"}, {45, "3"}})));
    };
    const Outcome one = withCounts("1", "1");
    // Stops the test here if the plain 1 x 1 drawing fails, as two failed runs could otherwise
    // compare as equal.
    ASSERT_EQ(one.exitCode, 0);
    // Read as unsigned 32-bit values, -1 would become 4294967295 and -32768 would become
    // 4294934528, while -4294967295 would wrap to 1. The leading blanks before -7 check that the
    // sign is still found behind them.
    for (const char* count : {"0", "-1", "-0", "  -7", "-4294967295", "-32768"}) {
        Outcome o = withCounts(count, count);
        EXPECT_EQ(o.exitCode, 0) << count;
        EXPECT_EQ(o.tzp, one.tzp) << count;
    }
    // A count above 0 stays what it is: 2 columns, 1 row.
    EXPECT_NE(withCounts("2", "-1").tzp, one.tzp);
    // The two counts are treated separately: a row count of -1 becomes 1 and leaves the 2 columns
    // as they are.
    EXPECT_EQ(withCounts("2", "-1").tzp, withCounts("2", "1").tzp);
}

}  // namespace
