// Curves as chains: every chain is measured against the true curve both
// ways (each curve point to the chain, each chain point to the curve), with
// the curve evaluated here independently (basis functions by the Cox-de Boor
// recursion, the ellipse by its parametric form).
#include "geometry/curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/true_curves.h"

namespace {

using namespace dxftzp;
using namespace true_curves;

// Runs splines and ellipses through the approximation and holds the vertices it passes on against
// the curve itself. Each test builds an input, mostly from a table of named cases, and runSpline
// or runEllipse gathers the vertices and the result in an Outcome. For chains, expectChain checks
// the counts, ends and bulges and then calls measure, which turns the vertices into pieces,
// samples curve and chain finely, and finds nearest neighbours through a hash grid. Inputs that
// collapse to a circle, arc or point are checked by their fields, malformed ones by their fault.
// The same input held in memory and in scratch files has to give equal bits.
constexpr double kPi = 3.14159265358979323846;

// sqrt(x x + y y), without the care (and the time) of std::hypot.
double hypot2(double x, double y) {
    // The squares overflow for arguments beyond about 1e154; the curves measured here stay within
    // a few thousand units.
    return std::sqrt(x * x + y * y);
}

// ---------------------------------------------------------------- chains

struct Piece {
    // A segment of the chain, from a to b in the order of the chain.
    CurvePoint a, b;
    // The tangent of a quarter of the turn: positive runs counter-clockwise, negative clockwise, 1
    // is a half-turn. At 0 the piece is straight and the circle's fields below are not filled in,
    // so readers test the bulge first.
    double bulge = 0.0;
    CurvePoint centre;
    // The turn is signed like the bulge, so startAngle + turn is the angle at b, possibly outside
    // -pi to pi.
    double radius = 0.0, startAngle = 0.0, turn = 0.0;
};

// A chain of n vertices gives n - 1 pieces, and one of no or one vertex gives none. A bulge
// belongs to the piece that begins at its vertex, so the last vertex's bulge is not read here;
// expectChain checks that it is 0.
std::vector<Piece> piecesOf(const std::vector<ChainVertex>& chain) {
    std::vector<Piece> pieces;
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        Piece p;
        p.a = {chain[i].x, chain[i].y};
        p.b = {chain[i + 1].x, chain[i + 1].y};
        p.bulge = chain[i].bulge;
        if (p.bulge != 0.0) {
            // The two ends of an arc must differ, since the direction of the chord is divided by
            // its length c.
            double dx = p.b.x - p.a.x, dy = p.b.y - p.a.y, c = hypot2(dx, dy);
            double b = p.bulge;
            // Radius and centre follow from chord and bulge. A quarter-turn from (1, 0) to (0, 1)
            // has c = 1.41421 and b = 0.41421: the radius is 1.41421 * 1.17157 / 1.65685 = 1, the
            // offset 1.41421 * 0.82843 / 1.65685 = 0.70711, and the centre (0.5 - 0.5, 0.5 - 0.5)
            // = (0, 0).
            p.radius = c * (1 + b * b) / (4 * std::fabs(b));
            // The offset is measured from the chord's middle to its left. It keeps the sign of b,
            // so a clockwise arc of less than a half-turn has its centre on the right, and it is 0
            // for a half-turn, whose chord is a diameter.
            double offset = c * (1 - b * b) / (4 * b);
            p.centre = {(p.a.x + p.b.x) / 2 - dy / c * offset,
                        (p.a.y + p.b.y) / 2 + dx / c * offset};
            p.startAngle = std::atan2(p.a.y - p.centre.y, p.a.x - p.centre.x);
            p.turn = 4 * std::atan(b);
        }
        pieces.push_back(p);
    }
    return pieces;
}

// Takes s from 0 at a to 1 at b, in even steps of length on a line and of angle on an arc. On an
// arc both ends come back through cosine and sine, so they match a and b only up to rounding.
CurvePoint pointOn(const Piece& p, double s) {
    if (p.bulge == 0.0) return {p.a.x + (p.b.x - p.a.x) * s, p.a.y + (p.b.y - p.a.y) * s};
    double angle = p.startAngle + p.turn * s;
    return {p.centre.x + p.radius * std::cos(angle), p.centre.y + p.radius * std::sin(angle)};
}

// The exact distance to the piece, not to samples of it. measure uses its samples only to find
// which pieces to ask.
double distanceTo(const Piece& p, CurvePoint q) {
    if (p.bulge == 0.0) {
        // The foot of the perpendicular is clamped to the segment, so a point past an end is
        // measured to that end. A segment of no length would divide by zero and takes t = 0, the
        // distance to a.
        double dx = p.b.x - p.a.x, dy = p.b.y - p.a.y, l2 = dx * dx + dy * dy;
        double t =
            l2 > 0 ? std::clamp(((q.x - p.a.x) * dx + (q.y - p.a.y) * dy) / l2, 0.0, 1.0) : 0.0;
        return hypot2(q.x - p.a.x - t * dx, q.y - p.a.y - t * dy);
    }
    double angle = std::atan2(q.y - p.centre.y, q.x - p.centre.x);
    // The angle travelled from the start in the direction of the turn, brought into 0 to 2 pi so
    // that arcs across the jump of atan2 work. With startAngle 3, turn 0.5 and a query at angle
    // -3, delta is -6 and becomes 0.283, which is within the turn.
    double delta = p.turn > 0 ? angle - p.startAngle : p.startAngle - angle;
    delta -= 2 * kPi * std::floor(delta / (2 * kPi));
    if (delta <= std::fabs(p.turn))
        return std::fabs(hypot2(q.x - p.centre.x, q.y - p.centre.y) - p.radius);
    // Outside the swept angle the nearest point of an arc is one of its ends.
    return std::min(hypot2(q.x - p.a.x, q.y - p.a.y), hypot2(q.x - p.b.x, q.y - p.b.y));
}

// Points in square cells, for the neighbours of a query point.
struct Grid {
    // The side of a cell. A search looks at the cell of the query and its eight neighbours, so it
    // is sure to meet everything within one side of the query; points farther off may turn up too,
    // and visitors therefore work out the distance themselves.
    double cell;
    std::unordered_map<int64_t, std::vector<size_t>> cells;
    explicit Grid(double size) : cell(size) {}
    // Two cells can share a key only when their columns or rows lie far apart. Their lists then
    // merge, which costs extra visits but changes no distance.
    int64_t key(int64_t i, int64_t j) const { return i * 1000003 + j; }
    // Rounds down, not towards zero: a plain cast would put -0.5 and 0.5 cells both into cell 0
    // and make that one twice as wide.
    int64_t index(double v) const { return static_cast<int64_t>(std::floor(v / cell)); }
    // With `once`, an id enters a cell a single time. Comparing with the last entry is enough only
    // because the caller adds all samples of one piece before those of the next.
    void add(CurvePoint p, size_t id, bool once = false) {
        std::vector<size_t>& ids = cells[key(index(p.x), index(p.y))];
        if (!once || ids.empty() || ids.back() != id) ids.push_back(id);
    }
    template <typename F>
    void near(CurvePoint q, F visit) const {
        // An id is visited again for each cell that lists it, so a visitor must not count its
        // calls; the ones in measure only take a minimum.
        int64_t i = index(q.x), j = index(q.y);
        for (int64_t a = i - 1; a <= i + 1; ++a)
            for (int64_t b = j - 1; b <= j + 1; ++b) {
                auto it = cells.find(key(a, b));
                if (it != cells.end())
                    for (size_t id : it->second) visit(id);
            }
    }
};

