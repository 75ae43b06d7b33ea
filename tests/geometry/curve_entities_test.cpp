// SPLINE and ELLIPSE entities through whole conversions: the encoded file
// read back (tzp/tzp_file.h) and its chain measured against the true curve
// in output units (chain_check.h says exactly what is measured); circular
// ellipses against the CIRCLE and ARC entities; a mirrored ellipse against
// its mirror twin; extents widened around a curve; what is passed over.
#include "geometry/curve_entities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "geometry/chain_check.h"
#include "geometry/true_curves.h"
#include "test_support.h"
#include "tzp/tzp_file.h"

namespace {

using namespace testing_support;
using testing_support::Groups;
using testing_support::operator+;
using chain_check::piecesOf;
using chain_check::Pt;

using chain_check::kPi;

const char* const kSettings = "E 001 001 001 WAND\nP 003\nA KURVE\n";

// A drawing with a header of the extents (minX, 0) .. (maxX, 100) (none
// when minX is empty), a block KURVE of base point (1, 2) holding `block`,
// and these entities.
std::string drawing(const Groups& entities, const Groups& block = {}, const std::string& minX = "0",
                    const std::string& maxX = "100") {
    Groups g;
    if (!minX.empty())
        g = Groups{{0, "SECTION"}, {2, "HEADER"}, {9, "$EXTMIN"}, {10, minX},   {20, "0"},
                   {9, "$EXTMAX"}, {10, maxX},    {20, "100"},    {0, "ENDSEC"}};
    g = g + Groups{{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "0"},
                   {2, "KURVE"},   {70, "0"},     {10, "1"},    {20, "2"}} +
        block + Groups{{0, "ENDBLK"}, {8, "0"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}} +
        entities + Groups{{0, "ENDSEC"}, {0, "EOF"}};
    return groups(g);
}

struct Converted {
    int exitCode;
    std::string console, report, tzp;
    tzp::Drawing decoded;
};

Converted convert(const std::string& dxf) {
    PlanRun r = convertPlan(dxf, kSettings);
    Converted c{r.run.exitCode, r.run.console, r.run.errors, r.tzp, {}};
    tzp::ReadError error;
    EXPECT_TRUE(tzp::decodeTzp(c.tzp, c.decoded, error)) << error.reason;
    return c;
}

// ---- the curves as drawn and as they are -------------------------------------

// A curve: its point at a parameter, from `from` to `to`, in drawing units.
struct Truth {
    std::function<Pt(double)> at;
    double from, to;
};

struct Ellipse {
    double cx, cy, ax, ay, ratio, t0, t1;
    bool mirrored = false;
    Groups groups() const {
        Groups g{{0, "ELLIPSE"},      {8, "WAND"},      {10, number(cx)}, {20, number(cy)},
                 {30, "0"},           {11, number(ax)}, {21, number(ay)}, {31, "0"},
                 {40, number(ratio)}, {41, number(t0)}, {42, number(t1)}};
        if (mirrored) g = g + Groups{{210, "0"}, {220, "0"}, {230, "-1"}};
        return g;
    }
    // Seen from below, the minor axis is the major turned clockwise.
    Truth truth() const {
        Ellipse e = *this;
        auto at = [e](double t) {
            double k = e.mirrored ? -e.ratio : e.ratio;
            return Pt{e.cx + e.ax * std::cos(t) - e.ay * k * std::sin(t),
                      e.cy + e.ay * std::cos(t) + e.ax * k * std::sin(t)};
        };
        return {at, t0, t1 > t0 ? t1 : t1 + 2 * kPi};
    }
};

struct Spline {
    true_curves::Nurbs nurbs;  // its control points; none: through the fit points
    std::vector<dxftzp::CurvePoint> fit = {};
    uint32_t flags = 8;
    bool hasStart = false, hasEnd = false;
    dxftzp::CurvePoint start = {}, end = {};
    Groups groups() const {
        const true_curves::Nurbs& n = nurbs;
        Groups g{{0, "SPLINE"},
                 {8, "WAND"},
                 {210, "0"},
                 {220, "0"},
                 {230, "1"},
                 {70, std::to_string(flags)},
                 {71, std::to_string(n.degree)},
                 {72, std::to_string(n.knots.size())},
                 {73, std::to_string(n.points.size())},
                 {74, std::to_string(fit.size())}};
        if (hasStart) g = g + Groups{{12, number(start.x)}, {22, number(start.y)}, {32, "0"}};
        if (hasEnd) g = g + Groups{{13, number(end.x)}, {23, number(end.y)}, {33, "0"}};
        for (double k : n.knots) g.push_back({40, number(k)});
        for (double w : n.weights) g.push_back({41, number(w)});
        for (const auto& p : n.points)
            g = g + Groups{{10, number(p.x)}, {20, number(p.y)}, {30, "0"}};
        for (const auto& p : fit) g = g + Groups{{11, number(p.x)}, {21, number(p.y)}, {31, "0"}};
        return g;
    }
    // Through fit points: the cubic that the curve unit defines for them.
    Truth truth() const {
        true_curves::Nurbs n = nurbs;
        if (n.points.empty()) {
            dxftzp::SplineInput in;
            in.fitPoints = dxftzp::spanOf(fit);
            in.closed = (flags & 1) != 0;
            in.hasStartTangent = hasStart;
            in.startTangent = start;
            in.hasEndTangent = hasEnd;
            in.endTangent = end;
            n.degree = 3;
            EXPECT_EQ(dxftzp::interpolateFitPoints(in, n.knots, n.points),
                      dxftzp::CurveFault::None);
        }
        true_curves::Curve c = n.curve();
        auto at = [c](double t) {
            dxftzp::CurvePoint p = c.at(t);
            return Pt{p.x, p.y};
        };
        return {at, c.from, c.to};
    }
};

// An INSERT of KURVE (base point (1, 2)) at (x, y), scaled by (sx, sy) and
// turned by `degrees`, and what it makes of a curve of the block.
struct Insert {
    double x, y, sx, sy, degrees;
    Groups groups() const {
        return {{0, "INSERT"},   {8, "WAND"},      {2, "KURVE"},     {10, number(x)},
                {20, number(y)}, {41, number(sx)}, {42, number(sy)}, {50, number(degrees)}};
    }
    Truth place(const Truth& t) const {
        Insert i = *this;
        auto at = [i, t](double s) {
            Pt p = t.at(s);
            double bx = (p.x - 1) * i.sx, by = (p.y - 2) * i.sy, a = i.degrees * kPi / 180;
            return Pt{i.x + bx * std::cos(a) - by * std::sin(a),
                      i.y + bx * std::sin(a) + by * std::cos(a)};
        };
        return {at, t.from, t.to};
    }
};

// The header's mapping of extents 0,0 .. 100,100: minima -1, scale 65500 / 102.
Truth onGrid(const Truth& t) {
    const double scale = static_cast<double>(static_cast<float>(65500.0 / 102));
    auto at = [t, scale](double s) {
        Pt p = t.at(s);
        return Pt{(p.x + 1) * scale, (p.y + 1) * scale};
    };
    return {at, t.from, t.to};
}

true_curves::Nurbs cubic() {
    true_curves::Nurbs n;
    n.degree = 3;
    n.knots = {0, 0, 0, 0, 1, 3, 4, 7, 7, 7, 7};
    n.points = {{10, 10}, {25, 40}, {40, 5}, {55, 60}, {70, 20}, {85, 70}, {60, 90}};
    return n;
}

// A full circle of radius 20 about (50, 50): nine weighted points of its square.
true_curves::Nurbs rationalCircle() {
    true_curves::Nurbs n;
    n.degree = 2;
    n.knots = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
    const double w = std::sqrt(0.5);
    n.points = {{70, 50}, {70, 70}, {50, 70}, {30, 70}, {30, 50},
                {30, 30}, {50, 30}, {70, 30}, {70, 50}};
    n.weights = {1, w, 1, w, 1, w, 1, w, 1};
    return n;
}

// A small cubic of the block, in block coordinates.
true_curves::Nurbs blockCubic() {
    true_curves::Nurbs n;
    n.degree = 3;
    n.knots = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    n.points = {{1, 2}, {4, 9}, {9, -3}, {13, 6}, {16, 1}};
    return n;
}

struct ChainCase {
    const char* name;
    Groups entities, block;
    Truth truth;
    bool closed;
};

TEST(CurveEntities, WrittenChainsStayWithinHalfAnOutputUnit) {
    const Ellipse turned{50, 50, 30, 12, 0.4, 0.5, 5.2};
    const Ellipse full{40, 60, -20, 25, 0.3, 0, 2 * kPi};
    const Ellipse fromBelow{60, 40, 25, 10, 0.6, 1, 4, true};
    const Ellipse overTheStart{50, 50, 0, 30, 0.7, 5, 1};
    Spline plain{cubic()}, circle{rationalCircle()};
    Spline fitted{{}, {{10, 10}, {20, 30}, {35, 25}, {50, 60}, {70, 40}, {90, 80}}};
    fitted.hasStart = fitted.hasEnd = true;
    fitted.start = {0, 1};
    fitted.end = {1, -1};
    Spline loop{{}, {{30, 30}, {70, 25}, {80, 60}, {50, 85}, {20, 60}}, 9};
    Spline inBlock{blockCubic()};
    const Ellipse blockEllipse{3, 4, 6, 2, 0.5, 0.2, 5.5};
    const Ellipse blockFromBelow{-3, 4, 6, -2, 0.4, 1, 6, true};
    const Insert mirrored{50, 40, -1.5, 0.8, 30}, stretched{30, 60, 2, 1.2, -50};
    const ChainCase cases[] = {
        {"a partial ELLIPSE, its axis turned", turned.groups(), {}, turned.truth(), false},
        {"a full ELLIPSE", full.groups(), {}, full.truth(), true},
        {"an ELLIPSE seen from below runs clockwise",
         fromBelow.groups(),
         {},
         fromBelow.truth(),
         false},
        {"an ELLIPSE from a start above its end, through 2 pi",
         overTheStart.groups(),
         {},
         overTheStart.truth(),
         false},
        {"a cubic SPLINE of uneven knots", plain.groups(), {}, plain.truth(), false},
        {"a rational SPLINE: a full circle", circle.groups(), {}, circle.truth(), true},
        {"a SPLINE through fit points, with directions at its ends",
         fitted.groups(),
         {},
         fitted.truth(),
         false},
        {"a closed SPLINE through fit points", loop.groups(), {}, loop.truth(), true},
        {"a SPLINE of a block placed mirrored, scaled unequally and turned", mirrored.groups(),
         inBlock.groups(), mirrored.place(inBlock.truth()), false},
        {"an ELLIPSE of a block placed so", mirrored.groups(), blockEllipse.groups(),
         mirrored.place(blockEllipse.truth()), false},
        {"an ELLIPSE of a block seen from below, placed unequally and turned", stretched.groups(),
         blockFromBelow.groups(), stretched.place(blockFromBelow.truth()), false},
    };
    for (const ChainCase& c : cases) {
        Converted r = convert(drawing(c.entities, c.block));
        ASSERT_EQ(r.exitCode, 0) << c.name;
        const tzp::Drawing& d = r.decoded;
        ASSERT_GT(d.lines.size(), 1u) << c.name;
        EXPECT_GT(d.arcs.size(), 0u) << c.name << ": arcs where they serve";
        // One polyline, in the order of the curve; a closed one ends on its
        // first point, with no segment left over.
        for (std::size_t i = 0; i + 1 < d.lines.size(); ++i)
            EXPECT_EQ(d.lines[i].to, d.lines[i + 1].from) << c.name << ": line " << i;
        for (const tzp::Line& l : d.lines) {
            EXPECT_EQ(l.level, 1u) << c.name;
            EXPECT_NE(l.from, l.to) << c.name;
        }
        EXPECT_EQ(d.lines.back().to == d.lines.front().from, c.closed) << c.name;
        EXPECT_EQ(d.points.size(), d.lines.size() + (c.closed ? 0 : 1)) << c.name;
        for (const tzp::Point& p : d.points) EXPECT_EQ(p.type, 3u) << c.name << ": the type of P";
        Truth grid = onGrid(c.truth);
        // It starts where the curve does: in the grid cell of its start.
        Pt start = grid.at(grid.from);
        EXPECT_NEAR(d.points[d.lines.front().from].x + 0.5, start.x, 0.5 + 1e-6) << c.name;
        EXPECT_NEAR(d.points[d.lines.front().from].y + 0.5, start.y, 0.5 + 1e-6) << c.name;
        chain_check::Result m =
            chain_check::measure(piecesOf(d), grid.at, grid.from, grid.to, 2000);
        EXPECT_LE(m.excess, 0.5) << c.name << ": chain to curve " << m.chainToCurve
                                 << ", curve to chain " << m.curveToChain;
    }
}

// A circle within the tolerance is the CIRCLE or ARC itself, a point the
// POINT: the same bytes.
TEST(CurveEntities, CircularEllipsesAreTheCircleAndArcRecords) {
    struct Twin {
        const char* name;
        Groups ellipse, entity;
    };
    const Twin twins[] = {
        {"a full ELLIPSE of ratio 1, its axis turned, is the CIRCLE",
         Ellipse{50, 50, 6, 8, 1, 0, 2 * kPi}.groups(),
         {{0, "CIRCLE"}, {8, "WAND"}, {10, "50"}, {20, "50"}, {40, "10"}}},
        {"a quarter of it is the ARC",
         Ellipse{50, 50, 10, 0, 1, 0, kPi / 2}.groups(),
         {{0, "ARC"}, {8, "WAND"}, {10, "50"}, {20, "50"}, {40, "10"}, {50, "0"}, {51, "90"}}},
        {"seen from below, the quarter clockwise from the axis",
         Ellipse{50, 50, 10, 0, 1, 0, kPi / 2, true}.groups(),
         {{0, "ARC"}, {8, "WAND"}, {10, "50"}, {20, "50"}, {40, "10"}, {50, "270"}, {51, "360"}}},
        {"one within the tolerance of a point is that point, of the type of P",
         Ellipse{50, 50, 0.0001, 0, 0.5, 0, 2 * kPi}.groups(),
         {{0, "POINT"}, {8, "WAND"}, {10, "50.0001"}, {20, "50"}}},
    };
    for (const Twin& t : twins) {
        Converted e = convert(drawing(t.ellipse)), c = convert(drawing(t.entity));
        EXPECT_EQ(e.exitCode, 0) << t.name;
        EXPECT_EQ(e.console, c.console) << t.name;
        EXPECT_EQ(e.tzp, c.tzp) << t.name;
        EXPECT_FALSE(e.decoded.points.empty()) << t.name;
    }
}

// An ELLIPSE seen from below is the mirror image in x of the ELLIPSE drawn
// from above with its centre and axis mirrored: its minor axis is
// extrusion x major = (0, 0, -1) x (ax, ay, 0) = (ay, -ax), which mirrored is
// (-ay, -ax), the minor axis of the twin, (0, 0, 1) x (-ax, ay, 0).  Point
// for point, t for t, the one is the other with x negated.  So in a drawing
// whose extents are mirrored too, the chain is the same: the same points in
// the same order, each at the mirrored grid column (up to the truncation),
// the same records, arcs of the same height turning the other way.
TEST(CurveEntities, AnEllipseFromBelowIsItsMirrorTwin) {
    Converted below = convert(drawing(Ellipse{30, 50, 20, 10, 0.5, 0.3, 4.0, true}.groups()));
    Converted twin =
        convert(drawing(Ellipse{-30, 50, -20, 10, 0.5, 0.3, 4.0}.groups(), {}, "-100", "0"));
    const tzp::Drawing &a = below.decoded, &b = twin.decoded;
    ASSERT_EQ(a.points.size(), b.points.size());
    ASSERT_EQ(a.lines.size(), b.lines.size());
    ASSERT_EQ(a.arcs.size(), b.arcs.size());
    EXPECT_GT(a.arcs.size(), 0u);
    // Columns: x maps to (x + 1) scale, its mirror -x to (101 - x) scale; the
    // two add up to 102 scale = 65499.99976 before truncation.
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        EXPECT_EQ(a.points[i].y, b.points[i].y) << "point " << i;
        uint32_t sum = a.points[i].x + b.points[i].x;
        EXPECT_TRUE(sum == 65498 || sum == 65499) << "point " << i << ": " << sum;
    }
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        EXPECT_EQ(a.lines[i].from, b.lines[i].from) << "line " << i;
        EXPECT_EQ(a.lines[i].to, b.lines[i].to) << "line " << i;
    }
    for (std::size_t i = 0; i < a.arcs.size(); ++i) {
        EXPECT_EQ(a.arcs[i].line, b.arcs[i].line) << "arc " << i;
        EXPECT_NEAR(a.arcs[i].value, -b.arcs[i].value, 1) << "arc " << i;
    }
}

