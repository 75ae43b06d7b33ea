// The planes of entities: their axes by the arbitrary axis rule of the
// drawing format, and entities of tilted planes seen from above, through
// whole conversions.  Each tilted entity has a twin drawn in the drawing's
// own coordinates (a 3D POLYLINE through its points in space, or the
// ELLIPSE it is seen as); the test computes the top view itself, from the
// rule written out again here.  Both read-back chains are measured against
// that top view (chain_check.h: half a unit plus what truncation adds), and
// the tilted one against the chain of its twin.
#include "geometry/plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "geometry/chain_check.h"
#include "test_support.h"
#include "tzp/tzp_file.h"

namespace {

using namespace testing_support;
using testing_support::Groups;
using testing_support::operator+;
using chain_check::piecesOf;
using chain_check::Pt;
using dxftzp::PlaneAxes;
using dxftzp::Vector3;

using chain_check::kPi;

// ---- the axes -----------------------------------------------------------------

TEST(PlaneAxes, FollowTheArbitraryAxisRule) {
    const double s = std::sqrt(4097.0), nan = NAN, inf = INFINITY;
    const double c = 63.9 / std::sqrt(1 + 63.9 * 63.9), a = 1 / std::sqrt(1 + 63.9 * 63.9);
    const struct {
        const char* name;
        Vector3 normal, x, y;
    } cases[] = {
        {"up", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"up, of any length", {0, 0, 5}, {1, 0, 0}, {0, 1, 0}},
        {"from below: x negated", {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {"along x", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"along y", {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {"against y", {0, -2, 0}, {1, 0, 0}, {0, 0, 1}},
        {"inside the polar cap: world y x N", {1, 0, 64}, {64 / s, 0, -1 / s}, {0, 1, 0}},
        {"just outside it: world z x N", {1, 0, 63.9}, {0, 1, 0}, {-c, 0, a}},
        {"huge", {1e300, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"tiny", {0, 1e-300, 0}, {-1, 0, 0}, {0, 0, 1}},
    };
    for (const auto& k : cases) {
        PlaneAxes axes;
        ASSERT_TRUE(dxftzp::planeAxesOf(k.normal.x, k.normal.y, k.normal.z, axes)) << k.name;
        const Vector3 got[] = {axes.x, axes.y}, want[] = {k.x, k.y};
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-15) << k.name << " axis " << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-15) << k.name << " axis " << i;
            EXPECT_NEAR(got[i].z, want[i].z, 1e-15) << k.name << " axis " << i;
        }
    }
    const Vector3 none[] = {{0, 0, 0}, {nan, 0, 1}, {inf, 0, 0}, {0, -inf, 1}, {0, 0, nan}};
    for (const Vector3& n : none) {
        PlaneAxes axes;
        EXPECT_FALSE(dxftzp::planeAxesOf(n.x, n.y, n.z, axes)) << n.x << " " << n.y << " " << n.z;
    }
}

// ---- the geometry of a plane, computed here ------------------------------------

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator*(double k, V3 a) {
    return {k * a.x, k * a.y, k * a.z};
}
double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 unit(V3 a) {
    return (1 / std::sqrt(dot(a, a))) * a;
}

// A plane by its normal as written in the drawing, and its axes by the rule.
struct Frame {
    V3 written, ax, ay, n;
    explicit Frame(V3 normal) : written(normal), n(unit(normal)) {
        bool polar = std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64;
        ax = unit(cross(polar ? V3{0, 1, 0} : V3{0, 0, 1}, n));
        ay = unit(cross(n, ax));
    }
    V3 world(double x, double y, double z) const { return x * ax + y * ay + z * n; }
    // The plane coordinates of a point in space (x, y and the elevation).
    V3 own(V3 w) const { return {dot(w, ax), dot(w, ay), dot(w, n)}; }
    Groups groups() const {
        return {{210, number(written.x)}, {220, number(written.y)}, {230, number(written.z)}};
    }
};

// A path in space by a parameter, from `from` to `to`.
struct Path {
    std::function<V3(double)> at;
    double from, to;
};

// The point of the bulged segment from a to b (bulge 0: straight) at the share f.
V3 onSegment(V3 a, V3 b, double bulge, double f) {
    if (bulge == 0) return a + f * (b + -1 * a);
    double dx = b.x - a.x, dy = b.y - a.y, k = (1 - bulge * bulge) / (4 * bulge);
    double cx = (a.x + b.x) / 2 - k * dy, cy = (a.y + b.y) / 2 + k * dx;
    double r = std::hypot(a.x - cx, a.y - cy), t = std::atan2(a.y - cy, a.x - cx);
    t += 4 * std::atan(bulge) * f;
    return {cx + r * std::cos(t), cy + r * std::sin(t), a.z};
}

// A polyline of the plane (vertices x, y, bulge to the next) at elevation z.
Path polylinePath(const Frame& f, std::vector<V3> vertices, double z, bool closed) {
    if (closed) vertices.push_back(vertices.front());
    auto at = [f, vertices, z](double t) {
        std::size_t k = std::min(static_cast<std::size_t>(t), vertices.size() - 2);
        V3 a{vertices[k].x, vertices[k].y, 0}, b{vertices[k + 1].x, vertices[k + 1].y, 0};
        V3 p = onSegment(a, b, vertices[k].z, t - static_cast<double>(k));
        return f.world(p.x, p.y, z);
    };
    return {at, 0, static_cast<double>(vertices.size() - 1)};
}

Path circlePath(const Frame& f, V3 centre, double r, double t0, double t1) {
    auto at = [f, centre, r](double t) {
        return f.world(centre.x + r * std::cos(t), centre.y + r * std::sin(t), centre.z);
    };
    return {at, t0, t1};
}

// An LWPOLYLINE of vertices (x, y, bulge to the next) at the elevation z.
Groups lightweight(const std::vector<V3>& vertices, double z, bool closed) {
    Groups g{{0, "LWPOLYLINE"},
             {8, "WAND"},
             {90, std::to_string(vertices.size())},
             {70, closed ? "1" : "0"},
             {38, number(z)}};
    for (const V3& v : vertices) {
        g = g + Groups{{10, number(v.x)}, {20, number(v.y)}};
        if (v.z != 0) g.push_back({42, number(v.z)});
    }
    return g;
}

// The twin in the drawing's coordinates: a 3D polyline through `count` + 1
// points of the path in space (their chords stay within a hundredth of an
// output unit of it).
Groups polylineTwin(const Path& p, int count = 3000) {
    Groups g{{0, "POLYLINE"}, {8, "WAND"}, {66, "1"}, {70, "8"}, {10, "0"}, {20, "0"}, {30, "0"}};
    for (int i = 0; i <= count; ++i) {
        V3 w = p.at(p.from + (p.to - p.from) * i / count);
        const Groups vertex{{0, "VERTEX"},     {8, "WAND"},       {10, number(w.x)},
                            {20, number(w.y)}, {30, number(w.z)}, {70, "32"}};
        g.insert(g.end(), vertex.begin(), vertex.end());
    }
    g.push_back({0, "SEQEND"});
    return g;
}

// The twin of a circle or arc of a plane facing upwards: the ELLIPSE it is
// seen as.  Its major axis is the plane's horizontal direction h, its minor
// axis n x h seen from above, which is n.z times h turned; the parameter is
// the arc's angle less that of h.
Groups ellipseTwin(const Frame& f, V3 centre, double r, double t0, double t1) {
    V3 h = unit({-f.n.y, f.n.x, 0});
    double phi = std::atan2(dot(h, f.ay), dot(h, f.ax));
    V3 c = f.world(centre.x, centre.y, centre.z);
    return {{0, "ELLIPSE"},        {8, "WAND"},
            {10, number(c.x)},     {20, number(c.y)},
            {30, number(c.z)},     {11, number(r * h.x)},
            {21, number(r * h.y)}, {31, "0"},
            {40, number(f.n.z)},   {41, number(t0 - phi)},
            {42, number(t1 - phi)}};
}

// An ELLIPSE by its centre and major axis in space, its ratio and its
// parameters as written.
Groups ellipseOf(V3 centre, V3 major, const std::string& ratio, const std::string& start,
                 const std::string& end) {
    return {{0, "ELLIPSE"},
            {8, "WAND"},
            {10, number(centre.x)},
            {20, number(centre.y)},
            {30, number(centre.z)},
            {11, number(major.x)},
            {21, number(major.y)},
            {31, number(major.z)},
            {40, ratio},
            {41, start},
            {42, end}};
}

// An INSERT's placement in space: a block point scaled (x, y, z), turned
// about z, its base point moved to the insertion point `at` of the plane f.
struct Inserted {
    Frame f;
    V3 at;
    double sx, sy, sz, degrees;
    V3 base;
    V3 place(V3 p) const {
        double bx = (p.x - base.x) * sx, by = (p.y - base.y) * sy, a = degrees * kPi / 180;
        return f.world(at.x + bx * std::cos(a) - by * std::sin(a),
                       at.y + bx * std::sin(a) + by * std::cos(a), at.z + (p.z - base.z) * sz);
    }
    Groups groups(const char* block) const {
        return Groups{{0, "INSERT"},        {8, "WAND"},        {2, block},
                      {10, number(at.x)},   {20, number(at.y)}, {30, number(at.z)},
                      {41, number(sx)},     {42, number(sy)},   {43, number(sz)},
                      {50, number(degrees)}} +
               f.groups();
    }
};

// ---- conversions ----------------------------------------------------------------

const char* const kSettings = "E 001 001 001 WAND\nP 003\nA TEIL\nA INNEN\nB 004 SYMBOL\n";

// Extents 0,0 .. 100,100; a block TEIL of base point (1, 2, 3) holding
// `block`, a block INNEN of base point (0.5, -1, 2) holding `inner`, an
// empty block SYMBOL.
std::string drawing(const Groups& entities, const Groups& block, const Groups& inner = {}) {
    Groups g{{0, "SECTION"}, {2, "HEADER"}, {9, "$EXTMIN"}, {10, "0"},     {20, "0"},
             {9, "$EXTMAX"}, {10, "100"},   {20, "100"},    {0, "ENDSEC"}, {0, "SECTION"},
             {2, "BLOCKS"},  {0, "BLOCK"},  {8, "0"},       {2, "TEIL"},   {70, "0"},
             {10, "1"},      {20, "2"},     {30, "3"}};
    g = g + block + Groups{{0, "ENDBLK"}, {8, "0"},    {0, "BLOCK"}, {8, "0"}, {2, "INNEN"},
                           {70, "0"},     {10, "0.5"}, {20, "-1"},   {30, "2"}} +
        inner + Groups{{0, "ENDBLK"}, {8, "0"},       {0, "BLOCK"},   {8, "0"},      {2, "SYMBOL"},
                       {70, "0"},     {10, "0"},      {20, "0"},      {0, "ENDBLK"}, {8, "0"},
                       {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}} +
        entities + Groups{{0, "ENDSEC"}, {0, "EOF"}};
    return groups(g);
}

tzp::Drawing convert(const std::string& dxf, std::string& console, std::string& report) {
    PlanRun r = convertPlan(dxf, kSettings);
    EXPECT_EQ(r.run.exitCode, 0);
    console = r.run.console;
    report = r.run.errors;
    tzp::Drawing d;
    tzp::ReadError error;
    EXPECT_TRUE(tzp::decodeTzp(r.tzp, d, error)) << error.reason;
    return d;
}

// The header's mapping of extents 0,0 .. 100,100: minima -1, scale 65500 / 102.
const double kScale = static_cast<double>(static_cast<float>(65500.0 / 102));
Pt onGrid(V3 w) {
    return {(w.x + 1) * kScale, (w.y + 1) * kScale};
}

// A chain as it is drawn, in the order of its pieces, by a parameter: piece
// k from k to k + 1.
std::function<Pt(double)> chainCurve(const std::vector<chain_check::Piece>& pieces) {
    std::vector<chain_check::Shape> shapes;
    for (const chain_check::Piece& p : pieces) shapes.push_back(chain_check::shapeOf(p));
    return [shapes](double t) {
        std::size_t k = std::min(static_cast<std::size_t>(t), shapes.size() - 1);
        return chain_check::pointOf(shapes[k], t - static_cast<double>(k));
    };
}

struct TwinCase {
    const char* name;
    Groups tilted, block, twin;
    Path truth;
    bool ellipseTwin = false;  // the twin an ELLIPSE (within half a unit), else a 3D polyline
    std::size_t records = 0;   // the line records the tilted one gives, where it matters
    Groups inner = {};         // the block INNEN
};

void expectTwins(const TwinCase& c) {
    std::string console, report;
    tzp::Drawing seen = convert(drawing(c.tilted, c.block, c.inner), console, report);
    EXPECT_EQ(console.find("neu bestimmt"), std::string::npos)
        << c.name << ": the header's extents";
    EXPECT_EQ(report.find("Nicht"), std::string::npos) << c.name << ": nothing lost; " << report;
    tzp::Drawing twin = convert(drawing(c.twin, {}), console, report);
    ASSERT_FALSE(seen.lines.empty()) << c.name;
    ASSERT_FALSE(twin.lines.empty()) << c.name;
    if (c.records != 0) {
        EXPECT_EQ(seen.lines.size(), c.records) << c.name;
    }
    auto truth = [&c](double t) { return onGrid(c.truth.at(t)); };
    std::vector<chain_check::Piece> a = piecesOf(twin), b = piecesOf(seen);
    chain_check::Result m = chain_check::measure(b, truth, c.truth.from, c.truth.to, 2000);
    EXPECT_LE(m.excess, 0.5) << c.name << ": chain to curve " << m.chainToCurve
                             << ", curve to chain " << m.curveToChain;
    chain_check::Result t = chain_check::measure(a, truth, c.truth.from, c.truth.to, 2000);
    EXPECT_LE(t.excess, 0.5) << c.name << ": the twin";
    // The tilted chain against the twin's as drawn: the twin's own distance
    // from the curve (a hundredth of a unit for the polyline, half a unit for
    // an ELLIPSE's chain) and its truncation come on top.
    double twinAllowance =
        c.ellipseTwin ? 0.5 + (1 + std::sqrt(2.0)) * std::sqrt(0.5) + 1 : 0.01 + std::sqrt(0.5);
    chain_check::Result e =
        chain_check::measure(b, chainCurve(a), 0, static_cast<double>(a.size()), 4 * a.size());
    EXPECT_LE(e.excess, 0.5 + twinAllowance) << c.name << ": against the twin's chain";
}

TEST(TiltedPlanes, SeenFromAboveAsTheirTwinsInTheDrawingsCoordinates) {
    const Frame slope(V3{0.3, -0.5, 0.8}), below(V3{-0.4, 0.3, -0.6}), steep(V3{0.5, 0.5, 0.7});
    const Frame leaning(V3{0, -0.6, 0.8}), other(V3{0.2, 0.4, 0.9}), back(V3{-0.5, 0.2, 0.6});
    const Frame edge(V3{0.6, 0.8, 0}), alongY(V3{0, 1, 0}), alongX(V3{1, 0, 0});
    const double d = kPi / 180;
    std::vector<TwinCase> cases;

    // A circle and an arc across 0 degrees, with their ELLIPSE twins.
    const V3 c1 = slope.own({50, 50, 10});
    const Groups circle{{0, "CIRCLE"},      {8, "WAND"},        {10, number(c1.x)},
                        {20, number(c1.y)}, {30, number(c1.z)}, {40, "15"}};
    cases.push_back({"a CIRCLE",
                     circle + slope.groups(),
                     {},
                     ellipseTwin(slope, c1, 15, 0, 2 * kPi),
                     circlePath(slope, c1, 15, 0, 2 * kPi),
                     true});
    const Groups arc = circle + Groups{{50, "300"}, {51, "60"}};
    Groups arcTilted = arc;
    arcTilted[0].second = "ARC";
    cases.push_back({"an ARC across 0 degrees",
                     arcTilted + slope.groups(),
                     {},
                     ellipseTwin(slope, c1, 15, 300 * d, 60 * d),
                     circlePath(slope, c1, 15, 300 * d, 420 * d),
                     true});
    const V3 c3 = below.own({45, 55, -8});
    const Path arcBelow = circlePath(below, c3, 20, 100 * d, 330 * d);
    cases.push_back({"an ARC of a plane facing downwards",
                     Groups{{0, "ARC"},
                            {8, "WAND"},
                            {10, number(c3.x)},
                            {20, number(c3.y)},
                            {30, number(c3.z)},
                            {40, "20"},
                            {50, "100"},
                            {51, "330"}} +
                         below.groups(),
                     {},
                     polylineTwin(arcBelow),
                     arcBelow});

    // Bulges: an LWPOLYLINE at the elevation of its 38, closed by a bulged
    // segment; a POLYLINE at that of its own point.
    const V3 o4 = steep.own({50, 50, 12});
    const std::vector<V3> lw{{o4.x - 15, o4.y - 10, 0},
                             {o4.x + 15, o4.y - 10, 0.5},
                             {o4.x + 15, o4.y + 10, 0},
                             {o4.x - 15, o4.y + 10, -0.4}};
    const Groups lwGroups = lightweight(lw, o4.z, true);
    const Path lwPath = polylinePath(steep, lw, o4.z, true);
    cases.push_back({"a closed LWPOLYLINE with bulges",
                     lwGroups + steep.groups(),
                     {},
                     polylineTwin(lwPath),
                     lwPath});
    const V3 o5 = leaning.own({50, 45, -20});
    const std::vector<V3> pl{{o5.x - 20, o5.y, 1}, {o5.x, o5.y, -0.3}, {o5.x + 20, o5.y + 5, 0}};
    Groups plGroups = Groups{{0, "POLYLINE"}, {8, "WAND"}, {66, "1"},         {70, "0"},
                             {10, "0"},       {20, "0"},   {30, number(o5.z)}} +
                      leaning.groups();
    for (const V3& v : pl) {
        plGroups = plGroups + Groups{{0, "VERTEX"},
                                     {8, "WAND"},
                                     {10, number(v.x)},
                                     {20, number(v.y)},
                                     {30, number(o5.z)}};
        if (v.z != 0) plGroups.push_back({42, number(v.z)});
    }
    const Path plPath = polylinePath(leaning, pl, o5.z, false);
    cases.push_back({"a POLYLINE with bulges",
                     plGroups + Groups{{0, "SEQEND"}},
                     {},
                     polylineTwin(plPath),
                     plPath});

    // An ELLIPSE of a tilted plane: centre and axes in space.
    const V3 centre6{48, 52, 3};
    const V3 major6 = 20 * (std::cos(0.7) * other.ax + std::sin(0.7) * other.ay);
    const V3 minor6 = 0.5 * cross(other.n, major6);
    const Path ellipse6{
        [=](double t) { return centre6 + std::cos(t) * major6 + std::sin(t) * minor6; }, 0.5, 5.0};
    cases.push_back({"an ELLIPSE",
                     ellipseOf(centre6, major6, "0.5", "0.5", "5") + other.groups(),
                     {},
                     polylineTwin(ellipse6),
                     ellipse6});

    // INSERTs of TEIL (base point (1, 2, 3)) with its geometry: scaled,
    // turned, in the INSERT's plane at its elevation.
    auto inserted = [](const Frame& f, V3 at, double sx, double sy, double degrees, V3 p) {
        return Inserted{f, at, sx, sy, 1, degrees, {1, 2, 3}}.place(p);
    };
    auto insertOf = [](const Frame& f, V3 at, double sx, double sy, double degrees) {
        return Groups{{0, "INSERT"},      {8, "WAND"},        {2, "TEIL"},
                      {10, number(at.x)}, {20, number(at.y)}, {30, number(at.z)},
                      {41, number(sx)},   {42, number(sy)},   {50, number(degrees)}} +
               f.groups();
    };
    const V3 i7 = slope.own({50, 50, 5});
    const Groups blockCircle{{0, "CIRCLE"}, {8, "WAND"}, {10, "4"}, {20, "5"}, {40, "6"}};
    const Path insertedCircle{
        [=](double t) {
            return inserted(slope, i7, 1.5, 0.8, 30, {4 + 6 * std::cos(t), 5 + 6 * std::sin(t), 0});
        },
        0, 2 * kPi};
    cases.push_back({"an INSERT with an A record, scaled and turned: a circle of its block",
                     insertOf(slope, i7, 1.5, 0.8, 30), blockCircle, polylineTwin(insertedCircle),
                     insertedCircle});
    const V3 i8 = back.own({45, 50, -6});
    const std::vector<V3> blockPl{{1, 2, 0.6}, {9, 2, 0}, {9, 8, 0}};
    const Groups blockPolyline{{0, "LWPOLYLINE"}, {8, "WAND"}, {90, "3"},   {70, "0"},
                               {10, "1"},         {20, "2"},   {42, "0.6"}, {10, "9"},
                               {20, "2"},         {10, "9"},   {20, "8"}};
    const Path blockPlPath = polylinePath(Frame(V3{0, 0, 1}), blockPl, 0, false);
    const Path insertedPolyline{
        [=](double t) { return inserted(back, i8, 2, 2, -20, blockPlPath.at(t)); },
        blockPlPath.from, blockPlPath.to};
    cases.push_back({"an INSERT with an A record: a bulged polyline of its block",
                     insertOf(back, i8, 2, 2, -20), blockPolyline, polylineTwin(insertedPolyline),
                     insertedPolyline});

    // Planes seen edge-on: a circle and an arc are the segment of their
    // extent; a bulged segment turns where its arc does.
    const V3 c9 = edge.own({50, 50, 7});
    const Groups edgeCircle = Groups{{0, "CIRCLE"},      {8, "WAND"},        {10, number(c9.x)},
                                     {20, number(c9.y)}, {30, number(c9.z)}, {40, "12"}} +
                              edge.groups();
    const Path edgeCirclePath = circlePath(edge, c9, 12, 0, 2 * kPi);
    cases.push_back({"a CIRCLE seen edge-on",
                     edgeCircle,
                     {},
                     polylineTwin(edgeCirclePath),
                     edgeCirclePath,
                     false,
                     1});
    const Path edgeArcPath = circlePath(edge, c9, 12, 30 * d, 200 * d);
    cases.push_back({"an ARC seen edge-on",
                     Groups{{0, "ARC"},
                            {8, "WAND"},
                            {10, number(c9.x)},
                            {20, number(c9.y)},
                            {30, number(c9.z)},
                            {40, "12"},
                            {50, "30"},
                            {51, "200"}} +
                         edge.groups(),
                     {},
                     polylineTwin(edgeArcPath),
                     edgeArcPath,
                     false,
                     1});
    const V3 o11 = alongY.own({50, 50, 30});
    const std::vector<V3> edgePl{
        {o11.x - 20, o11.y, 0}, {o11.x, o11.y - 10, 1}, {o11.x, o11.y + 10, 0}};
    const Groups edgePlGroups = lightweight(edgePl, o11.z, false);
    const Path edgePlPath = polylinePath(alongY, edgePl, o11.z, false);
    cases.push_back({"an LWPOLYLINE seen edge-on, its half circle turning back",
                     edgePlGroups + alongY.groups(),
                     {},
                     polylineTwin(edgePlPath),
                     edgePlPath,
                     false,
                     3});
    const V3 i13 = alongX.own({50, 50, 0});
    const Path edgeInsert{
        [=](double t) {
            return inserted(alongX, i13, 1, 1, 0, {4 + 6 * std::cos(t), 5 + 6 * std::sin(t), 0});
        },
        0, 2 * kPi};
    cases.push_back({"an INSERT with an A record seen edge-on", insertOf(alongX, i13, 1, 1, 0),
                     blockCircle, polylineTwin(edgeInsert), edgeInsert, false, 1});

    for (const TwinCase& c : cases) expectTwins(c);
}

// Under a tilted INSERT the z of a block's entities moves their top view:
// the block's geometry placed in space and then seen from above, as its twin
// drawn in space shows it.  A segment from p to q, and a quadratic Bezier
// arc through its control points, as paths.
Path segmentPath(std::function<V3(V3)> place, V3 p, V3 q) {
    return {[=](double t) { return place(p + t * (q + -1 * p)); }, 0, 1};
}

TEST(TiltedPlanes, BlocksUnderTiltedInsertsArePlacedInSpace) {
    const Frame alongX(V3{1, 0, 0}), slope(V3{0.3, -0.5, 0.8}), back(V3{-0.5, 0.2, 0.6});
    const Frame up(V3{0, 0, 1}), below(V3{0, 0, -1});
    const V3 base{1, 2, 3};
    std::vector<TwinCase> cases;
    auto add = [&cases](const char* name, const Inserted& in, const Groups& block, Path inBlock,
                        std::size_t records = 0, const Groups& inner = {}) {
        Path truth{[in, inBlock](double t) { return in.place(inBlock.at(t)); }, inBlock.from,
                   inBlock.to};
        cases.push_back(
            {name, in.groups("TEIL"), block, polylineTwin(truth), truth, false, records, inner});
    };

    const Inserted acrossX{alongX, alongX.own({50, 50, 0}), 1, 1, 1, 0, base};
    const V3 l0{4, 5, 5}, l1{9, 7, 5};
    const Groups line{{0, "LINE"},        {8, "WAND"},        {10, number(l0.x)},
                      {20, number(l0.y)}, {30, number(l0.z)}, {11, number(l1.x)},
                      {21, number(l1.y)}, {31, number(l1.z)}};
    add("a LINE at z = 5 under an INSERT of normal (1, 0, 0)", acrossX, line,
        segmentPath([](V3 p) { return p; }, l0, l1), 1);

    // Scaled in z by its 43 and turned; a 3D polyline climbing in the block.
    const Inserted steep{slope, slope.own({50, 50, 5}), 1.5, 0.8, 2, 30, base};
    const std::vector<V3> climb{{2, 3, 1}, {10, 4, 6}, {8, 12, -2}, {0, 9, 4}};
    Groups polyline3d{{0, "POLYLINE"}, {8, "WAND"}, {66, "1"}, {70, "8"}};
    for (const V3& v : climb)
        polyline3d = polyline3d + Groups{{0, "VERTEX"},     {8, "WAND"},       {10, number(v.x)},
                                         {20, number(v.y)}, {30, number(v.z)}, {70, "32"}};
    polyline3d.push_back({0, "SEQEND"});
    const Path climbPath{[climb](double t) {
                             std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(t), 2);
                             double f = t - static_cast<double>(k);
                             return climb[k] + f * (climb[k + 1] + -1 * climb[k]);
                         },
                         0, 3};
    add("a 3D POLYLINE under a scaled, turned tilted INSERT", steep, polyline3d, climbPath, 3);

    // Entities of a plane of their own in the block, at their elevations.
    add("a CIRCLE of the block at elevation 4", steep,
        Groups{{0, "CIRCLE"}, {8, "WAND"}, {10, "4"}, {20, "5"}, {30, "4"}, {40, "3"}},
        circlePath(up, {4, 5, 4}, 3, 0, 2 * kPi));
    add("a mirrored ARC of the block at elevation 2", steep,
        Groups{{0, "ARC"},
               {8, "WAND"},
               {10, "-6"},
               {20, "5"},
               {30, "2"},
               {40, "3"},
               {50, "20"},
               {51, "250"},
               {210, "0"},
               {220, "0"},
               {230, "-1"}},
        circlePath(below, {-6, 5, 2}, 3, 20 * kPi / 180, 250 * kPi / 180));
    const std::vector<V3> lw{{2, 2, 0.4}, {9, 2, 0}, {9, 7, -0.7}, {3, 8, 0}};
    add("a closed bulged LWPOLYLINE of the block at elevation 3", steep, lightweight(lw, 3, true),
        polylinePath(up, lw, 3, true));

    const std::vector<V3> mirroredPl{{-2, 1, 0.5}, {-9, 3, 0}, {-7, 9, 0}};
    Groups mirroredPolyline{{0, "POLYLINE"}, {8, "WAND"}, {66, "1"},  {70, "0"},  {10, "0"},
                            {20, "0"},       {30, "2"},   {210, "0"}, {220, "0"}, {230, "-1"}};
    for (const V3& v : mirroredPl) {
        mirroredPolyline =
            mirroredPolyline +
            Groups{{0, "VERTEX"}, {8, "WAND"}, {10, number(v.x)}, {20, number(v.y)}, {30, "2"}};
        if (v.z != 0) mirroredPolyline.push_back({42, number(v.z)});
    }
    mirroredPolyline.push_back({0, "SEQEND"});
    add("a bulged 2D POLYLINE of a mirrored plane of the block at elevation 2", steep,
        mirroredPolyline, polylinePath(below, mirroredPl, 2, false));

    // Curves in the block's space: an ELLIPSE of a tilted plane with its
    // centre off the block's plane, and a quadratic SPLINE climbing.
    const V3 centre{5, 4, 3}, major{6, 0, 2};
    const V3 normal{-2, 0, 6};
    const V3 minor = 0.5 * cross(unit(normal), major);
    add("an ELLIPSE of the block in space", steep,
        ellipseOf(centre, major, "0.5", "0", number(2 * kPi)) +
            Groups{{210, number(normal.x)}, {220, number(normal.y)}, {230, number(normal.z)}},
        {[=](double t) { return centre + std::cos(t) * major + std::sin(t) * minor; }, 0, 2 * kPi});
    const V3 flatCentre{5, 4, 4}, flatMajor{6, 2, 0}, flatMinor = 0.4 * cross(up.n, flatMajor);
    add("an ELLIPSE of the block's plane at z = 4", steep,
        ellipseOf(flatCentre, flatMajor, "0.4", "0.3", "4"),
        {[=](double t) { return flatCentre + std::cos(t) * flatMajor + std::sin(t) * flatMinor; },
         0.3, 4});
    const V3 s0{1, 1, 0}, s1{6, 12, 8}, s2{11, 2, -3};
    Groups spline{{0, "SPLINE"}, {8, "WAND"}, {70, "8"}, {71, "2"}, {72, "6"}, {73, "3"}};
    for (const char* k : {"0", "0", "0", "1", "1", "1"}) spline.push_back({40, k});
    for (const V3& q : {s0, s1, s2})
        spline = spline + Groups{{10, number(q.x)}, {20, number(q.y)}, {30, number(q.z)}};
    add("a SPLINE of the block in space", steep, spline,
        {[=](double t) { return (1 - t) * (1 - t) * s0 + 2 * t * (1 - t) * s1 + t * t * s2; }, 0,
         1});

    // Nested: TEIL holds a tilted INSERT of INNEN, which holds the LINE at z = 5.
    const Inserted innerInsert{back, {3, -2, 4}, 0.7, 1.2, 1.5, -40, {0.5, -1, 2}};
    add("a LINE at z = 5 under nested tilted INSERTs", steep, innerInsert.groups("INNEN"),
        segmentPath([innerInsert](V3 p) { return innerInsert.place(p); }, l0, l1), 1, line);
    add("a LINE at z = 5 under a tilted INSERT inside one of normal (1, 0, 0)", acrossX,
        innerInsert.groups("INNEN"),
        segmentPath([innerInsert](V3 p) { return innerInsert.place(p); }, l0, l1), 1, line);

    const Inserted mirroredInner{below, {-3, 2, 4}, 1, 1, 0.5, 25, {0.5, -1, 2}};
    add("a LINE at z = 5 under a mirrored INSERT inside a tilted one", steep,
        mirroredInner.groups("INNEN"),
        segmentPath([mirroredInner](V3 p) { return mirroredInner.place(p); }, l0, l1), 1, line);

    for (const TwinCase& c : cases) expectTwins(c);
}

// A POINT of the block, at its z, and the point of an INSERT inside it (of
// a block without geometry) are their placed points seen from above.
TEST(TiltedPlanes, PointsOfABlockUnderATiltedInsertAreTheirPointsInSpace) {
    const Frame alongX(V3{1, 0, 0}), slope(V3{0.3, -0.5, 0.8});
    const Inserted in{alongX, alongX.own({50, 50, 0}), 1, 1, 1, 0, {1, 2, 3}};
    const V3 inner = slope.own({0, 0, 0}) + V3{2, 4, 6};
    std::string console, report;
    tzp::Drawing d = convert(drawing(in.groups("TEIL"), Groups{{0, "POINT"},
                                                               {8, "WAND"},
                                                               {10, "4"},
                                                               {20, "5"},
                                                               {30, "9"},
                                                               {0, "INSERT"},
                                                               {8, "WAND"},
                                                               {2, "SYMBOL"},
                                                               {10, number(inner.x)},
                                                               {20, number(inner.y)},
                                                               {30, number(inner.z)}} +
                                                            slope.groups()),
                             console, report);
    const struct {
        const char* name;
        V3 at;
        unsigned type;
    } want[] = {{"the POINT", in.place({4, 5, 9}), 3},
                {"the INSERT's point", in.place(slope.world(inner.x, inner.y, inner.z)), 4}};
    ASSERT_EQ(d.points.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        Pt p = onGrid(want[i].at);
        EXPECT_EQ(d.points[i].type, want[i].type) << want[i].name;
        EXPECT_NEAR(d.points[i].x + 0.5, p.x, 0.5 + 1e-6) << want[i].name;
        EXPECT_NEAR(d.points[i].y + 0.5, p.y, 0.5 + 1e-6) << want[i].name;
    }
}

// An INSERT without an A record is its projected point, of its block's type.
TEST(TiltedPlanes, AnInsertIsItsInsertionPointSeenFromAbove) {
    const Frame slope(V3{0.3, -0.5, 0.8});
    const V3 at = slope.own({30, 70, 4});
    std::string console, report;
    tzp::Drawing d = convert(drawing(Groups{{0, "INSERT"},
                                            {8, "WAND"},
                                            {2, "SYMBOL"},
                                            {10, number(at.x)},
                                            {20, number(at.y)},
                                            {30, number(at.z)}} +
                                         slope.groups(),
                                     {}),
                             console, report);
    ASSERT_EQ(d.points.size(), 1u);
    EXPECT_EQ(d.points[0].type, 4u);
    Pt want = onGrid({30, 70, 0});
    EXPECT_NEAR(d.points[0].x + 0.5, want.x, 0.5 + 1e-6);
    EXPECT_NEAR(d.points[0].y + 0.5, want.y, 0.5 + 1e-6);
}

}  // namespace