// Golden-section search for the minimum of f on [a, b].
template <typename F>
double minimise(F f, double a, double b, double& best) {
    // Each round keeps 0.618 of the interval and reuses one of the two inner values, since g * g =
    // 1 - g, so it costs one new call of f. Eighty rounds shrink the interval by about 2e-17, down
    // to the resolution of a double. Where f has several minima on the interval it may settle on a
    // lesser one, so callers pass a narrow interval around a known sample.
    const double g = 0.6180339887498949;
    double c = b - g * (b - a), d = a + g * (b - a), fc = f(c), fd = f(d);
    for (int k = 0; k < 80; ++k) {
        if (fc < fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - g * (b - a);
            fc = f(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + g * (b - a);
            fd = f(d);
        }
    }
    // The value found goes out through `best`, the parameter is returned. The interval's own ends
    // are never evaluated, which is why callers combine `best` with the value of their sample.
    best = std::min(fc, fd);
    return fc < fd ? c : d;
}

// Both directions are needed. A chain that leaves out part of the curve shows up only in the first
// number, and one that makes a detour of its own only in the second.
struct TwoWay {
    double curveToChain = 0.0;
    double chainToCurve = 0.0;
};

// The largest distance of a curve point from the chain and of a chain point
// from the curve; distances beyond 3 tolerances are reported as 3 tolerances.
TwoWay measure(const Curve& curve, const std::vector<ChainVertex>& chain, double tol) {
    // A cap is enough, as the caller asks only whether the distance exceeds one tolerance. It also
    // stands for a query with no candidate in the neighbouring cells.
    const double far = 3 * tol;
    // The curve sampled until its steps are below a tenth of the tolerance
    // and each step's middle lies near the step.
    std::vector<double> ts;
    // ts and cs run in step, in the order of the parameter. The searches below rely on it when
    // they take the neighbours k - 1 and k + 1 as the interval around sample k.
    std::vector<CurvePoint> cs;
    // Adds only the samples strictly between its two ends, first half, middle, second half, so the
    // order holds; the ends are the caller's to add. The points come in by value because cs, from
    // which the caller takes one, grows during the call.
    std::function<void(double, CurvePoint, double, CurvePoint, int)> refine =
        [&](double t0, CurvePoint p0, double t1, CurvePoint p1, int depth) {
            double tm = 0.5 * (t0 + t1);
            CurvePoint pm = curve.at(tm);
            bool longStep = hypot2(p1.x - p0.x, p1.y - p0.y) > tol / 10;
            // The step's length alone would miss a stretch that leaves and returns to nearly the
            // same place: its ends are close together, but its middle lies away from them.
            bool bent = hypot2(pm.x - 0.5 * (p0.x + p1.x), pm.y - 0.5 * (p0.y + p1.y)) > tol / 40;
            // The depth limit ends the halving where no finite number of halvings brings the step
            // below the limit, for instance at a jump.
            if (depth < 40 && (longStep || bent)) {
                refine(t0, p0, tm, pm, depth + 1);
                ts.push_back(tm);
                cs.push_back(pm);
                refine(tm, pm, t1, p1, depth + 1);
            }
        };
    // Even steps come first, since the test in refine sees only two ends and a middle and could
    // pass over a small feature between them in a wide step.
    const size_t coarse = 1024;
    ts.push_back(curve.from);
    cs.push_back(curve.at(curve.from));
    for (size_t k = 1; k <= coarse; ++k) {
        // Worked out afresh from k, so rounding does not add up over the steps and the last sample
        // falls on the end of the domain.
        double t = curve.from +
                   (curve.to - curve.from) * static_cast<double>(k) / static_cast<double>(coarse);
        CurvePoint p = curve.at(t);
        refine(ts.back(), cs.back(), t, p, 0);
        ts.push_back(t);
        cs.push_back(p);
    }
    std::vector<Piece> pieces = piecesOf(chain);
    TwoWay result;
    if (pieces.empty()) {  // a single point
        // at() throws on an empty chain instead of reading beyond it; a chain of one vertex is
        // compared with every curve sample.
        CurvePoint p{chain.at(0).x, chain.at(0).y};
        for (CurvePoint c : cs)
            result.curveToChain = std::max(result.curveToChain, hypot2(c.x - p.x, c.y - p.y));
        return result;  // the point is the curve's start
    }
    // Chain samples with their piece, for the pieces near a curve point.
    Grid chainGrid(2.5 * tol);
    // The grid only has to name the pieces near a query. Samples lie less than a tenth of the
    // tolerance apart, so a piece within one tolerance of the query has a sample well within the
    // cell side of 2.5 tolerances and cannot be missed.
    for (size_t i = 0; i < pieces.size(); ++i) {
        double len = hypot2(pieces[i].b.x - pieces[i].a.x, pieces[i].b.y - pieces[i].a.y);
        if (pieces[i].bulge != 0.0) len = pieces[i].radius * std::fabs(pieces[i].turn);
        // At least eight intervals, however short the piece; the added 1 keeps the spacing below
        // the limit after the division is cut to an integer.
        size_t n = std::max<size_t>(8, static_cast<size_t>(len / (tol / 10)) + 1);
        for (size_t k = 0; k <= n; ++k)
            chainGrid.add(pointOn(pieces[i], static_cast<double>(k) / static_cast<double>(n)), i,
                          true);
    }
    auto toChain = [&](CurvePoint q) {
        double best = far;
        chainGrid.near(q, [&](size_t i) { best = std::min(best, distanceTo(pieces[i], q)); });
        return best;
    };
    // The sample farthest from the chain is looked for first; only the stretch around it is then
    // searched more closely.
    size_t worst = 0;
    for (size_t k = 0; k < cs.size(); ++k) {
        double d = toChain(cs[k]);
        if (d > result.curveToChain) {
            result.curveToChain = d;
            worst = k;
        }
    }
    double refined = 0.0;
    // A maximum is found as the minimum of the negated distance, between the samples on either
    // side of the worst one. The indices are held at the ends of ts when the worst is the first or
    // last sample.
    minimise([&](double t) { return -toChain(curve.at(t)); }, ts[worst > 0 ? worst - 1 : 0],
             ts[std::min(worst + 1, ts.size() - 1)], refined);
    // The closer search can only raise the result, so a poor outcome of it does no harm.
    result.curveToChain = std::max(result.curveToChain, -refined);

    Grid curveGrid(2.5 * tol);
    for (size_t k = 0; k < cs.size(); ++k) curveGrid.add(cs[k], k);
    // For this direction the curve is known by its samples alone, so the nearest sample gives a
    // distance that is at most too large.
    auto toCurve = [&](CurvePoint q) {
        double best = far;
        size_t nearest = std::numeric_limits<size_t>::max();
        curveGrid.near(q, [&](size_t k) {
            double d = hypot2(cs[k].x - q.x, cs[k].y - q.y);
            if (d < best) {
                best = d;
                nearest = k;
            }
        });
        if (nearest == std::numeric_limits<size_t>::max()) return far;
        // Being an upper bound and below the limit, this settles the question without a search.
        // For small deviations chainToCurve is therefore a bound, not the exact distance.
        if (best <= 0.75 * tol) return best;  // the nearest sample is near enough
        double exact = 0.0;
        // Between 0.75 tolerances and the cap the sample spacing could tip the verdict, so the
        // curve is searched between the neighbours of the nearest sample.
        minimise(
            [&](double t) {
                CurvePoint c = curve.at(t);
                return hypot2(c.x - q.x, c.y - q.y);
            },
            ts[nearest > 0 ? nearest - 1 : 0], ts[std::min(nearest + 1, ts.size() - 1)], exact);
        return std::min(best, exact);
    };
    for (const Piece& p : pieces) {
        double len =
            p.bulge != 0.0 ? p.radius * std::fabs(p.turn) : hypot2(p.b.x - p.a.x, p.b.y - p.a.y);
        // Samples an eighth of a tolerance apart, at least 16 intervals for a short piece. Unlike
        // the pieces above, the samples here are themselves the points tested.
        size_t n = std::max<size_t>(16, static_cast<size_t>(len / (tol / 8)) + 1);
        for (size_t k = 0; k <= n; ++k)
            result.chainToCurve =
                std::max(result.chainToCurve,
                         toCurve(pointOn(p, static_cast<double>(k) / static_cast<double>(n))));
    }
    return result;
}

// What a run returned, beside the vertices it passed on. Keeping both lets the reported counts be
// compared with what actually arrived.
struct Outcome {
    CurveResult result;
    std::vector<ChainVertex> chain;
};

// With `arcs` false the same curve is drawn by chords alone, which the tests use as the yardstick
// for what arcs save.
Outcome runSpline(const SplineInput& s, double tol, bool arcs = true) {
    Outcome r;
    r.result = approximateSpline(s, ChainOptions{tol, arcs},
                                 [&r](const ChainVertex& v) { r.chain.push_back(v); });
    return r;
}

Outcome runEllipse(const EllipseInput& e, double tol, bool arcs = true) {
    Outcome r;
    r.result = approximateEllipse(e, ChainOptions{tol, arcs},
                                  [&r](const ChainVertex& v) { r.chain.push_back(v); });
    return r;
}

// Checks what every chain must satisfy: the shape, the counts as passed, the
// ends on the curve's ends, bulges of at most a half-turn, closing by
// repetition, and the tolerance both ways.
void expectChain(const std::string& name, const Outcome& r, const Curve& curve, double tol,
                 bool closed) {
    // The assertions below leave only this function when they fail, and the caller goes on to its
    // next case; the trace puts the case's name on each message.
    SCOPED_TRACE(name);
    ASSERT_EQ(r.result.shape, CurveShape::Chain);
    ASSERT_GE(r.chain.size(), 2u);
    EXPECT_EQ(r.result.vertexCount, r.chain.size());
    size_t arcs = 0;
    for (const ChainVertex& v : r.chain) {
        // A bulge of 1 is a half-turn, so a full circle needs two arcs at least.
        EXPECT_LE(std::fabs(v.bulge), 1.0);
        arcs += v.bulge != 0.0 ? 1 : 0;
    }
    EXPECT_EQ(r.result.arcCount, arcs);
    // No segment begins at the last vertex, so a bulge there would have no meaning.
    EXPECT_EQ(r.chain.back().bulge, 0.0);
    CurvePoint s = curve.at(curve.from), e = curve.at(curve.to);
    // The start has to be the curve's own up to rounding. The end is given a thousandth of the
    // tolerance, which still rules out a chain that stops as soon as it is near enough.
    EXPECT_NEAR(r.chain.front().x, s.x, 1e-9 * (1 + std::fabs(s.x)));
    EXPECT_NEAR(r.chain.front().y, s.y, 1e-9 * (1 + std::fabs(s.y)));
    EXPECT_NEAR(r.chain.back().x, e.x, tol * 1e-3);
    EXPECT_NEAR(r.chain.back().y, e.y, tol * 1e-3);
    EXPECT_EQ(r.result.closed, closed);
    if (closed) {
        // Compared without any slack: a closed chain repeats its first vertex, whereas evaluating
        // the curve at its end may differ in the last bits and would leave a gap.
        EXPECT_EQ(r.chain.back().x, r.chain.front().x);
        EXPECT_EQ(r.chain.back().y, r.chain.front().y);
    }
    TwoWay d = measure(curve, r.chain, tol);
    // The slack of 1e-9 is for rounding in the measurement, since a chain may use up the tolerance
    // fully.
    EXPECT_LE(d.curveToChain, tol * (1 + 1e-9));
    EXPECT_LE(d.chainToCurve, tol * (1 + 1e-9));
}

// ---------------------------------------------------------------- the hard cases

constexpr double kRoot = 0.70710678118654752440;

// A tolerance alone would also be met by thousands of tiny chords, so each case carries limits on
// its vertices and arcs as well.
struct SplineCase {
    std::string name;
    Nurbs spline;
    double tol;
    bool closed;
    size_t maxVertices;  // at most this many vertices
    size_t maxArcs;      // and arcs
};

// Cases that set no degree have knots for degree 3; the number of knots is the number of points
// plus the degree plus 1. The names serve as keys: CornersAndCuspsKeepTheirVertex looks cases up
// by them.
std::vector<SplineCase> splineCases() {
    std::vector<SplineCase> cases;
    {  // An S: one inflection, arcs on either side, chords across it.
        // The control points mirror each other through (50, 0), where the curve crosses over and
        // its turning changes sign.
        Nurbs s;
        s.points = {{0, 0}, {30, 60}, {70, -60}, {100, 0}};
        s.knots = clampedKnots(4, 3);
        cases.push_back({"S with inflection", s, 0.05, false, 60, 30});
    }
    {  // Degree 2, the middle control point doubled: a cusp at (50, 80).
        // With the middle points equal, either half has its last two control points together and
        // runs straight, up to (50, 80) and down again.
        Nurbs s;
        s.degree = 2;
        s.points = {{0, 0}, {50, 80}, {50, 80}, {100, 0}};
        s.knots = clampedKnots(4, 2);
        cases.push_back({"cusp by doubled control point", s, 0.05, false, 60, 30});
    }
    {  // Degree 2, an inner knot of multiplicity 2: a corner at the third point.
        // At knot 1 the curve passes through (50, 10), arriving in the direction (30, -30) and
        // leaving in (30, 50).
        Nurbs s;
        s.degree = 2;
        s.points = {{0, 0}, {20, 40}, {50, 10}, {80, 60}, {100, 0}};
        s.knots = {0, 0, 0, 1, 1, 2, 2, 2};
        cases.push_back({"corner by knot multiplicity", s, 0.05, false, 60, 30});
    }
    {  // Closed periodic cubic: uniform knots, the first three points repeated.
        // Six points and three repeats give nine, with 13 knots and a domain from knot 3 to knot
        // 9. At both ends of it the same three points act with the same weights, so the curve
        // closes smoothly.
        Nurbs s;
        s.points = {{0, 0}, {40, -10}, {60, 30}, {30, 70}, {-20, 50}, {-30, 10}};
        for (size_t i = 0; i < 3; ++i) s.points.push_back(s.points[i]);
        s.knots = uniformKnots(s.points.size() + 4);
        cases.push_back({"closed periodic", s, 0.05, true, 80, 40});
    }
    {  // Control points on a line, unevenly spaced: one chord.
        // Uneven spacing changes the speed along the line but not the path, so the two ends
        // suffice.
        Nurbs s;
        for (double x : {0.0, 1.0, 5.0, 6.0, 20.0, 21.0, 40.0, 70.0, 71.0, 100.0})
            s.points.push_back({x, 0.5 * x + 3});
        s.knots = clampedKnots(s.points.size(), 3);
        cases.push_back({"control points on a line", s, 0.05, false, 2, 0});
    }
    {  // On a line, going back: chords only, a vertex at the turn.
        // A single chord from start to end would stop at (30, 15) and miss the turn at (100, 50)
        // by 78 units, although all the points lie on one line.
        Nurbs s;
        s.degree = 1;
        s.points = {{0, 0}, {50, 25}, {100, 50}, {30, 15}};
        s.knots = clampedKnots(4, 1);
        cases.push_back({"line folding back", s, 0.05, false, 3, 0});
    }
    {  // A quarter circle, rational quadratic: one arc.
        // The centre is (20, 30) and the radius 50. The middle weight is the cosine of 45 degrees,
        // which makes the quadratic an exact circle, so one arc must serve.
        Nurbs s;
        s.degree = 2;
        s.points = {{70, 30}, {70, 80}, {20, 80}};
        s.weights = {1, kRoot, 1};
        s.knots = clampedKnots(3, 2);
        cases.push_back({"rational quarter circle", s, 0.05, false, 2, 1});
    }
    {  // A half circle of two rational quarters: one arc of a half-turn.
        Nurbs s;
        s.degree = 2;
        s.points = {{70, 30}, {70, 80}, {20, 80}, {-30, 80}, {-30, 30}};
        s.weights = {1, kRoot, 1, kRoot, 1};
        s.knots = {0, 0, 0, 1, 1, 2, 2, 2};
        cases.push_back({"rational half circle", s, 0.05, false, 2, 1});
    }
    {  // A full circle of four rational quarters, closed: two half-turns.
        // Start and end coincide, so one arc would have a chord of no length; two half-turns and
        // three vertices are the least possible.
        Nurbs s;
        s.degree = 2;
        s.points = {{50, 0},    {50, 50}, {0, 50},   {-50, 50}, {-50, 0},
                    {-50, -50}, {0, -50}, {50, -50}, {50, 0}};
        s.weights = {1, kRoot, 1, kRoot, 1, kRoot, 1, kRoot, 1};
        s.knots = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
        cases.push_back({"rational full circle", s, 0.05, true, 3, 2});
    }
    {  // Degree 5, unclamped, uneven knots with a repeated value, rational.
        // The domain runs from knot 5 to knot 9, from 3 to 7. Being unclamped, the curve does not
        // begin at its first control point, so the ends can only be checked by evaluating it.
        Nurbs s;
        s.degree = 5;
        s.points = {{0, 0},   {10, 30}, {30, 35},  {45, 5},  {60, -20},
                    {80, 10}, {85, 40}, {100, 45}, {120, 20}};
        s.weights = {1, 2, 0.5, 1, 3, 1, 0.7, 1, 1};
        s.knots = {0, 0.5, 1, 2, 2.5, 3, 4.5, 4.5, 6, 7, 7.5, 8, 9, 10, 11};
        cases.push_back({"degree 5 unclamped rational", s, 0.02, false, 200, 100});
    }
    {  // Degree 1: a polyline, every turn a corner.
        Nurbs s;
        s.degree = 1;
        s.points = {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}};
        s.knots = clampedKnots(5, 1);
        cases.push_back({"degree 1 polyline", s, 0.05, false, 5, 0});
    }
    {  // Degree 2 over one span whose piece runs out and back to its ends: its
        // middle is an end, so it cannot be split for a chord (once a
        // chain without end).
        Nurbs s;
        // The domain is 8.25 to 9.5, and the last control point has no part in it. The curve
        // starts at y = -725.1875 * 2/3 = -483.46, and at a share t of the span y is -483.46 * (1
        // + t - 2 t t). At t = 0.5 that is -483.46 again, so halving gives back the start point.
        s.degree = 2;
        s.points = {{0, 0}, {0, -725.1875}, {0, 0}, {0, 0}, {-181.75, 0}};
        s.knots = {3.25, 5.75, 8.25, 9.5, 9.5, 9.5, 9.5, 9.5};
        cases.push_back({"piece out and back", s, 100, false, 20, 10});
    }
    {  // A tight loop smaller than ten tolerances, within a wide cubic.
        Nurbs s;
        s.points = {{0, 0}, {100, 0}, {49.6, 0.6}, {50.4, 0.6}, {0, 0.2}, {100, 0.2}};
        s.knots = clampedKnots(6, 3);
        cases.push_back({"small loop", s, 0.05, false, 200, 100});
    }
    return cases;
}