// Extents widened around curves: every point of the chain inside the grid,
// and every arc of it too, also where the curve reaches beyond its vertices
// (a nearly round ellipse of few arcs whose vertices miss its extremes).
TEST(CurveEntities, WidenedExtentsHoldTheWholeChain) {
    const Ellipse round{-30, 50, 20, 0, 0.999, 0.4, 0.4 + 2 * kPi};
    struct Case {
        const char* name;
        std::string drawing;
    };
    const Case cases[] = {
        {"beyond the header's extents", drawing(round.groups())},
        {"without a header", drawing(round.groups(), {}, "")},
        // The first ellipse shows that the reading is read again: the later
        // ones, and it, are only approximated for good in the last reading.
        {"a hundred million units beyond the header's extents",
         drawing(Ellipse{50, 50, 1e8, 0, 0.5, 0, 2 * kPi}.groups() +
                 Ellipse{50, 50, 0, 1e8, 0.25, 1, 4}.groups() + round.groups())},
        {"in a block beyond the header's extents",
         drawing(Insert{-20, 50, 1, 1.01, 0}.groups(),
                 Ellipse{1, 2, 20, 0, 0.999, 0.4, 6.5}.groups())},
    };
    for (const Case& c : cases) {
        Converted r = convert(c.drawing);
        EXPECT_EQ(r.exitCode, 0) << c.name;
        EXPECT_NE(r.console.find("Zeichnungsgrenzen neu bestimmt"), std::string::npos) << c.name;
        ASSERT_GT(r.decoded.arcs.size(), 0u) << c.name;
        for (const tzp::Point& p : r.decoded.points) {
            EXPECT_LE(p.x, 65500u) << c.name;
            EXPECT_LE(p.y, 65500u) << c.name;
        }
        for (const chain_check::Piece& p : piecesOf(r.decoded)) {
            chain_check::Shape s = chain_check::shapeOf(p);
            for (int k = 0; k <= 64; ++k) {
                Pt q = chain_check::pointOf(s, k / 64.0);
                EXPECT_TRUE(q.x > -1.5 && q.x < 65501.5 && q.y > -1.5 && q.y < 65501.5)
                    << c.name << ": " << q.x << ", " << q.y;
            }
        }
    }
}