TEST(Curves, SplinesStayWithinTheToleranceBothWays) {
    for (const SplineCase& c : splineCases()) {
        Outcome r = runSpline(c.spline.input(), c.tol);
        expectChain(c.name, r, c.spline.curve(), c.tol, c.closed);
        EXPECT_LE(r.chain.size(), c.maxVertices) << c.name;
        EXPECT_LE(r.result.arcCount, c.maxArcs) << c.name;
        // The same curve by chords alone has to keep the tolerance too, and using arcs may not
        // make more records than it.
        Outcome chords = runSpline(c.spline.input(), c.tol, false);
        expectChain(c.name + " (chords only)", chords, c.spline.curve(), c.tol, c.closed);
        EXPECT_EQ(chords.result.arcCount, 0u) << c.name;
        EXPECT_LE(chainRecords(r.result), chainRecords(chords.result)) << c.name;
    }
}

TEST(Curves, CornersAndCuspsKeepTheirVertex) {
    struct Case {
        const char* name;
        size_t index;
        CurvePoint corner;
    };
    std::vector<SplineCase> all = splineCases();
    for (Case c : {Case{"cusp by doubled control point", 1, {50, 80}},
                   Case{"corner by knot multiplicity", 2, {50, 10}},
                   Case{"line folding back", 2, {100, 50}}}) {
        auto it = std::find_if(all.begin(), all.end(),
                               [&](const SplineCase& s) { return s.name == c.name; });
        // Without this a renamed case would be read through the end of the list.
        ASSERT_NE(it, all.end());
        Outcome r = runSpline(it->spline.input(), it->tol);
        // The tolerance by itself would let a chain cut the corner by up to 0.05; here a vertex
        // has to lie on it to 1e-9.
        bool found = std::any_of(r.chain.begin(), r.chain.end(), [&](const ChainVertex& v) {
            return hypot2(v.x - c.corner.x, v.y - c.corner.y) < 1e-9;
        });
        EXPECT_TRUE(found) << c.name;
    }
}

// Weights many orders of magnitude apart put nearly every parameter at one
// end of the curve: a sampling by parameter cannot follow such a curve, so
// these lines are checked by what their chain must be, one chord from the
// first control point to the last.  The end's weight was once lost on the
// way (1e20 and 1 gave 0: the end at infinity), and the chain never ended.
TEST(Curves, WeightsFarApartKeepTheLine) {
    struct Case {
        const char* name;
        Nurbs spline;
        double tol;
    };
    // An empty knot list stands for clamped knots. They are counted from s.points, because the
    // parameter has been moved from by then.
    auto line = [](int degree, std::vector<CurvePoint> points, std::vector<double> weights,
                   std::vector<double> knots) {
        Nurbs s;
        s.degree = degree;
        s.points = std::move(points);
        s.weights = std::move(weights);
        s.knots = knots.empty() ? clampedKnots(s.points.size(), degree) : std::move(knots);
        return s;
    };
    // With weights 1e20 and 1 the middle of the line is reached where 1 - t is 1e-20, but the last
    // double below 1 is 1.1e-16 away from it. There the point is still at about (0.002, 0.009),
    // and the next parameter is already the end. The knot 1 - 1e-16 of the cubic rounds to that
    // last double.
    const Case cases[] = {
        {"degree 1, weights 1e20 and 1", line(1, {{0, 0}, {20, 100}}, {1e20, 1}, {}), 1.5e-5},
        {"degree 1, weights 5e31 and 1", line(1, {{0, 0}, {20, 100}}, {5e31, 1}, {}), 1.5e-5},
        {"degree 1, weights 1 and 1e100", line(1, {{0, 0}, {20, 100}}, {1, 1e100}, {}), 1.5e-5},
        {"degree 1, weights 1e100 and 1e-100",
         line(1, {{0, 0}, {20, 100}}, {1e100, 1e-100}, {}), 1.5e-5},
        {"cubic, weights far apart, a knot just below the end",
         line(3, {{0, 0}, {3, 1}, {30, 10}, {60, 20}, {90, 30}}, {1e30, 1, 1e-30, 1e15, 1},
              {0, 0, 0, 0, 1 - 1e-16, 1, 1, 1, 1}),
         1e-4},
    };
    for (const Case& c : cases) {
        // A chain of two vertices and no arc is demanded either way.
        for (bool arcs : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (arcs ? "" : " (chords only)"));
            Outcome r = runSpline(c.spline.input(), c.tol, arcs);
            ASSERT_EQ(r.result.shape, CurveShape::Chain);
            ASSERT_EQ(r.chain.size(), 2u);
            EXPECT_EQ(r.result.arcCount, 0u);
            CurvePoint first = c.spline.points.front(), last = c.spline.points.back();
            EXPECT_NEAR(r.chain.front().x, first.x, 1e-9);
            EXPECT_NEAR(r.chain.front().y, first.y, 1e-9);
            EXPECT_NEAR(r.chain.back().x, last.x, 1e-9);
            EXPECT_NEAR(r.chain.back().y, last.y, 1e-9);
        }
    }
}

// The sweep is written out by hand for each case, so that the reference curve does not depend on
// how the approximation reads the two parameters.
struct EllipseCase {
    std::string name;
    EllipseInput ellipse;
    double sweep;  // expected span of the parameter
    double tol;
    bool closed;
    bool arcsSave;  // arcs make fewer records than chords alone
};

std::vector<EllipseCase> ellipseCases() {
    auto make = [](CurvePoint centre, CurvePoint axis, double ratio, double s, double e,
                   bool reversed) {
        EllipseInput in;
        in.centre = centre;
        in.majorAxis = axis;
        in.ratio = ratio;
        in.startParameter = s;
        in.endParameter = e;
        in.reversed = reversed;
        return in;
    };
    // An end below the start gains 2 pi: from 5.5 to 0.7 the span is 0.7 + 6.2832 - 5.5 = 1.4832.
    // From pi to -pi the ends then coincide, and that means the full ellipse, not a point.
    // Parameters beyond 2 pi are taken as they are, so 7.0 to 9.5 spans 2.5.
    return {
        {"thin full, ratio 0.01", make({10, 20}, {60, 80}, 0.01, 0, 2 * kPi, false), 2 * kPi, 0.05,
         true, true},
        {"full, ratio 0.5, reversed", make({0, 0}, {-100, 0}, 0.5, 0, 2 * kPi, true), 2 * kPi, 0.05,
         true, true},
        {"full from pi to -pi", make({5, 5}, {0, 50}, 0.3, kPi, -kPi, false), 2 * kPi, 0.05, true,
         true},
        {"partial across 0", make({0, 0}, {80, 0}, 0.4, -1.0, 1.0, false), 2.0, 0.05, false, true},
        {"partial, start above end", make({0, 0}, {80, 30}, 0.6, 5.5, 0.7, false),
         0.7 + 2 * kPi - 5.5, 0.05, false, true},
        {"partial beyond 2 pi, reversed", make({1000, -500}, {0, -90}, 0.2, 7.0, 9.5, true), 2.5,
         0.05, false, true},
        {"thin partial over a tip", make({0, 0}, {100, 0}, 0.01, -0.3, 0.3, false), 0.6, 0.05,
         false, false},
    };
}