// Curves the conversion cannot draw: nothing written, the report says why.
TEST(CurveEntities, PassedOverAndReported) {
    Spline wrongKnots{cubic()};
    wrongKnots.nurbs.knots.pop_back();
    struct Case {
        const char* name;
        Groups entities;
        std::string report;
    };
    const Case cases[] = {
        {"an ELLIPSE whose normal gives no plane",
         Ellipse{50, 50, 20, 0, 0.5, 0, 1}.groups() +
             Groups{{210, "0.6"}, {220, "inf"}, {230, "0.8"}},
         "  Ebene ohne Richtung (210/220/230): ELLIPSE (1)\n"},
        {"a tilted ELLIPSE of ratio 0",
         Ellipse{50, 50, 20, 0, 0, 0, 1}.groups() + Groups{{210, "0.6"}, {220, "0"}, {230, "0.8"}},
         "  Fehlerhafte Kurven: ELLIPSE (1)\n"},
        {"a SPLINE of too few knots", wrongKnots.groups(), "  Fehlerhafte Kurven: SPLINE (1)\n"},
        {"a SPLINE without points",
         {{0, "SPLINE"}, {8, "WAND"}, {71, "3"}},
         "  Fehlerhafte Kurven: SPLINE (1)\n"},
        {"an ELLIPSE of ratio 0", Ellipse{50, 50, 20, 0, 0, 0, 1}.groups(),
         "  Fehlerhafte Kurven: ELLIPSE (1)\n"},
    };
    for (const Case& c : cases) {
        Converted r = convert(drawing(c.entities));
        EXPECT_EQ(r.exitCode, 0) << c.name;
        EXPECT_TRUE(r.decoded.points.empty()) << c.name;
        EXPECT_TRUE(r.decoded.lines.empty()) << c.name;
        EXPECT_EQ(r.report,
                  "Nicht \xC3\xBC"
                  "bertragen:\n" +
                      c.report)
            << c.name;
    }
}

}  // namespace