TEST(Curves, EllipsesStayWithinTheToleranceBothWays) {
    for (const EllipseCase& c : ellipseCases()) {
        Outcome r = runEllipse(c.ellipse, c.tol);
        expectChain(c.name, r, ellipseCurve(c.ellipse, c.sweep), c.tol, c.closed);
        Outcome chords = runEllipse(c.ellipse, c.tol, false);
        expectChain(c.name + " (chords only)", chords, ellipseCurve(c.ellipse, c.sweep), c.tol,
                    c.closed);
        // The strict comparison fails when arcs are left unused though they would help. Over the
        // thin tip no saving is expected, only that arcs cost nothing.
        if (c.arcsSave)
            EXPECT_LT(chainRecords(r.result), chainRecords(chords.result)) << c.name;
        else
            EXPECT_LE(chainRecords(r.result), chainRecords(chords.result)) << c.name;
    }
}

// A quarter from (100, 0) would end at (0, 50) counter-clockwise. Reversed, the minor axis points
// the other way and it ends at (0, -50), with no bulge above 0.
TEST(Curves, ReversedEllipseRunsClockwise) {
    EllipseInput e;
    e.majorAxis = {100, 0};
    e.ratio = 0.5;
    e.startParameter = 0;
    e.endParameter = 0.5 * kPi;
    e.reversed = true;
    Outcome r = runEllipse(e, 0.05);
    ASSERT_EQ(r.result.shape, CurveShape::Chain);
    EXPECT_NEAR(r.chain.back().x, 0.0, 1e-9);
    EXPECT_NEAR(r.chain.back().y, -50.0, 1e-9);
    for (const ChainVertex& v : r.chain) EXPECT_LE(v.bulge, 0.0);  // clockwise arcs only
}

TEST(Curves, CirclesArcsAndPoints) {
    // The major axis points along y, so parameter 0 lies at the angle pi / 2. Parameters handed
    // out as angles without that quarter-turn would fail the arc cases below.
    auto ellipse = [](double ratio, double s, double e, bool reversed, double major) {
        EllipseInput in;
        in.centre = {3, 4};
        in.majorAxis = {0, major};
        in.ratio = ratio;
        in.startParameter = s;
        in.endParameter = e;
        in.reversed = reversed;
        return in;
    };
    {  // Ratio 1, full: the circle, radius exactly the major axis.
        // A circle passes on no vertices: centre and radius are the whole answer, and for ratio 1
        // the radius must not pick up any rounding.
        Outcome r = runEllipse(ellipse(1.0, 0, 2 * kPi, false, 7.5), 0.05);
        EXPECT_EQ(r.result.shape, CurveShape::Circle);
        EXPECT_EQ(r.result.radius, 7.5);
        EXPECT_EQ(r.result.centre.x, 3.0);
        EXPECT_EQ(r.result.centre.y, 4.0);
        EXPECT_TRUE(r.chain.empty());
    }
    {  // Axes within the tolerance of each other: a circle of the mean radius.
        // The axes are 10 and 9.99. The mean, 9.995, is off by 0.005 at most, a tenth of the
        // tolerance.
        Outcome r = runEllipse(ellipse(0.999, 0, 2 * kPi, false, 10), 0.05);
        EXPECT_EQ(r.result.shape, CurveShape::Circle);
        EXPECT_DOUBLE_EQ(r.result.radius, 9.995);
    }
    // Ends within the tolerance of each other (6.28318 for 2 pi, as some
    // writers end a full ellipse): full, the chain closed; beyond it, open.
    struct NearlyFull {
        // 6.28318 falls short of 2 pi by 0.0000053. At radius 7.5 that leaves a gap of 0.00004,
        // far below the tolerance of 0.05. The circle ending 0.1 / 7.5 early leaves a gap of 0.1
        // and stays an arc.
        const char* name;
        double ratio, end, major;
        CurveShape shape;
        bool closed;
    };
    for (NearlyFull c : {NearlyFull{"circle to 6.28318", 1.0, 6.28318, 7.5, CurveShape::Circle, false},
                         NearlyFull{"ellipse to 6.28318", 0.5, 6.28318, 100, CurveShape::Chain, true},
                         NearlyFull{"ellipse short by 2 tolerances", 0.5, 2 * kPi - 0.1 / 100, 100,
                                    CurveShape::Chain, false},
                         NearlyFull{"circle short by 2 tolerances", 1.0, 2 * kPi - 0.1 / 7.5, 7.5,
                                    CurveShape::Arc, false}}) {
        EllipseInput in = ellipse(c.ratio, 0, c.end, false, c.major);
        Outcome r = runEllipse(in, 0.05);
        EXPECT_EQ(r.result.shape, c.shape) << c.name;
        EXPECT_EQ(r.result.closed, c.closed) << c.name;
        if (c.shape == CurveShape::Chain) {
            ASSERT_FALSE(r.chain.empty()) << c.name;
            // A closed chain must join exactly and an open one must not, so the flag and the
            // vertices cannot disagree.
            bool joined = r.chain.front().x == r.chain.back().x &&
                          r.chain.front().y == r.chain.back().y;
            EXPECT_EQ(joined, c.closed) << c.name;
        }
    }
    struct ArcCase {
        const char* name;
        double s, e;
        bool reversed;
    };
    for (ArcCase c : {ArcCase{"arc", 0.5, 2.0, false}, ArcCase{"arc reversed", 0.5, 2.0, true},
                      ArcCase{"arc across 0", 5.0, 1.0, false}}) {
        EllipseInput in = ellipse(1.0, c.s, c.e, c.reversed, 7.5);
        Outcome r = runEllipse(in, 0.05);
        ASSERT_EQ(r.result.shape, CurveShape::Arc) << c.name;
        // From 5.0 to 1.0 the difference is -4, which becomes 2.283.
        double sweep = c.e - c.s < 0 ? c.e - c.s + 2 * kPi : c.e - c.s;
        Curve truth = ellipseCurve(in, sweep);
        // Counter-clockwise from startAngle to endAngle: the start of the
        // ellipse, or its end when reversed.
        CurvePoint first = truth.at(c.reversed ? truth.to : truth.from);
        CurvePoint last = truth.at(c.reversed ? truth.from : truth.to);
        EXPECT_NEAR(3 + 7.5 * std::cos(r.result.startAngle), first.x, 1e-9) << c.name;
        EXPECT_NEAR(4 + 7.5 * std::sin(r.result.startAngle), first.y, 1e-9) << c.name;
        EXPECT_NEAR(3 + 7.5 * std::cos(r.result.endAngle), last.x, 1e-9) << c.name;
        EXPECT_NEAR(4 + 7.5 * std::sin(r.result.endAngle), last.y, 1e-9) << c.name;
        // The end angle is not reduced below 2 pi: end minus start has to be the sweep itself,
        // which a wrapped angle would turn negative.
        EXPECT_NEAR(r.result.endAngle - r.result.startAngle, sweep, 1e-12) << c.name;
    }
    {  // Within the tolerance of one point: the start point alone.
        // The point farthest from the start is the opposite end of the major axis, 0.04 away, so
        // the start alone covers the whole ellipse.
        Outcome r = runEllipse(ellipse(0.5, 0, 2 * kPi, false, 0.02), 0.05);
        EXPECT_EQ(r.result.shape, CurveShape::Point);
        ASSERT_EQ(r.chain.size(), 1u);
        EXPECT_DOUBLE_EQ(r.chain[0].x, 3.0);
        EXPECT_DOUBLE_EQ(r.chain[0].y, 4.02);
    }
    {  // Equal parameters: one point.
        // Equal parameters span nothing, unlike pi to -pi among the ellipse cases, which is a full
        // turn.
        Outcome r = runEllipse(ellipse(0.5, 1.0, 1.0, false, 10), 0.05);
        EXPECT_EQ(r.result.shape, CurveShape::Point);
    }
    {  // The domain ends before the far control point counts: the curve is
        // the first three points, which coincide.
        Nurbs s;
        s.degree = 1;
        s.points = {{5, 5}, {5, 5}, {5, 5}, {-3000, 5}};
        s.knots = {0, 1, 2, 3, 3, 3};
        Outcome r = runSpline(s.input(), 0.5);
        EXPECT_EQ(r.result.shape, CurveShape::Point);
        EXPECT_EQ(r.chain.size(), 1u);
        // A point is not reported as closed, although its start and end coincide.
        EXPECT_FALSE(r.result.closed);
    }
    {
        // The control point farthest from (1, 1) is 0.036 away, and the curve stays within the
        // hull of its control points, so it is within 0.05 of its start.
        Nurbs s;
        s.points = {{1, 1}, {1.02, 1.03}, {0.98, 1.01}, {1.01, 0.99}};
        s.knots = clampedKnots(4, 3);
        Outcome r = runSpline(s.input(), 0.05);
        EXPECT_EQ(r.result.shape, CurveShape::Point);
        ASSERT_EQ(r.chain.size(), 1u);
        EXPECT_EQ(r.chain[0].x, 1.0);
        EXPECT_EQ(r.chain[0].y, 1.0);
    }
}

// ---------------------------------------------------------------- fit points

// The interpolant evaluated here by its control points and knots.
Nurbs fitted(const SplineInput& in) {
    // A fault is recorded but does not stop the test, which goes on with whatever knots and points
    // were filled in.
    Nurbs s;
    EXPECT_EQ(interpolateFitPoints(in, s.knots, s.points), CurveFault::None);
    return s;
}

TEST(Curves, FitPointsGiveTheCubicThroughThem) {
    std::vector<CurvePoint> fit;
    // The seventh point is lifted by 15, so the fit has to bend sharply amid a smooth wave.
    for (int i = 0; i <= 12; ++i)
        fit.push_back({10.0 * i, 20.0 * std::sin(0.5 * i) + (i == 6 ? 15 : 0)});
    struct Case {
        const char* name;
        bool closed, start, end;
    };
    for (Case c :
         {Case{"natural", false, false, false}, Case{"tangents", false, true, true},
          Case{"start tangent only", false, true, false}, Case{"closed", true, false, false}}) {
        SCOPED_TRACE(c.name);
        SplineInput in;
        in.fitPoints = spanOf(fit);
        in.closed = c.closed;
        in.hasStartTangent = c.start;
        // Only the direction counts: the derivative at the start is expected to be (0, 1), not (0,
        // 3).
        in.startTangent = {0, 3};  // straight up, whatever its length
        in.hasEndTangent = c.end;
        in.endTangent = {1, -1};
        Nurbs s = fitted(in);
        Curve curve = s.curve();
        // Through every fit point, at the knots.
        size_t pieces = c.closed ? fit.size() : fit.size() - 1;
        ASSERT_EQ(s.points.size(), 3 * pieces + 1);
        for (size_t k = 0; k < fit.size(); ++k) {
            // The first knot stands four times and each inner one three times, so fit point k has
            // its parameter at index 3 + 3k: 3, 6, 9 and so on.
            CurvePoint p = curve.at(s.knots[3 + 3 * k]);
            EXPECT_NEAR(p.x, fit[k].x, 1e-9);
            EXPECT_NEAR(p.y, fit[k].y, 1e-9);
        }
        // The pieces meet with equal first and second derivatives (C2), at
        // the seam too when closed; the ends are straight (natural) or leave
        // in the tangent's direction at unit speed.
        const std::vector<CurvePoint>& b = s.points;
        // Differentiates one piece at one of its ends from the control points nearest to that end.
        // From the far end it counts backwards, so the first derivative changes sign by `dir`,
        // while the second reads the same from either side. Dividing by the piece's length h makes
        // pieces of different lengths comparable.
        auto derivative = [&](size_t piece, bool atEnd, int order) {
            double h = s.knots[3 + 3 * (piece + 1)] - s.knots[3 + 3 * piece];
            size_t o = 3 * piece + (atEnd ? 3 : 0);
            int dir = atEnd ? -1 : 1;
            // The index is formed in signed numbers, as counting backwards needs a negative step.
            auto P = [&](int k) { return b[static_cast<size_t>(static_cast<int>(o) + dir * k)]; };
            if (order == 1)
                return CurvePoint{dir * 3 * (P(1).x - P(0).x) / h, dir * 3 * (P(1).y - P(0).y) / h};
            return CurvePoint{6 * (P(2).x - 2 * P(1).x + P(0).x) / (h * h),
                              6 * (P(2).y - 2 * P(1).y + P(0).y) / (h * h)};
        };
        for (size_t k = 0; k < pieces; ++k) {
            // The last piece of an open curve has no successor; that of a closed one is compared
            // with the first.
            if (k + 1 == pieces && !c.closed) break;
            size_t next = (k + 1) % pieces;
            for (int order : {1, 2}) {
                CurvePoint left = derivative(k, true, order),
                           right = derivative(next, false, order);
                EXPECT_NEAR(left.x, right.x, 1e-9) << k << " order " << order;
                EXPECT_NEAR(left.y, right.y, 1e-9) << k << " order " << order;
            }
        }
        if (!c.closed) {
            CurvePoint start1 = derivative(0, false, 1), start2 = derivative(0, false, 2);
            CurvePoint end1 = derivative(pieces - 1, true, 1),
                       end2 = derivative(pieces - 1, true, 2);
            // A given direction fixes the first derivative at unit length; without one the second
            // derivative has to vanish.
            if (c.start) {
                EXPECT_NEAR(start1.x, 0.0, 1e-12);
                EXPECT_NEAR(start1.y, 1.0, 1e-12);
            } else {
                EXPECT_NEAR(start2.x, 0.0, 1e-9);
                EXPECT_NEAR(start2.y, 0.0, 1e-9);
            }
            if (c.end) {
                EXPECT_NEAR(end1.x, kRoot, 1e-12);
                EXPECT_NEAR(end1.y, -kRoot, 1e-12);
            } else {
                EXPECT_NEAR(end2.x, 0.0, 1e-9);
                EXPECT_NEAR(end2.y, 0.0, 1e-9);
            }
        } else {
            // The seam is compared exactly, because a chain counts as closed only if it returns to
            // the very same point.
            EXPECT_EQ(b.back().x, b.front().x);
            EXPECT_EQ(b.back().y, b.front().y);
        }
        // And the chain follows the interpolant.
        Outcome r = runSpline(in, 0.05);
        expectChain(c.name, r, curve, 0.05, c.closed);
    }
}

TEST(Curves, FitPointEdgeCases) {
    std::vector<CurvePoint> two{{0, 0}, {0, 0}, {10, 5}};
    SplineInput in;
    in.fitPoints = spanOf(two);
    // Two distinct points remain, and with no directions given the cubic through them is a
    // straight line.
    Outcome r = runSpline(in, 0.05);  // repeated point dropped: the straight piece
    ASSERT_EQ(r.result.shape, CurveShape::Chain);
    EXPECT_EQ(r.chain.size(), 2u);
    EXPECT_EQ(r.result.arcCount, 0u);
    std::vector<CurvePoint> one{{4, 4}, {4, 4}};
    in.fitPoints = spanOf(one);
    r = runSpline(in, 0.05);
    EXPECT_EQ(r.result.shape, CurveShape::Point);
}

// Fit points, or control points, weights and knots, in scratch files give,
// bit for bit, what the same values held in memory give: the chain, the
// shape, the fault and the box.
struct Spilled {
    // The files behind the two descriptions below. `fit` and `control` hold the addresses of these
    // members, so an object has to stay where it was built: in a copy they would still point into
    // the first one.
    ScratchFile points, rows, solution, weights, knots;
    SpilledFitPoints fit;
    SpilledControl control;
    // Writes one record of three doubles. Values not given stay zero, and a count above 3 would
    // overrun the buffer.
    static void put(ScratchFile& file, const double* values, size_t count) {
        unsigned char bytes[24] = {};
        std::memcpy(bytes, values, count * 8);
        appendScratch(file, bytes, sizeof bytes);
    }
    explicit Spilled(const std::vector<CurvePoint>& pts, const std::vector<double>& ws = {},
                     const std::vector<double>& ks = {}) {
        ScratchFile* files[] = {&points, &rows, &solution, &weights, &knots};
        for (ScratchFile* f : files) f->file = std::tmpfile();
        for (CurvePoint p : pts) {
            const double v[3] = {p.x, p.y, 0.0};
            put(points, v, 3);
        }
        // Weights and knots are written as their eight bytes in memory, with no conversion to
        // text, so nothing is rounded on the way.
        for (double w : ws) appendScratch(weights, reinterpret_cast<unsigned char*>(&w), 8);
        for (double k : ks) appendScratch(knots, reinterpret_cast<unsigned char*>(&k), 8);
        // Both descriptions are always filled, over the same points file; the test attaches only
        // the one that fits its case.
        fit = SpilledFitPoints{{&points, pts.size()}, &rows, &solution};
        control = SpilledControl{{&points, pts.size()}, {&weights, ws.size()}, {&knots, ks.size()}};
    }
    explicit Spilled(const Nurbs& s) : Spilled(s.points, s.weights, s.knots) {}
    bool failed() const {
        return points.failed || rows.failed || solution.failed || weights.failed || knots.failed;
    }
};

// Stricter than ==, which takes 0.0 and -0.0 as equal; and a NaN, which == never finds equal to
// itself, matches when its bits do.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A cubic of `n` control points along a wave, clamped, weighted when asked.
Nurbs longNurbs(size_t n, int degree, bool weighted) {
    Nurbs s;
    s.degree = degree;
    for (size_t i = 0; i < n; ++i) {
        // The x coordinate grows throughout, since its slope is at least 0.5 - 0.18, so the curve
        // has no loops. The weights stay between 0.5 and 1.5.
        double t = static_cast<double>(i);
        s.points.push_back({0.5 * t + 0.2 * std::sin(0.9 * t), 30.0 * std::sin(0.011 * t)});
        if (weighted) s.weights.push_back(1.0 + 0.5 * std::sin(0.3 * t));
    }
    s.knots = clampedKnots(n, degree);
    return s;
}

TEST(Curves, SpilledRunsGiveTheSameCurve) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<CurvePoint> wave;
    for (int i = 0; i < 9000; ++i)
        wave.push_back({0.37 * i + 0.01 * std::sin(0.7 * i), 40.0 * std::sin(0.013 * i)});
    std::vector<CurvePoint> repeats = wave;
    repeats.resize(300);
    // Makes a run of 21 equal points, well away from either end.
    repeats.insert(repeats.begin() + 100, 20, repeats[100]);
    std::vector<CurvePoint> loop;
    for (int i = 0; i <= 500; ++i)  // ends on its first point
        loop.push_back({50 * std::cos(i * 2 * kPi / 500), 30 * std::sin(i * 2 * kPi / 500)});
    std::vector<CurvePoint> bad = wave;
    bad.resize(50);
    bad[20].y = nan;
    // Control points beyond the chunks the spilled runs are read in (4096),
    // and the faults the checks find far from the start.
    const Nurbs cubic = longNurbs(9000, 3, false), rational = longNurbs(9000, 2, true);
    // Takes its spline by value, so each case changes a copy and the long originals stay as they
    // are for the next.
    auto with = [](Nurbs s, auto change) {
        change(s);
        return s;
    };
    Nurbs quintic = longNurbs(6000, 5, true);
    for (size_t i = 0; i < quintic.knots.size(); ++i) quintic.knots[i] = 0.25 * i;  // unclamped
    // Knots equal to the domain's ends, many of them: long runs of empty spans.
    Nurbs padded = with(longNurbs(12000, 3, false), [](Nurbs& s) {
        for (size_t i = 0; i < 5000; ++i) s.knots[i] = 0;
        for (size_t i = 9000; i < s.knots.size(); ++i) s.knots[i] = s.knots[9000];
    });
    // Shrinks the curve to about 0.0025 units, far below the tolerance of 0.5 it is run with.
    Nurbs tiny = with(longNurbs(5000, 3, true), [](Nurbs& s) {
        for (CurvePoint& q : s.points) q = {1 + 1e-6 * q.x, 2 + 1e-6 * q.y};
    });
    struct Case {
        const char* name;
        std::vector<CurvePoint> points;  // fit points, without `control`
        bool closed, start, end;
        double tolerance;
        CurveFault fault;         // of both, None when they describe a curve
        Nurbs control = Nurbs{};  // control points, weights and knots when it has points
    };
    auto control = [](const char* name, double tolerance, CurveFault fault, Nurbs spline) {
        return Case{name, {}, false, false, false, tolerance, fault, std::move(spline)};
    };
    const std::vector<Case> cases = {
        {"natural", wave, false, false, false, 0.01, CurveFault::None},
        {"natural, chords", wave, false, false, false, 0.001, CurveFault::None},
        {"tangents", wave, false, true, true, 0.01, CurveFault::None},
        {"end tangent", wave, false, false, true, 0.01, CurveFault::None},
        {"closed", wave, true, false, false, 0.01, CurveFault::None},
        {"closed on its first point", loop, true, false, false, 0.005, CurveFault::None},
        {"open loop", loop, false, false, false, 0.005, CurveFault::None},
        {"repeated points", repeats, false, false, false, 0.01, CurveFault::None},
        {"two points", {{0, 0}, {0, 0}, {10, 5}}, true, false, false, 0.01, CurveFault::None},
        {"one point", {{4, 4}, {4, 4}}, false, false, false, 0.01, CurveFault::None},
        {"a point not finite", bad, false, false, false, 0.01, CurveFault::NotFinite},
        {"tiny", {{1, 1}, {1.001, 1}, {1, 1.001}}, false, false, false, 0.01, CurveFault::None},
        control("control points: cubic", 0.01, CurveFault::None, cubic),
        control("control points: cubic, chords", 0.002, CurveFault::None, cubic),
        control("control points: rational quadratic", 0.01, CurveFault::None, rational),
        control("control points: unclamped rational quintic", 0.01, CurveFault::None, quintic),
        control("control points: runs of knots at the domain's ends", 0.01, CurveFault::None,
                padded),
        control("control points: tiny", 0.5, CurveFault::None, tiny),
        control("a knot out of order at the far end", 0.01, CurveFault::KnotOrder,
                with(cubic, [](Nurbs& s) { s.knots[8990] = s.knots[8988] - 0.5; })),
        control("a knot not finite at the far end", 0.01, CurveFault::NotFinite,
                with(cubic, [&](Nurbs& s) { s.knots[8999] = nan; })),
        control("a knot too many", 0.01, CurveFault::KnotCount,
                with(cubic, [](Nurbs& s) { s.knots.push_back(s.knots.back()); })),
        control("a weight too few", 0.01, CurveFault::WeightCount,
                with(rational, [](Nurbs& s) { s.weights.pop_back(); })),
        control("a zero weight at the far end", 0.01, CurveFault::Weight,
                with(rational, [](Nurbs& s) { s.weights[8500] = 0; })),
        control("a weight not finite at the far end", 0.01, CurveFault::NotFinite,
                with(rational, [&](Nurbs& s) { s.weights[8999] = nan; })),
        control("a control point not finite at the far end", 0.01, CurveFault::NotFinite,
                with(cubic, [&](Nurbs& s) { s.points[8999].x = nan; })),
        control("an inner knot beyond the degree at the far end", 0.01,
                CurveFault::KnotMultiplicity,
                with(cubic,
                     [](Nurbs& s) {
                         for (size_t i = 8000; i < 8004; ++i) s.knots[i] = s.knots[8000];
                     })),
        control("an empty domain", 0.01, CurveFault::EmptyDomain,
                with(cubic, [](Nurbs& s) { s.knots.assign(s.knots.size(), 7.0); })),
        control("too few control points for the degree", 0.01, CurveFault::TooFewControlPoints,
                Nurbs{5, clampedKnots(4, 3), {{0, 0}, {1, 1}, {2, 0}, {3, 1}}, {}}),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool control = !c.control.points.empty();
        SplineInput held = control ? c.control.input() : SplineInput{};
        held.fitPoints = spanOf(c.points);
        held.closed = c.closed;
        held.hasStartTangent = c.start;
        held.startTangent = {0, 3};
        held.hasEndTangent = c.end;
        held.endTangent = {1, -1};
        Spilled spilled = control ? Spilled(c.control) : Spilled(c.points);
        // Degree, closing and end directions carry over from the held input. The runs in memory
        // are then cleared, so the values can come only from the files.
        SplineInput streamed = held;
        streamed.fitPoints = {};
        streamed.controlPoints = {};
        streamed.weights = {};
        streamed.knots = {};
        if (control) {
            streamed.spilledControl = &spilled.control;
        } else {
            streamed.spilledFit = &spilled.fit;
        }
        EXPECT_EQ(controlPointCount(streamed), controlPointCount(held));
        // Both are compared with the expected fault, not just with each other, so a fault missed
        // by both is noticed as well.
        EXPECT_EQ(checkSpline(held), c.fault);
        EXPECT_EQ(checkSpline(streamed), c.fault);
        for (bool arcs : {true, false}) {
            Outcome a = runSpline(held, c.tolerance, arcs), b = runSpline(streamed, c.tolerance, arcs);
            EXPECT_EQ(a.result.shape, b.result.shape);
            EXPECT_EQ(a.result.fault, b.result.fault);
            EXPECT_EQ(a.result.closed, b.result.closed);
            // The sizes must agree before the loop indexes both chains, and the loop stops at the
            // first difference, where a chain may have thousands of vertices.
            ASSERT_EQ(a.chain.size(), b.chain.size());
            for (size_t i = 0; i < a.chain.size(); ++i)
                ASSERT_TRUE(sameBits(a.chain[i].x, b.chain[i].x) &&
                            sameBits(a.chain[i].y, b.chain[i].y) &&
                            sameBits(a.chain[i].bulge, b.chain[i].bulge))
                    << "vertex " << i << " of " << a.chain.size() << " (arcs " << arcs << ")";
        }
        CurvePoint lowA, highA, lowB, highB;
        bool boxA = splineBox(held, 0.5, lowA, highA), boxB = splineBox(streamed, 0.5, lowB, highB);
        ASSERT_EQ(boxA, boxB);
        // The corners are compared only when a box was given; both forms must agree on that too.
        if (boxA) {
            EXPECT_TRUE(sameBits(lowA.x, lowB.x) && sameBits(lowA.y, lowB.y) &&
                        sameBits(highA.x, highB.x) && sameBits(highA.y, highB.y));
        }
        // Compared for the malformed cases as well, where coordinates may be NaN and only a
        // comparison of bits can succeed.
        splinePointBox(held, lowA, highA);
        splinePointBox(streamed, lowB, highB);
        EXPECT_TRUE(sameBits(lowA.x, lowB.x) && sameBits(lowA.y, lowB.y) &&
                    sameBits(highA.x, highB.x) && sameBits(highA.y, highB.y));
        // Asked last, so that it covers the writing of the files and everything read from them
        // during the runs.
        EXPECT_FALSE(spilled.failed());
    }
}

// ---------------------------------------------------------------- malformed input

TEST(Curves, MalformedInputIsRejectedBeforeAnyVertex) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Nurbs good;
    good.points = {{0, 0}, {10, 10}, {20, 0}, {30, 10}};
    good.knots = clampedKnots(4, 3);
    struct Case {
        const char* name;
        Nurbs spline;
        CurveFault fault;
    };
    // Each case starts from a fresh copy of the valid cubic of four points and eight knots.
    auto with = [&good](auto change) {
        Nurbs s = good;
        change(s);
        return s;
    };
    // A change is meant to break one rule, so related values move along with it. With three points
    // left, a knot goes too: 3 + 3 + 1 = 7 keeps the knot count right, and the lack of points is
    // what gets reported. Likewise degree 1 comes with six knots, of which the inner 0.5 stands
    // twice.
    std::vector<Case> cases = {
        {"degree 0", with([](Nurbs& s) { s.degree = 0; }), CurveFault::Degree},
        {"degree -3", with([](Nurbs& s) { s.degree = -3; }), CurveFault::Degree},
        {"degree 16", with([](Nurbs& s) { s.degree = 16; }), CurveFault::Degree},
        {"no points", with([](Nurbs& s) {
             s.points.clear();
             s.knots.clear();
         }),
         CurveFault::NoPoints},
        {"too few points", with([](Nurbs& s) {
             s.points.pop_back();
             s.knots.pop_back();
         }),
         CurveFault::TooFewControlPoints},
        {"too few knots", with([](Nurbs& s) { s.knots.pop_back(); }), CurveFault::KnotCount},
        {"too many knots", with([](Nurbs& s) { s.knots.push_back(1); }), CurveFault::KnotCount},
        {"knots decreasing", with([](Nurbs& s) {
             s.knots[5] = 0.5;
             s.knots[4] = 0.7;
         }),
         CurveFault::KnotOrder},
        {"all knots equal", with([](Nurbs& s) { s.knots.assign(8, 2.0); }),
         CurveFault::EmptyDomain},
        {"inner knot beyond the degree", with([](Nurbs& s) {
             s.degree = 1;
             s.knots = {0, 0, 0.5, 0.5, 1, 1};
         }),
         CurveFault::KnotMultiplicity},
        {"one weight too few", with([](Nurbs& s) {
             s.weights = {1, 1, 1};
         }),
         CurveFault::WeightCount},
        {"zero weight", with([](Nurbs& s) {
             s.weights = {1, 0, 1, 1};
         }),
         CurveFault::Weight},
        {"negative weight", with([](Nurbs& s) {
             s.weights = {1, 1, -2, 1};
         }),
         CurveFault::Weight},
        {"vanishing weight", with([](Nurbs& s) {
             s.weights = {1, 1, 1, 1e-300};
         }),
         CurveFault::Weight},
        {"NaN weight", with([&](Nurbs& s) {
             s.weights = {1, nan, 1, 1};
         }),
         CurveFault::NotFinite},
        {"NaN point", with([&](Nurbs& s) { s.points[2].y = nan; }), CurveFault::NotFinite},
        {"infinite knot", with([&](Nurbs& s) { s.knots.back() = inf; }), CurveFault::NotFinite},
        {"huge point", with([](Nurbs& s) { s.points[1].x = 1e200; }), CurveFault::TooLarge},
    };
    for (const Case& c : cases) {
        // Four things have to hold: the shape, the fault, the same fault from the check alone, and
        // that no vertex was passed on before the rejection.
        Outcome r = runSpline(c.spline.input(), 0.05);
        EXPECT_EQ(r.result.shape, CurveShape::Malformed) << c.name;
        EXPECT_EQ(r.result.fault, c.fault) << c.name;
        EXPECT_EQ(checkSpline(c.spline.input()), c.fault) << c.name;
        EXPECT_TRUE(r.chain.empty()) << c.name;
        // The same runs in scratch files.
        Spilled spilled(c.spline);
        SplineInput streamed;
        // The files hold only the runs of values, so the degree is set separately.
        streamed.degree = c.spline.degree;
        streamed.spilledControl = &spilled.control;
        EXPECT_EQ(checkSpline(streamed), c.fault) << c.name << ", spilled";
        EXPECT_EQ(runSpline(streamed, 0.05).result.fault, c.fault) << c.name << ", spilled";
    }
    {
        std::vector<CurvePoint> fit{{0, 0}, {nan, 1}, {2, 2}};
        SplineInput in;
        in.fitPoints = spanOf(fit);
        EXPECT_EQ(runSpline(in, 0.05).result.fault, CurveFault::NotFinite);
        std::vector<CurvePoint> fine{{0, 0}, {1, 1}};
        in.fitPoints = spanOf(fine);
        // The fit points are valid this time, so the fault can come only from the direction.
        in.hasEndTangent = true;
        in.endTangent = {inf, 0};
        EXPECT_EQ(runSpline(in, 0.05).result.fault, CurveFault::NotFinite);
    }
    // NaN is listed beside 0 and -1 because every ordering comparison with it is false, so a test
    // for values at or below 0 would let it through.
    for (double tol : {0.0, -1.0, nan, inf})
        EXPECT_EQ(runSpline(good.input(), tol).result.fault, CurveFault::Tolerance) << tol;

    struct BadEllipse {
        const char* name;
        EllipseInput e;
        CurveFault fault;
    };
    // The unchanged ellipse is valid, so the fault reported comes from the change alone.
    auto ellipse = [](auto change) {
        EllipseInput e;
        e.majorAxis = {10, 0};
        e.ratio = 0.5;
        change(e);
        return e;
    };
    std::vector<BadEllipse> ellipses = {
        {"ratio 0", ellipse([](EllipseInput& e) { e.ratio = 0; }), CurveFault::Ratio},
        {"ratio above 1", ellipse([](EllipseInput& e) { e.ratio = 1.5; }), CurveFault::Ratio},
        {"negative ratio", ellipse([](EllipseInput& e) { e.ratio = -0.5; }), CurveFault::Ratio},
        {"NaN ratio", ellipse([&](EllipseInput& e) { e.ratio = nan; }), CurveFault::NotFinite},
        {"NaN centre", ellipse([&](EllipseInput& e) { e.centre.x = nan; }), CurveFault::NotFinite},
        {"infinite parameter", ellipse([&](EllipseInput& e) { e.endParameter = inf; }),
         CurveFault::NotFinite},
        {"huge axis", ellipse([](EllipseInput& e) { e.majorAxis.y = -1e300; }),
         CurveFault::TooLarge},
    };
    for (const BadEllipse& c : ellipses) {
        Outcome r = runEllipse(c.e, 0.05);
        EXPECT_EQ(r.result.shape, CurveShape::Malformed) << c.name;
        EXPECT_EQ(r.result.fault, c.fault) << c.name;
        EXPECT_EQ(checkEllipse(c.e), c.fault) << c.name;
        EXPECT_TRUE(r.chain.empty()) << c.name;
    }
    // Nothing is changed in this ellipse, which leaves the tolerance as the only reason to refuse
    // it.
    EXPECT_EQ(runEllipse(ellipse([](EllipseInput&) {}), -1).result.fault, CurveFault::Tolerance);
}

}  // namespace
