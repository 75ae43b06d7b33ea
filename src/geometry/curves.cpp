#include "geometry/curves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

namespace dxftzp {

namespace {

constexpr double kLargest = 1e100;
// Shares of the tolerance: Bezier pieces to their chords (the flattened
// curve, whose vertices are where chain pieces may end), and how close the
// end must come to the start for the curve to count as closed.  The chain
// pieces are checked against the Bezier pieces themselves, with the rest.
constexpr double kFlatShare = 0.5;
// With arcs, the flattened curve gives only where pieces may end, as
// finely as arcs need; where a chord is tried, its piece is split further.
constexpr double kCandidateShare = 12.0;
// The piece beyond the end of an arc is halved until it is this flat, so
// that the arc ends about where a fine flattening would let it.
constexpr double kArcEndShare = 0.5;
// An arc over this many pieces is taken without trying chords.
constexpr size_t kSureArc = 3;
// How many pieces a chord is extended by, split finer, at most.
constexpr int kMaxChordSteps = 64;
// How many times the piece beyond an arc's end is halved, at most.
constexpr int kMaxArcSteps = 4;
constexpr double kSnapShare = 0.001;
// A piece of the flattened curve that the bound of an arc cannot decide is
// split, at most this many times over.
constexpr int kMaxArcSplitDepth = 6;
// A join where the tangent turns by more than this (radians) keeps its vertex.
constexpr double kCornerAngle = 0.05;
// Splitting stops here whatever the flatness (reached only when weights
// differ by many orders of magnitude).
constexpr int kMaxSplitDepth = 48;
// The longest chain piece, in vertices of the flattened curve; bounds memory.
constexpr size_t kMaxPieceSpan = size_t{1} << 14;
constexpr size_t kNone = std::numeric_limits<size_t>::max();

// ---------------------------------------------------------------- plane helpers

CurvePoint minus(CurvePoint a, CurvePoint b) {
    return {a.x - b.x, a.y - b.y};
}
double dot(CurvePoint a, CurvePoint b) {
    return a.x * b.x + a.y * b.y;
}
double cross(CurvePoint a, CurvePoint b) {
    return a.x * b.y - a.y * b.x;
}
double length(CurvePoint a) {
    return std::sqrt(dot(a, a));
}
double distance(CurvePoint a, CurvePoint b) {
    return length(minus(a, b));
}

// Whether p lies within `tolerance` of the segment a..b, compared in
// squares: no square root or division, as the tests of flatness and of
// chords make it for every control point they meet.
bool nearSegment(CurvePoint p, CurvePoint a, CurvePoint b, double tolerance) {
    CurvePoint d = minus(b, a), ap = minus(p, a);
    double limit = tolerance * tolerance;
    double along = dot(ap, d), squared = dot(d, d);
    if (!(along > 0.0) || !(squared > 0.0)) return dot(ap, ap) <= limit;
    if (along >= squared) return dot(minus(p, b), minus(p, b)) <= limit;
    double across = cross(ap, d);
    return across * across <= limit * squared;
}

// NotFinite or TooLarge for a value, None when it is usable.
CurveFault valueFault(double v) {
    if (!std::isfinite(v)) return CurveFault::NotFinite;
    if (std::fabs(v) > kLargest) return CurveFault::TooLarge;
    return CurveFault::None;
}

CurveFault pointFault(CurvePoint p) {
    CurveFault f = valueFault(p.x);
    return f != CurveFault::None ? f : valueFault(p.y);
}

CurveFault pointsFault(CurveSpan<CurvePoint> points) {
    for (size_t i = 0; i < points.size; ++i) {
        CurveFault f = pointFault(points.data[i]);
        if (f != CurveFault::None) return f;
    }
    return CurveFault::None;
}

// ---------------------------------------------------------------- Bezier pieces

// Not initialised by default: a piece is filled up to its degree, and most
// of the work makes and splits pieces.
struct Homogeneous {
    double x;
    double y;
    double w;
};

Homogeneous lerp(const Homogeneous& a, const Homogeneous& b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.w + (b.w - a.w) * t};
}

// (1 - t) a + t b for t in 0 .. 1: b itself at t = 1, and of two positive
// weights a positive weight, near its exact value.  lerp's a + (b - a) t
// loses b where a's weight is many orders of magnitude larger (weights 1e20
// and 1 gave the weight 0 at t = 1: a point at infinity, and a chain that
// never ended).  Pieces of weights all 1 keep lerp, which is exact enough
// for them; halving (t = 0.5) loses nothing that matters.
Homogeneous blend(const Homogeneous& a, const Homogeneous& b, double t) {
    double s = 1.0 - t;
    return {a.x * s + b.x * t, a.y * s + b.y * t, a.w * s + b.w * t};
}

// A rational Bezier piece by its weighted control points (x w, y w, w), w > 0.
// With positive weights it lies in the hull of its control points.
struct Bezier {
    int degree = 0;
    Homogeneous p[kMaxSplineDegree + 1];
    CurvePoint at(int k) const {
        const Homogeneous& h = p[k];
        return {h.x / h.w, h.y / h.w};
    }
};

CurvePoint pointOf(const Homogeneous& h) {
    return {h.x / h.w, h.y / h.w};
}

// Calls body(std::integral_constant<int, N>()) with N the degree n for the
// degrees of nearly every curve (2 and 3), else with N = 0: the loops of the
// pieces' arithmetic, written for n = N > 0 ? N : n, are then unrolled by
// the compiler where it counts (they are the most of the work of a curve).
template <typename Body>
auto byDegree(int n, Body body) {
    switch (n) {
        case 2:
            return body(std::integral_constant<int, 2>());
        case 3:
            return body(std::integral_constant<int, 3>());
        default:
            return body(std::integral_constant<int, 0>());
    }
}

// Splits the degree + 1 weighted points h at the middle parameter (de
// Casteljau) into `left` and `right`, either of which may be h itself: the
// first level is made from h into a work array, so that no piece is copied
// first (a piece is split for every vertex and for every bound that is not
// decided).
template <int N>
void splitDegree(const Homogeneous* h, int degree, Homogeneous* left, Homogeneous* right) {
    const int n = N > 0 ? N : degree;
    if (n == 0) {
        left[0] = right[0] = h[0];
        return;
    }
    Homogeneous work[N > 0 ? N : kMaxSplineDegree];
    for (int k = 0; k < n; ++k) work[k] = lerp(h[k], h[k + 1], 0.5);
    left[0] = h[0];
    right[n] = h[n];
    left[1] = work[0];
    right[n - 1] = work[n - 1];
    for (int r = 2; r <= n; ++r) {
        for (int k = 0; k + r <= n; ++k) work[k] = lerp(work[k], work[k + 1], 0.5);
        left[r] = work[0];
        right[n - r] = work[n - r];
    }
}

void split(const Homogeneous* h, int n, Homogeneous* left, Homogeneous* right) {
    byDegree(n, [&](auto degree) { splitDegree<decltype(degree)::value>(h, n, left, right); });
}

void split(const Bezier& b, Bezier& left, Bezier& right) {
    left.degree = right.degree = b.degree;
    split(b.p, b.degree, left.p, right.p);
}

// The point of a weighted point, without the division when the curve's
// weights are all 1 (not `weighted`; the same values): the tests of flatness
// and of chords ask it of every control point they meet.
CurvePoint pointOf(const Homogeneous& h, bool weighted) {
    return weighted ? pointOf(h) : CurvePoint{h.x, h.y};
}

// The piece lies within `tolerance` of its chord when its control points do.
bool flatWithin(const Homogeneous* h, int n, double tolerance, bool weighted) {
    CurvePoint a = pointOf(h[0], weighted), e = pointOf(h[n], weighted);
    for (int k = 1; k < n; ++k)
        if (!nearSegment(pointOf(h[k], weighted), a, e, tolerance)) return false;
    return true;
}

// The direction in which the piece leaves its start (fromStart) or reaches
// its end: towards the first control point apart from the end point.  False
// when all control points coincide.
bool endDirection(const Bezier& b, bool fromStart, double apart, CurvePoint& direction) {
    int n = b.degree;
    CurvePoint end = b.at(fromStart ? 0 : n);
    for (int k = 1; k <= n; ++k) {
        CurvePoint other = b.at(fromStart ? k : n - k);
        CurvePoint d = fromStart ? minus(other, end) : minus(end, other);
        double len = length(d);
        if (len > apart) {
            direction = CurvePoint{d.x / len, d.y / len};
            return true;
        }
    }
    return false;
}

// The spans of a B-spline as Bezier pieces, in order: each non-empty knot
// span within knots[degree] .. knots[n] from its degree + 1 control points by
// blossoming, so that no span needs any other.
struct SplinePieces {
    int degree = 0;
    size_t count = 0;  // control points
    const double* knots = nullptr;
    const CurvePoint* points = nullptr;
    const double* weights = nullptr;  // null: all 1
    size_t span = 0;                  // the next span to give

    Homogeneous weighted(size_t k) const {
        double w = weights != nullptr ? weights[k] : 1.0;
        return {points[k].x * w, points[k].y * w, w};
    }
    void skipEmpty() {
        while (span < count && !(knots[span] < knots[span + 1])) ++span;
    }
    void start() {
        span = static_cast<size_t>(degree);
        skipEmpty();
    }
    // One level r of de Boor's scheme at t on the points d[r - 1 .. p] of
    // the level before, into `out` (out[r .. p]).
    void deBoorLevel(size_t i, size_t r, double t, const Homogeneous* d, Homogeneous* out) const {
        size_t p = static_cast<size_t>(degree);
        for (size_t k = p; k >= r; --k) {
            size_t index = i - p + k;
            double lo = knots[index], hi = knots[index + p + 1 - r];
            double u = (t - lo) / (hi - lo);
            out[k] = weights != nullptr ? blend(d[k - 1], d[k], u) : lerp(d[k - 1], d[k], u);
        }
    }
    // Bezier point j of span i is the blossom with degree - j arguments at
    // the span's start and j at its end (de Boor's scheme, one argument per
    // level, the start's first).  The levels at the start are shared by all
    // points: a third fewer steps for a cubic, the most of the work of a
    // spline of many control points.
    void extract(size_t i, Bezier& b) const {
        size_t p = static_cast<size_t>(degree);
        double from = knots[i], to = knots[i + 1];
        b.degree = degree;
        Homogeneous levels[kMaxSplineDegree + 1][kMaxSplineDegree + 1];
        for (size_t k = 0; k <= p; ++k) levels[0][k] = weighted(i - p + k);
        for (size_t r = 1; r <= p; ++r) deBoorLevel(i, r, from, levels[r - 1], levels[r]);
        for (size_t j = 0; j <= p; ++j) {
            Homogeneous d[kMaxSplineDegree + 1];
            std::copy(levels[p - j] + (p - j), levels[p - j] + p + 1, d + (p - j));
            for (size_t r = p - j + 1; r <= p; ++r) deBoorLevel(i, r, to, d, d);
            b.p[j] = d[p];
        }
    }
    bool next(Bezier& b) {
        if (span >= count) return false;
        extract(span, b);
        ++span;
        skipEmpty();
        return true;
    }
};

// An elliptic arc as rational quadratic pieces of at most a quarter turn
// each: the images of circular quarter arcs, exact.
struct EllipsePieces {
    CurvePoint centre, major, minor;
    double start = 0.0, sweep = 0.0;
    int count = 0, given = 0;

    CurvePoint at(double t) const {
        double c = std::cos(t), s = std::sin(t);
        return {centre.x + major.x * c + minor.x * s, centre.y + major.y * c + minor.y * s};
    }
    void begin() {
        count = std::max(1, static_cast<int>(std::ceil(sweep / (0.5 * kPi) - 1e-9)));
        given = 0;
    }
    bool next(Bezier& b) {
        if (given >= count) return false;
        double t0 = start + sweep * given / count;
        double t1 = given + 1 == count ? start + sweep : start + sweep * (given + 1) / count;
        ++given;
        double half = 0.5 * (t1 - t0), middle = 0.5 * (t0 + t1);
        double w = std::cos(half);
        double c = std::cos(middle) / w, s = std::sin(middle) / w;
        CurvePoint a = at(t0), e = at(t1);
        CurvePoint m{centre.x + major.x * c + minor.x * s, centre.y + major.y * c + minor.y * s};
        b.degree = 2;
        b.p[0] = {a.x, a.y, 1.0};
        b.p[1] = {m.x * w, m.y * w, w};
        b.p[2] = {e.x, e.y, 1.0};
        return true;
    }
};

// ---------------------------------------------------------------- the flattened curve

// A vertex of the flattened curve: a point of the curve, its distance along
// the flattened curve, whether a chain piece must end here, and the point at
// the middle parameter of the piece that ends here (the vertex itself for
// the first).  The Bezier piece of the curve that ends at it is kept beside
// it (FlatCurve::hulls).
struct FlatVertex {
    double x = 0.0;
    double y = 0.0;
    double along = 0.0;
    bool corner = false;
    double middleX = 0.0;
    double middleY = 0.0;
};

// The curve flattened on demand into vertices within `flat` of it, kept from
// the start of the chain piece being fitted onwards.  One Bezier piece is
// read ahead, so that the last one is known when it is flattened: a curve
// whose end comes within `snap` of its start ends exactly there.
struct FlatCurve {
    std::function<bool(Bezier&)> next;
    double flat = 0.0;
    double snap = 0.0;
    double apart = 0.0;  // control points closer than this give no direction
    double cornerCos = 0.0;
    Bezier ahead;
    bool hasAhead = false;
    bool exhausted = false;  // every vertex is in `vertices`
    bool closed = false;
    std::vector<FlatVertex> vertices;
    // Per vertex, the weighted control points of the piece of the curve from
    // the vertex before it (degree + 1 of them; the first vertex: its point).
    int degree = 0;
    std::vector<Homogeneous> hulls;
    const double* pairWeights = nullptr;  // pairWeightsFor(degree)
    // Whether a piece given so far has a weight other than 1 (the pieces of
    // pieces whose weights are all 1 have weights 1 too).
    bool weighted = false;
    size_t base = 0;  // index of vertices[0] along the whole curve
    CurvePoint first;
    CurvePoint direction;  // at the end of the last piece flattened
    bool hasDirection = false;
    // The Bezier piece being flattened, split only as far as vertices are
    // asked for: its parts not yet flattened, the next one last, with their
    // depths of splitting.
    Bezier piece;
    bool pieceLast = false;
    Bezier parts[kMaxSplitDepth + 1];
    int partDepths[kMaxSplitDepth + 1] = {};
    int partCount = 0;
};

size_t lastIndex(const FlatCurve& f) {
    return f.base + f.vertices.size() - 1;
}
const FlatVertex& vertexAt(const FlatCurve& f, size_t index) {
    return f.vertices[index - f.base];
}
CurvePoint pointAt(const FlatCurve& f, size_t index) {
    const FlatVertex& v = vertexAt(f, index);
    return {v.x, v.y};
}

// For the product of two polynomials of degree n in Bernstein form:
// pairWeightsFor(n)[i (n + 1) + l] is C(n, i) C(n, l) / C(2 n, i + l),
// doubled for i != l (ringCoefficients adds each pair once for both orders).
// Computed once.
const double* pairWeightsFor(int n) {
    using Table = std::vector<double>;
    static const std::vector<Table> tables = [] {
        double binomial[2 * kMaxSplineDegree + 1][2 * kMaxSplineDegree + 1] = {};
        for (int m = 0; m <= 2 * kMaxSplineDegree; ++m) {
            binomial[m][0] = 1.0;
            for (int k = 1; k <= m; ++k)
                binomial[m][k] = binomial[m - 1][k - 1] + binomial[m - 1][k];
        }
        std::vector<Table> all(kMaxSplineDegree + 1);
        for (int d = 0; d <= kMaxSplineDegree; ++d) {
            all[static_cast<size_t>(d)].resize(static_cast<size_t>((d + 1) * (d + 1)));
            for (int i = 0; i <= d; ++i)
                for (int l = 0; l <= d; ++l)
                    all[static_cast<size_t>(d)][static_cast<size_t>(i * (d + 1) + l)] =
                        binomial[d][i] * binomial[d][l] / binomial[2 * d][i + l] *
                        (i == l ? 1.0 : 2.0);
        }
        return all;
    }();
    return tables[static_cast<size_t>(n)].data();
}

// The point of the piece of control points h (degree n) at parameter u.
// Without weights when they are all 1 (not `weighted`): they stay 1 at
// every step, and the point is the same, at two thirds of the work.
template <int N>
CurvePoint pieceAtDegree(const Homogeneous* h, int degree, double u, bool weighted) {
    const int n = N > 0 ? N : degree;
    if (n == 0) return pointOf(h[0]);
    if (!weighted) {
        CurvePoint work[N > 0 ? N : kMaxSplineDegree];
        for (int k = 0; k < n; ++k)
            work[k] =
                CurvePoint{h[k].x + (h[k + 1].x - h[k].x) * u, h[k].y + (h[k + 1].y - h[k].y) * u};
        for (int r = 2; r <= n; ++r)
            for (int k = 0; k + r <= n; ++k)
                work[k] = CurvePoint{work[k].x + (work[k + 1].x - work[k].x) * u,
                                     work[k].y + (work[k + 1].y - work[k].y) * u};
        return work[0];
    }
    Homogeneous work[N > 0 ? N : kMaxSplineDegree];
    for (int k = 0; k < n; ++k) work[k] = blend(h[k], h[k + 1], u);
    for (int r = 2; r <= n; ++r)
        for (int k = 0; k + r <= n; ++k) work[k] = blend(work[k], work[k + 1], u);
    return pointOf(work[0]);
}

CurvePoint pieceAt(const Homogeneous* h, int n, double u, bool weighted) {
    return byDegree(
        n, [&](auto degree) { return pieceAtDegree<decltype(degree)::value>(h, n, u, weighted); });
}

// The point of the piece at its middle parameter: the control points
// weighted by the binomial coefficients, as it is made for every piece
// (fewer steps than de Casteljau's).
template <int N>
CurvePoint pieceMiddleDegree(const Homogeneous* h, int degree) {
    const int n = N > 0 ? N : degree;
    double x = 0.0, y = 0.0, w = 0.0, binomial = 1.0;
    for (int k = 0; k <= n; ++k) {
        x += binomial * h[k].x;
        y += binomial * h[k].y;
        w += binomial * h[k].w;
        binomial = binomial * (n - k) / (k + 1);
    }
    return {x / w, y / w};
}

CurvePoint pieceMiddle(const Homogeneous* h, int n) {
    return byDegree(n,
                    [&](auto degree) { return pieceMiddleDegree<decltype(degree)::value>(h, n); });
}

// A vertex at the end of the piece h (degree n), after a vertex at `along`.
FlatVertex vertexOf(const Homogeneous* h, int n, double along) {
    CurvePoint p = pointOf(h[n]), middle = pieceMiddle(h, n);
    return FlatVertex{p.x, p.y, along, false, middle.x, middle.y};
}

// The control points of the piece that ends at vertex `index`.
const Homogeneous* hullAt(const FlatCurve& f, size_t index) {
    return &f.hulls[(index - f.base) * static_cast<size_t>(f.degree + 1)];
}

// A piece whose end is the last vertex again lies within `flat` of it and
// leaves no piece of its own.
void push(FlatCurve& f, const Bezier& b) {
    CurvePoint p = b.at(b.degree);
    const FlatVertex& last = f.vertices.back();
    if (p.x == last.x && p.y == last.y) return;
    double along = last.along + distance(CurvePoint{last.x, last.y}, p);
    f.vertices.push_back(vertexOf(b.p, b.degree, along));
    for (int k = 0; k <= b.degree; ++k) f.hulls.push_back(b.p[k]);
}

void assign(Bezier& to, const Bezier& from) {
    to.degree = from.degree;
    std::copy(from.p, from.p + from.degree + 1, to.p);
}

void startFlat(FlatCurve& f) {
    f.hasAhead = f.next(f.ahead);
    f.exhausted = !f.hasAhead;
}

// Takes the next Bezier piece to flatten; false when there is none.
bool beginPiece(FlatCurve& f) {
    if (!f.hasAhead) return false;
    Bezier& b = f.piece;
    assign(b, f.ahead);
    f.hasAhead = f.next(f.ahead);
    f.pieceLast = !f.hasAhead;
    for (int k = 0; k <= b.degree; ++k) f.weighted = f.weighted || b.p[k].w != 1.0;
    if (f.vertices.empty()) {
        f.first = b.at(0);
        f.vertices.push_back(FlatVertex{f.first.x, f.first.y, 0.0, false, f.first.x, f.first.y});
        f.degree = b.degree;
        f.hulls.assign(static_cast<size_t>(b.degree + 1), Homogeneous{f.first.x, f.first.y, 1.0});
        f.pairWeights = pairWeightsFor(b.degree);
    } else {
        CurvePoint leaving;
        if (f.hasDirection && endDirection(b, true, f.apart, leaving) &&
            dot(leaving, f.direction) < f.cornerCos)
            f.vertices.back().corner = true;
    }
    int n = b.degree;
    if (f.pieceLast && distance(b.at(n), f.first) <= f.snap) {
        f.closed = true;
        b.p[n] = Homogeneous{f.first.x * b.p[n].w, f.first.y * b.p[n].w, b.p[n].w};
    }
    assign(f.parts[0], b);
    f.partDepths[0] = 0;
    f.partCount = 1;
    return true;
}

// After the last part of a piece.
void finishPiece(FlatCurve& f) {
    if (f.pieceLast && f.closed && lastIndex(f) > 0) {
        // The start point exactly, not the quotient of its weighted form.
        f.vertices.back().x = f.first.x;
        f.vertices.back().y = f.first.y;
    }
    CurvePoint arriving;
    if (endDirection(f.piece, false, f.apart, arriving)) {
        f.direction = arriving;
        f.hasDirection = true;
    }
    if (f.pieceLast) f.exhausted = true;
}

// Flattens the next part of the piece: a vertex, or two parts.
void step(FlatCurve& f) {
    int top = --f.partCount;
    int depth = f.partDepths[top];
    if (depth >= kMaxSplitDepth ||
        flatWithin(f.parts[top].p, f.parts[top].degree, f.flat, f.weighted)) {
        push(f, f.parts[top]);
        if (f.partCount == 0) finishPiece(f);
        return;
    }
    split(f.parts[top], f.parts[top + 1], f.parts[top]);
    f.partDepths[top] = f.partDepths[top + 1] = depth + 1;
    f.partCount = top + 2;
}

// Flattens on to the next vertex (or to the end of the piece); false when
// the curve has no more.
bool produce(FlatCurve& f) {
    if (f.partCount == 0 && !beginPiece(f)) {
        f.exhausted = true;
        return false;
    }
    size_t before = f.vertices.size();
    while (f.partCount > 0 && f.vertices.size() == before) step(f);
    return true;
}

// ---------------------------------------------------------------- the chain

struct ArcPiece {
    double bulge = 0.0;
    CurvePoint centre;
    double radius = 0.0;
    double sagitta = 0.0;
};

struct Fitter {
    FlatCurve flat;
    double tolerance = 0.0;
    double budget = 0.0;      // for chain pieces against the pieces of the curve
    double fineFlat = 0.0;    // the flattening of chords alone
    double arcEndFlat = 0.0;  // where the end of an arc is sought in the piece beyond
    double minSagitta = 0.0;  // of an arc
    bool arcs = true;
    // How far the last chord and the last arc reached, in vertices: where
    // the search for the next one starts.
    size_t chordSpan = 0, arcSpan = 0;
    size_t arcEnd = kNone;  // the arc found from `start`, kept while chords are tried
    const ChainSink* sink = nullptr;
    CurveResult result;
    size_t start = 0;       // first vertex of the piece being fitted
    size_t corner = kNone;  // first corner after `start` among the vertices so far
    size_t scanned = 0;     // corners are looked for from here
};

void scanCorners(Fitter& f) {
    size_t last = lastIndex(f.flat);
    size_t from = std::max(f.scanned, f.start + 1);
    for (size_t i = from; i <= last && f.corner == kNone; ++i)
        if (vertexAt(f.flat, i).corner) f.corner = i;
    f.scanned = f.corner != kNone ? f.corner : last;
}

// Flattens until vertex `index` exists, a corner bounds the piece, or the
// curve ends.
bool ensured(const Fitter& f, size_t index) {
    return lastIndex(f.flat) >= index || f.corner != kNone || f.flat.exhausted;
}
void flattenUntil(Fitter& f, size_t index) {
    while (!ensured(f, index)) {
        produce(f.flat);
        scanCorners(f);
    }
}
// The test first, apart from the loop: every arc and chord tried asks, and
// nearly always the vertex is there.
inline void ensure(Fitter& f, size_t index) {
    if (!ensured(f, index)) flattenUntil(f, index);
}

// The last vertex a piece from `from` may reach with what is flattened so far.
size_t limitFrom(const Fitter& f, size_t from) {
    size_t limit = lastIndex(f.flat);
    if (f.corner != kNone) limit = std::min(limit, f.corner);
    return std::min(limit, from + kMaxPieceSpan);
}

// The chord from vertex i to vertex j stays within the budget of the curve
// between them.  The points within a distance of a segment form a convex
// set, and each piece lies in the hull of its control points: these decide.
// (The first control point of a piece is the last of the piece before.)
bool chordFits(const Fitter& f, size_t i, size_t j) {
    CurvePoint a = pointAt(f.flat, i), b = pointAt(f.flat, j);
    int n = f.flat.degree;
    for (size_t k = i + 1; k <= j; ++k) {
        const Homogeneous* h = hullAt(f.flat, k);
        for (int q = k == i + 1 ? 1 : 0; q <= n; ++q)
            if (!nearSegment(pointOf(h[q], f.flat.weighted), a, b, f.budget)) return false;
    }
    return true;
}

// Near the ends of an arc, the curve may pass the rays from the centre
// through them by this share of the tolerance when it stays in the ring of
// kNearRing of it: such points lie within the tolerance of the end (the
// square root of 0.3^2 + (0.85 + 0.09)^2 is below 1, the 0.09 from the
// radius being at least twice the tolerance).
constexpr double kPastRay = 0.3;
constexpr double kNearRing = 0.85;

// An arc about c from a to b (orientation s) and the tolerance t about it.
struct ArcBand {
    CurvePoint a, b, ra, rb;  // the ends, and their offsets from the centre
    double s = 1.0;
    double t = 0.0;
    double r = 0.0;     // |a - c|
    double turn = 0.0;  // s cross(ra, rb)
    // |P - c|^2 - r^2 = |P - a|^2 + 2 (P - a).(a - c) lies within low .. high
    // when |P - c| lies within r -+ t, within nearLow .. nearHigh when it
    // lies within r -+ kNearRing t.
    double low = 0.0, high = 0.0, nearLow = 0.0, nearHigh = 0.0;
};

bool allNear(const Homogeneous* h, int n, CurvePoint p, double t) {
    for (int k = 0; k <= n; ++k)
        if (!(distance(pointOf(h[k]), p) <= t)) return false;
    return true;
}

// The piece of the curve of control points h (degree n) lies within the
// tolerance of the arc: within the arc's wedge (convex, the arc being at
// most a half-turn) in the ring about it, elsewhere near one of its ends.
// The ring: |P - c|^2 - r^2 = (|E|^2 + 2 w E.(a - c)) / w^2 with E = w (P - a)
// must stay within [low, high]; numerator and w^2 are polynomials of degree
// 2 n, and such a polynomial lies between its smallest and largest Bernstein
// coefficient.  The wedge is linear in the weighted points: the control
// points decide.  A piece that these bounds do not decide is split.
bool pieceNearArc(const Fitter& f, const ArcBand& band, const Homogeneous* h, int depth);

// Splits the piece and checks both halves.
bool halvesNearArc(const Fitter& f, const ArcBand& band, const Homogeneous* h, int depth) {
    Homogeneous left[kMaxSplineDegree + 1], right[kMaxSplineDegree + 1];
    split(h, f.flat.degree, left, right);
    return pieceNearArc(f, band, left, depth + 1) && pieceNearArc(f, band, right, depth + 1);
}

enum class BandAnswer { Outside, Inside, Undecided };

// The bounds of pieceNearArc (for N, see byDegree): Outside when an end of
// the piece is off the band.
// The weight of a control point; 1 for a piece whose weights are all 1 (not
// Weighted), so that the bounds of such pieces, nearly all of them, skip
// the products with weights.
template <bool Weighted>
double weightOf(const Homogeneous& h) {
    return Weighted ? h.w : 1.0;
}

// The Bernstein coefficients (degree 2 n) of the numerator of the ring's
// value (g) and of w^2 (w2), pair by pair of control points (pairWeightsFor),
// into zeroed arrays.  The loops are unrolled for a degree known when
// compiled: they are the most of the bounds' work.
template <int N, bool Weighted>
void ringCoefficients(const Homogeneous* h, int degree, const double* pairWeights, const double* ex,
                      const double* ey, const double* ez, double* g, double* w2) {
    const int n = N > 0 ? N : degree;
#pragma GCC unroll 16
    for (int i = 0; i <= n; ++i)
#pragma GCC unroll 16
        for (int l = i; l <= n; ++l) {
            double c = pairWeights[i * (n + 1) + l];
            double wi = weightOf<Weighted>(h[i]), wl = weightOf<Weighted>(h[l]);
            g[i + l] += c * (ex[i] * ex[l] + ey[i] * ey[l] + wi * ez[l] + wl * ez[i]);
            if (Weighted) w2[i + l] += c * wi * wl;
        }
    if (!Weighted) std::fill(w2, w2 + 2 * n + 1, 1.0);
}

template <int N, bool Weighted>
BandAnswer pieceInBand(const ArcBand& band, const Homogeneous* h, const FlatCurve& flat) {
    const int n = N > 0 ? N : flat.degree;
    constexpr int kSize = (N > 0 ? N : kMaxSplineDegree) + 1;
    // E of each control point, and E.(a - c).
    double ex[kSize], ey[kSize], ez[kSize];
    // Inside the wedge, and at most kPastRay of the tolerance past its rays.
    bool inWedge = true, nearWedge = true;
    double past = -kPastRay * band.r * band.t;
    for (int k = 0; k <= n; ++k) {
        double w = weightOf<Weighted>(h[k]);
        ex[k] = h[k].x - band.a.x * w;
        ey[k] = h[k].y - band.a.y * w;
        ez[k] = ex[k] * band.ra.x + ey[k] * band.ra.y;
        double fromA = band.s * (band.ra.x * ey[k] - band.ra.y * ex[k]);
        double toB = band.s * (ex[k] * band.rb.y - ey[k] * band.rb.x) + w * band.turn;
        double side = fromA < toB ? fromA : toB;
        // The ends are points of the curve: one inside the wedge and outside
        // the ring fails the arc, however the piece is split.
        if ((k == 0 || k == n) && side > 0.0) {
            double value = ex[k] * ex[k] + ey[k] * ey[k] + 2.0 * w * ez[k];
            if (!(value >= band.low * w * w && value <= band.high * w * w))
                return BandAnswer::Outside;
        }
        inWedge = inWedge && side >= 0.0;
        nearWedge = nearWedge && side >= past * w;
    }
    if (!nearWedge) return BandAnswer::Undecided;
    const int m = 2 * n + 1;
    double g[2 * kSize - 1] = {}, w2[2 * kSize - 1] = {};
    ringCoefficients<N, Weighted>(h, n, flat.pairWeights, ex, ey, ez, g, w2);
    bool inRing = inWedge;
    for (int j = 0; j < m && inRing; ++j)
        inRing = g[j] >= band.low * w2[j] && g[j] <= band.high * w2[j];
    if (inRing) return BandAnswer::Inside;
    bool nearRing = nearWedge;
    for (int j = 0; j < m && nearRing; ++j)
        nearRing = g[j] >= band.nearLow * w2[j] && g[j] <= band.nearHigh * w2[j];
    return nearRing ? BandAnswer::Inside : BandAnswer::Undecided;
}

bool pieceNearArc(const Fitter& f, const ArcBand& band, const Homogeneous* h, int depth) {
    int n = f.flat.degree;
    bool weighted = f.flat.weighted;
    BandAnswer answer = byDegree(n, [&](auto degree) {
        constexpr int kDegree = decltype(degree)::value;
        return weighted ? pieceInBand<kDegree, true>(band, h, f.flat)
                        : pieceInBand<kDegree, false>(band, h, f.flat);
    });
    if (answer != BandAnswer::Undecided) return answer == BandAnswer::Inside;
    if (allNear(h, n, band.a, band.t) || allNear(h, n, band.b, band.t)) return true;
    return depth < kMaxArcSplitDepth && halvesNearArc(f, band, h, depth);
}

// A point of the curve about halfway along it from vertex i to vertex j:
// in the piece where the flattened curve is halfway, at the parameter of
// that share of the piece.
CurvePoint halfwayPoint(const Fitter& f, size_t i, size_t j) {
    const FlatCurve& c = f.flat;
    double half = 0.5 * (vertexAt(c, i).along + vertexAt(c, j).along);
    auto first = c.vertices.begin() + static_cast<std::ptrdiff_t>(i + 1 - c.base);
    auto end = c.vertices.begin() + static_cast<std::ptrdiff_t>(j + 1 - c.base);
    auto it = std::lower_bound(first, end, half,
                               [](const FlatVertex& v, double value) { return v.along < value; });
    if (it == end) --it;
    size_t k = static_cast<size_t>(it - c.vertices.begin()) + c.base;
    double from = vertexAt(c, k - 1).along, to = it->along;
    double u = to > from ? std::min(1.0, std::max(0.0, (half - from) / (to - from))) : 0.5;
    return pieceAt(hullAt(c, k), c.degree, u, c.weighted);
}

// A point of the curve inside the arc's wedge lies in the ring about it
// (pieceInBand's test of the ends of a piece).  The ring first: nearly
// every point tried lies in it, and then the wedge need not be asked.
bool vertexNearArc(const ArcBand& band, CurvePoint p) {
    double ex = p.x - band.a.x, ey = p.y - band.a.y;
    double value = ex * ex + ey * ey + 2.0 * (ex * band.ra.x + ey * band.ra.y);
    if (value >= band.low && value <= band.high) return true;
    double fromA = band.s * (band.ra.x * ey - band.ra.y * ex);
    double toB = band.s * (ex * band.rb.y - ey * band.rb.x) + band.turn;
    return !(std::min(fromA, toB) > 0.0);
}

// An arc tried: the record's values and the band of its tolerance.
struct ArcTry {
    ArcPiece arc;
    ArcBand band;
};

// The arc from vertex i to vertex j through the curve's point halfway
// between, and whether the points of the curve kept beside the vertices
// between, and in the middles of the pieces, lie near it: what arcFits asks
// first, as most arcs tried fail there.  `tried` is set only when they do.
bool arcNearPoints(const Fitter& f, size_t i, size_t j, ArcTry& tried) {
    if (j < i + 1) return false;
    const FlatVertex& vi = vertexAt(f.flat, i);
    const FlatVertex& vj = vertexAt(f.flat, j);
    CurvePoint a{vi.x, vi.y}, b{vj.x, vj.y}, m = halfwayPoint(f, i, j);

    CurvePoint u = minus(a, m), v = minus(b, m);
    double uv = length(u) * length(v);
    double dt = dot(u, v);
    if (!(uv > 0.0) || dt > 1e-9 * uv) return false;  // more than a half-turn
    // The bulge is the cotangent of half the angle at m, signed: positive
    // (counter-clockwise) when m lies right of a -> b.
    double bulge = -cross(u, v) / (uv - dt);
    bulge = std::max(-1.0, std::min(1.0, bulge));
    CurvePoint chord = minus(b, a);
    double c = length(chord);
    if (!(c > 0.0) || bulge == 0.0) return false;
    double radius = c * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
    if (radius < 2.0 * f.budget) return false;
    // The centre lies off the chord's middle by c (1 - bulge^2) / (4 bulge)
    // along the chord's normal: the chord turned a quarter, over c.
    double offset = (1.0 - bulge * bulge) / (4.0 * bulge);
    CurvePoint centre{0.5 * (a.x + b.x) - chord.y * offset, 0.5 * (a.y + b.y) + chord.x * offset};
    if (!(std::isfinite(radius) && std::isfinite(centre.x) && std::isfinite(centre.y)))
        return false;
    ArcBand band;
    band.a = a;
    band.b = b;
    band.ra = minus(a, centre);
    band.rb = minus(b, centre);
    band.s = bulge > 0.0 ? 1.0 : -1.0;
    band.t = f.budget;
    band.r = length(band.ra);
    double t = band.t, near = kNearRing * t;
    band.low = t * t - 2.0 * band.r * t;
    band.high = t * t + 2.0 * band.r * t;
    band.nearLow = near * near - 2.0 * band.r * near;
    band.nearHigh = near * near + 2.0 * band.r * near;
    band.turn = band.s * cross(band.ra, band.rb);
    // From the far end: an arc that reaches too far fails there first.  The
    // points in turn: the middle of piece k, then vertex k - 1 (not i).
    for (size_t k = j; k > i; --k) {
        const FlatVertex& vk = vertexAt(f.flat, k);
        const FlatVertex& before = vertexAt(f.flat, k - 1);
        CurvePoint points[2] = {{vk.middleX, vk.middleY}, {before.x, before.y}};
        for (int q = 0; q < (k > i + 1 ? 2 : 1); ++q)
            if (!vertexNearArc(band, points[q])) return false;
    }
    tried = ArcTry{ArcPiece{bulge, centre, radius, std::fabs(bulge) * c * 0.5}, band};
    return true;
}

// The pieces of the curve from vertex i to vertex j lie within the band.
bool piecesNearArc(const Fitter& f, size_t i, size_t j, const ArcBand& band) {
    for (size_t k = j; k > i; --k)
        if (!pieceNearArc(f, band, hullAt(f.flat, k), 0)) return false;
    return true;
}

// The arc from vertex i to vertex j lies within the budget of the curve
// between them, and the curve within the budget of the arc: its points
// first (arcNearPoints), then the bounds of its pieces.  `arc` is set only
// when it fits.
bool arcFits(const Fitter& f, size_t i, size_t j, ArcPiece& arc) {
    ArcTry tried;
    if (!arcNearPoints(f, i, j, tried) || !piecesNearArc(f, i, j, tried.band)) return false;
    arc = tried.arc;
    return true;
}

// The farthest vertex from `from` that a piece reaches by `fits`, from
// `first` on: first `guess` (how far the piece before reached, as the next
// one mostly reaches about as far), then steps of 1, 2, 4 ... onwards from
// a fit or back from a failure, then halving between the last fit and the
// first failure.  kNone when nothing from `first` to the guess fits or
// `first` is out of reach.  The last call of `fits` that fitted is the one
// of the vertex returned.
template <typename Fits>
size_t reach(Fitter& f, size_t from, size_t first, size_t guess, Fits fits) {
    ensure(f, first);
    if (first > limitFrom(f, from)) return kNone;
    ensure(f, guess);
    size_t good = kNone, bad = kNone;
    size_t start = std::max(first, std::min(guess, limitFrom(f, from)));
    if (fits(start))
        good = start;
    else
        bad = start;
    for (size_t step = 1; good != kNone && bad == kNone; step *= 2) {
        size_t candidate = good + step;
        ensure(f, candidate);
        candidate = std::min(candidate, limitFrom(f, from));
        if (candidate <= good) break;
        if (fits(candidate))
            good = candidate;
        else
            bad = candidate;
    }
    for (size_t step = 1; good == kNone && bad > first; step *= 2) {
        size_t candidate = bad - std::min(step, bad - first);
        if (fits(candidate))
            good = candidate;
        else
            bad = candidate;
    }
    if (good == kNone) return kNone;
    if (bad != kNone) {
        while (bad - good > 1) {
            size_t middle = good + (bad - good) / 2;
            if (fits(middle))
                good = middle;
            else
                bad = middle;
        }
    }
    return good;
}

// Splits the piece that ends at vertex k at its middle, which becomes a
// vertex of its own; false when the middle is one of its ends.
bool refine(Fitter& f, size_t k) {
    FlatCurve& c = f.flat;
    int n = c.degree;
    size_t at = k - c.base, stride = static_cast<size_t>(n + 1);
    Homogeneous left[kMaxSplineDegree + 1], right[kMaxSplineDegree + 1];
    split(hullAt(c, k), n, left, right);
    CurvePoint middle = pointOf(left[n]);
    const FlatVertex &before = c.vertices[at - 1], &after = c.vertices[at];
    if ((middle.x == before.x && middle.y == before.y) ||
        (middle.x == after.x && middle.y == after.y))
        return false;
    FlatVertex v = vertexOf(left, n, 0.5 * (before.along + after.along));
    CurvePoint rightMiddle = pieceMiddle(right, n);
    c.vertices[at].middleX = rightMiddle.x;
    c.vertices[at].middleY = rightMiddle.y;
    c.vertices.insert(c.vertices.begin() + static_cast<std::ptrdiff_t>(at), v);
    std::copy(right, right + n + 1, c.hulls.begin() + static_cast<std::ptrdiff_t>(at * stride));
    c.hulls.insert(c.hulls.begin() + static_cast<std::ptrdiff_t>(at * stride), left, left + n + 1);
    if (f.corner != kNone && f.corner >= k) ++f.corner;
    if (f.scanned >= k) ++f.scanned;
    if (f.arcEnd != kNone && f.arcEnd >= k) ++f.arcEnd;
    return true;
}

// Makes the piece after vertex i short enough for a chord (pieces are
// flattened only as far as arcs need), if it is not at the end.
void chordable(Fitter& f, size_t i) {
    ensure(f, i + 1);
    if (i + 1 > limitFrom(f, i)) return;
    for (int depth = 0; depth < kMaxSplitDepth && !chordFits(f, i, i + 1); ++depth)
        if (!refine(f, i + 1)) return;
}

void emit(Fitter& f, CurvePoint p, double bulge) {
    ++f.result.vertexCount;
    if (bulge != 0.0) ++f.result.arcCount;
    (*f.sink)(ChainVertex{p.x, p.y, bulge});
}

// Moves the piece start to `index` and drops the vertices before it.
void advance(Fitter& f, size_t index) {
    f.start = index;
    if (f.corner == index) {
        f.corner = kNone;
        f.scanned = index + 1;
        scanCorners(f);
    }
    size_t drop = index - f.flat.base;
    if (drop > 1024 && drop * 2 > f.flat.vertices.size()) {
        f.flat.vertices.erase(f.flat.vertices.begin(),
                              f.flat.vertices.begin() + static_cast<std::ptrdiff_t>(drop));
        f.flat.hulls.erase(
            f.flat.hulls.begin(),
            f.flat.hulls.begin() +
                static_cast<std::ptrdiff_t>(drop * static_cast<size_t>(f.flat.degree + 1)));
        f.flat.base = index;
    }
}

// Whether the piece that ends at vertex k is flattened as finely as chords
// alone would flatten it.
bool pieceFlatWithin(const Fitter& f, size_t k, double flat) {
    return flatWithin(hullAt(f.flat, k), f.flat.degree, flat, f.flat.weighted);
}

// A chord from i that reaches `end` reaches on into the pieces beyond it,
// split as finely as chords alone would split them, as far as it fits: the
// chords are those of the finely flattened curve.
size_t extendChord(Fitter& f, size_t i, size_t end) {
    for (int step = 0; step < kMaxChordSteps; ++step) {
        ensure(f, end + 1);
        if (end + 1 > limitFrom(f, i)) break;
        if (chordFits(f, i, end + 1)) {
            ++end;
        } else {
            if (pieceFlatWithin(f, end + 1, f.fineFlat) || !refine(f, end + 1)) break;
        }
    }
    return end;
}

// How far a chord from i reaches (at least to the next vertex: a piece that
// cannot be split further is its chord, as a piece split to the deepest is).
template <typename Fits>
size_t chordReach(Fitter& f, size_t i, size_t guess, Fits fits) {
    size_t end = reach(f, i, i + 1, i + guess, fits);
    return end == kNone ? i + 1 : extendChord(f, i, end);
}

// An arc from i that reaches `end` reaches on into the piece beyond it:
// that piece is halved, the arc tried to its middle, and the half where the
// arc's end lies halved again, until the piece beyond is as fine as chords
// alone would flatten it.  The pieces where arcs may end are coarse (that
// saves most of the work); this puts the end of each arc about where a fine
// flattening would, at a few more tries of the one arc.
template <typename Fits>
size_t extendArc(Fitter& f, size_t i, size_t end, Fits fits) {
    for (int step = 0; step < kMaxArcSteps; ++step) {
        ensure(f, end + 1);
        if (end + 1 > limitFrom(f, i) || pieceFlatWithin(f, end + 1, f.arcEndFlat) ||
            !refine(f, end + 1))
            break;
        if (fits(end + 1)) ++end;
    }
    return end;
}

// How far an arc from i reaches by `fits` (kNone: not to the next vertex).
template <typename Fits>
size_t arcSearch(Fitter& f, size_t i, Fits fits) {
    size_t end = reach(f, i, i + 1, i + f.arcSpan, fits);
    return end == kNone ? kNone : extendArc(f, i, end, fits);
}

// How far an arc from i reaches, `arc` its fit: sought by the arc's points
// alone (arcNearPoints), then checked in full once, where that search ends;
// sought in full only when that check fails (the arc to that end not tried
// again).  Why: nearly every arc whose points lie near it fits, and the full
// check of each arc that fits on the way is the most of the work of a curve.
size_t arcReach(Fitter& f, size_t i, ArcPiece& arc) {
    // The last arc whose points fitted is the one of `end` (reach, extendArc).
    ArcTry tried;
    size_t end =
        arcSearch(f, i, [&f, i, &tried](size_t j) { return arcNearPoints(f, i, j, tried); });
    if (end == kNone) return kNone;
    if (piecesNearArc(f, i, end, tried.band)) {
        arc = tried.arc;
        return end;
    }
    // No vertex is inserted while reach searches: `end` still does not fit.
    auto fits = [&f, i, &arc](size_t j) { return arcFits(f, i, j, arc); };
    size_t found =
        reach(f, i, i + 1, i + f.arcSpan, [&fits, end](size_t j) { return j != end && fits(j); });
    return found == kNone ? kNone : extendArc(f, i, found, fits);
}

void takeArc(Fitter& f, size_t i, size_t end, const ArcPiece& arc) {
    f.arcSpan = end - i;
    emit(f, pointAt(f.flat, i), arc.bulge);
    advance(f, end);
}

// Fits the chain piece by piece: the longest chord, and the longest arc when
// arcs are allowed; the arc (two records) is taken when it reaches beyond
// what two chords reach, else the chord.
void fitChain(Fitter& f) {
    startFlat(f.flat);
    produce(f.flat);
    scanCorners(f);
    size_t knownFrom = kNone, knownReach = kNone;  // a chord reach found ahead
    for (;;) {
        ensure(f, f.start + 1);
        if (f.start + 1 > limitFrom(f, f.start)) break;  // at the end
        size_t i = f.start;
        // The arc first: where it spans kSureArc pieces, two chords do not
        // reach as far (a piece is one that a chord mostly does not span),
        // and the pieces need not be split for chords.
        ArcPiece arc;
        f.arcEnd = kNone;
        if (f.arcs) {
            size_t end = arcReach(f, i, arc);
            // `arc` is the fit of `end`, the last one that fitted.
            if (end != kNone && arc.sagitta >= f.minSagitta) f.arcEnd = end;
            if (f.arcEnd != kNone && f.arcEnd >= i + kSureArc) {
                takeArc(f, i, f.arcEnd, arc);
                knownFrom = kNone;
                continue;
            }
        }
        // Splitting pieces for chords moves f.arcEnd along.
        if (knownFrom != i) chordable(f, i);
        auto chord = [&f, i](size_t j) { return chordFits(f, i, j); };
        size_t chordEnd = knownReach;
        if (knownFrom != i) chordEnd = chordReach(f, i, f.chordSpan, chord);
        f.chordSpan = chordEnd - i;
        knownFrom = kNone;
        size_t boundary = limitFrom(f, i);
        if (f.arcs && chordEnd < boundary) {
            size_t from2 = chordEnd;
            chordable(f, from2);
            auto chord2 = [&f, from2](size_t j) { return chordFits(f, from2, j); };
            size_t twoChords = chordReach(f, from2, f.chordSpan, chord2);
            if (f.arcEnd != kNone && f.arcEnd > twoChords) {
                takeArc(f, i, f.arcEnd, arc);
                continue;
            }
            knownFrom = from2;
            knownReach = twoChords;
        }
        emit(f, pointAt(f.flat, i), 0.0);
        advance(f, chordEnd);
    }
    emit(f, pointAt(f.flat, f.start), 0.0);
    // A curve whose pieces all collapse onto its start (the hull of the
    // control points was wider than the curve) is that point.
    bool point = f.result.vertexCount == 1;
    f.result.shape = point ? CurveShape::Point : CurveShape::Chain;
    f.result.closed = !point && f.flat.closed;
}

// The tolerance in effect: never below what the numbers can resolve, given
// the curve's size and position.
double effectiveTolerance(double tolerance, double size, double magnitude) {
    return std::max(tolerance, std::max(1e-9 * size, 1e-12 * magnitude));
}

// The vectors of a flattened curve.
struct FlatStore {
    std::vector<FlatVertex> vertices;
    std::vector<Homogeneous> hulls;
};

// Takes the vectors of one thread's curves in turn (`into` true), or gives
// them back: fresh ones would cost page faults for every curve, which is
// most of the time of a small one.  What one curve needed beyond a megabyte
// is given up.
void reuseFlatStore(FlatCurve& flat, bool into) {
    thread_local FlatStore store;
    if (into) {
        flat.vertices.swap(store.vertices);
        flat.hulls.swap(store.hulls);
        flat.vertices.clear();
        flat.hulls.clear();
        return;
    }
    constexpr size_t kKept = size_t{1} << 20;
    if (flat.hulls.capacity() * sizeof(Homogeneous) +
            flat.vertices.capacity() * sizeof(FlatVertex) >
        kKept)
        return;
    flat.vertices.swap(store.vertices);
    flat.hulls.swap(store.hulls);
}

// Shared set-up: the shares of the tolerance, and the fit.
CurveResult runChain(std::function<bool(Bezier&)> next, double t, bool arcs,
                     const ChainSink& sink) {
    Fitter f;
    reuseFlatStore(f.flat, true);
    f.tolerance = t;
    f.flat.next = std::move(next);
    f.flat.flat = (arcs ? kCandidateShare : kFlatShare) * t;
    f.flat.snap = kSnapShare * t;
    f.flat.apart = 1e-9 * t;
    f.flat.cornerCos = std::cos(kCornerAngle);
    f.budget = t - f.flat.snap;
    f.fineFlat = kFlatShare * t;
    f.arcEndFlat = kArcEndShare * t;
    f.minSagitta = 2.0 * t;
    f.arcs = arcs;
    f.sink = &sink;
    fitChain(f);
    reuseFlatStore(f.flat, false);
    return f.result;
}

CurveResult malformed(CurveFault fault) {
    CurveResult r;
    r.shape = CurveShape::Malformed;
    r.fault = fault;
    return r;
}

CurveResult singlePoint(CurvePoint p, const ChainSink& sink) {
    CurveResult r;
    r.shape = CurveShape::Point;
    r.vertexCount = 1;
    sink(ChainVertex{p.x, p.y, 0.0});
    return r;
}

bool toleranceUsable(double tolerance) {
    return std::isfinite(tolerance) && tolerance > 0.0;
}

// ---------------------------------------------------------------- fit points

struct Tridiagonal {
    std::vector<double> below, diagonal, above;
    std::vector<CurvePoint> right;
};

// Solves the tridiagonal system in place into `right` (diagonally dominant:
// no pivoting needed).
void solve(Tridiagonal& s) {
    size_t n = s.diagonal.size();
    for (size_t k = 1; k < n; ++k) {
        double factor = s.below[k] / s.diagonal[k - 1];
        s.diagonal[k] -= factor * s.above[k - 1];
        s.right[k].x -= factor * s.right[k - 1].x;
        s.right[k].y -= factor * s.right[k - 1].y;
    }
    s.right[n - 1].x /= s.diagonal[n - 1];
    s.right[n - 1].y /= s.diagonal[n - 1];
    for (size_t k = n - 1; k-- > 0;) {
        s.right[k].x = (s.right[k].x - s.above[k] * s.right[k + 1].x) / s.diagonal[k];
        s.right[k].y = (s.right[k].y - s.above[k] * s.right[k + 1].y) / s.diagonal[k];
    }
}

// The cyclic system: `below[0]` couples the first row to the last unknown,
// `above[n-1]` the last row to the first (Sherman-Morrison on the plain one).
std::vector<CurvePoint> solveCyclic(const Tridiagonal& s) {
    size_t n = s.diagonal.size();
    double alpha = s.above[n - 1], beta = s.below[0];
    double gamma = -s.diagonal[0];
    Tridiagonal plain = s;
    plain.diagonal[0] -= gamma;
    plain.diagonal[n - 1] -= alpha * beta / gamma;
    Tridiagonal correction = plain;
    std::fill(correction.right.begin(), correction.right.end(), CurvePoint{});
    correction.right[0] = CurvePoint{gamma, gamma};
    correction.right[n - 1] = CurvePoint{alpha, alpha};
    solve(plain);
    solve(correction);
    std::vector<CurvePoint> x = plain.right;
    const std::vector<CurvePoint>& z = correction.right;
    double fx = (x[0].x + beta * x[n - 1].x / gamma) / (1.0 + z[0].x + beta * z[n - 1].x / gamma);
    double fy = (x[0].y + beta * x[n - 1].y / gamma) / (1.0 + z[0].y + beta * z[n - 1].y / gamma);
    for (size_t k = 0; k < n; ++k) {
        x[k].x -= fx * z[k].x;
        x[k].y -= fy * z[k].y;
    }
    return x;
}

bool unitDirection(bool given, CurvePoint t, CurvePoint& unit) {
    double len = length(t);
    if (!given || !(len > 0.0)) return false;
    unit = CurvePoint{t.x / len, t.y / len};
    return true;
}

// ---------------------------------------------------------------- spilled runs

// The records of a scratch file in order, `count` of them of `Size` doubles
// each.  A failed read gives zeros (the run reports the failure).
template <size_t Size>
struct RecordReader {
    ScratchFile* file;
    uint64_t left;
    RecordReader(ScratchFile* f, uint64_t count) : file(f), left(count) {
        if (left > 0) rewindScratch(*file);
    }
    bool next(double* values) {
        if (left == 0) return false;
        --left;
        unsigned char bytes[Size * sizeof(double)];
        readScratch(*file, bytes, sizeof bytes);
        std::memcpy(values, bytes, sizeof bytes);
        return true;
    }
    // Up to `most` records at once into `values` (Size doubles each), as
    // many as are left: one copy for a whole chunk, not one per value.
    size_t take(std::vector<double>& values, size_t most) {
        size_t count = static_cast<size_t>(std::min<uint64_t>(left, most));
        left -= count;
        values.resize(count * Size);
        if (count > 0)
            readScratch(*file, reinterpret_cast<unsigned char*>(values.data()),
                        count * Size * sizeof(double));
        return count;
    }
};

// Spilled points in order, each placed as it is read.
struct PointReader {
    const SpilledPoints& in;
    RecordReader<3> records;
    explicit PointReader(const SpilledPoints& points)
        : in(points), records(points.file, points.count) {}
    bool next(CurvePoint& p) {
        double v[3];
        if (!records.next(v)) return false;
        p = CurvePoint{v[0], v[1]};
        if (in.place != nullptr) in.place(in.placeContext, p, v[2]);
        return true;
    }
};

// ---------------------------------------------------------------- spilled fit points
//
// The same interpolation as interpolateFitPoints, value for value, for fit
// points in a scratch file: the rows of the system are made as the points
// are read, eliminated forwards into `rows`, solved backwards into
// `solution`, and the cubic's control points and knots are made again from
// the points and the solution whenever a pass over them needs them, so that
// the curve is the same and memory stays a few buffers.

// The fit points of a scratch file in order: as read (raw), or without
// repeats (next), up to `limit` distinct ones.  A failed read gives the
// last point again (the run reports the failure).
struct FitReader {
    PointReader reader;
    uint64_t limit = 0;
    bool any = false;
    CurvePoint last;

    FitReader(const SpilledFitPoints& fit, uint64_t distinct)
        : reader(fit.points), limit(distinct) {}
    bool raw(CurvePoint& p) { return reader.next(p); }
    bool isRepeat(CurvePoint p) const { return any && p.x == last.x && p.y == last.y; }
    // The next distinct point; past the end (a failed read), the last again.
    CurvePoint next() {
        CurvePoint p;
        while (limit > 0 && raw(p)) {
            if (isRepeat(p)) continue;
            any = true;
            last = p;
            --limit;
            return p;
        }
        return last;
    }
};

// What one pass over the points tells: the first fault, the distinct
// points (repeats dropped) with the first and the two last of them.
struct FitSummary {
    CurveFault fault = CurveFault::None;
    uint64_t distinct = 0;
    CurvePoint first, last, beforeLast;
};

FitSummary summarize(const SpilledFitPoints& fit) {
    FitSummary r;
    FitReader reader(fit, 0);
    CurvePoint p;
    while (reader.raw(p)) {
        if (r.fault == CurveFault::None) r.fault = pointFault(p);
        if (reader.isRepeat(p)) continue;
        reader.any = true;
        reader.last = p;
        if (r.distinct++ == 0) r.first = p;
        r.beforeLast = r.last;
        r.last = p;
    }
    return r;
}

CurveFault spilledFitFault(const SplineInput& s) {
    if (s.spilledFit->points.count == 0) return CurveFault::NoPoints;
    CurveFault f = summarize(*s.spilledFit).fault;
    if (f == CurveFault::None && s.hasStartTangent) f = pointFault(s.startTangent);
    if (f == CurveFault::None && s.hasEndTangent) f = pointFault(s.endTangent);
    return f;
}

// An interval between two fit points: its chord length and direction.
struct Interval {
    double h = 0.0;
    CurvePoint slope;
};

Interval intervalOf(CurvePoint from, CurvePoint to) {
    CurvePoint d = minus(to, from);
    Interval r;
    r.h = length(d);
    r.slope = CurvePoint{d.x / r.h, d.y / r.h};
    return r;
}

// One row of the system for the tangents (as interpolateFitPoints makes it).
struct Row {
    double below = 0.0, diagonal = 0.0, above = 0.0;
    CurvePoint right;
};

Row innerRow(const Interval& before, const Interval& after) {
    double hb = before.h, ha = after.h;
    Row r;
    r.below = ha;
    r.diagonal = 2.0 * (hb + ha);
    r.above = hb;
    r.right = CurvePoint{3.0 * (ha * before.slope.x + hb * after.slope.x),
                         3.0 * (ha * before.slope.y + hb * after.slope.y)};
    return r;
}

// The row of an open end: its tangent, or zero curvature along `slope`.
Row endRow(bool hasTangent, CurvePoint tangent, CurvePoint slope, bool atStart) {
    Row r;
    CurvePoint unit;
    if (unitDirection(hasTangent, tangent, unit)) {
        r.diagonal = 1.0;
        r.right = unit;
        return r;
    }
    r.diagonal = 2.0;
    (atStart ? r.above : r.below) = 1.0;
    r.right = CurvePoint{3.0 * slope.x, 3.0 * slope.y};
    return r;
}

// The cubic through the distinct points: how many, whether closed, and the
// correction of a closed one's solution (solveCyclic's).
struct SpilledCubic {
    const SpilledFitPoints* fit = nullptr;
    uint64_t points = 0;
    bool closed = false;
    uint64_t intervals = 0;
    CurvePoint first;
    double beta = 0.0, gamma = 0.0, fx = 0.0, fy = 0.0;
};

// A row after forward elimination, for the plain system and for the
// correction of a closed one: 6 doubles in `rows`.
struct Eliminated {
    double diagonal = 0.0, above = 0.0;
    CurvePoint right, correction;
};

constexpr size_t kEliminatedSize = 6 * sizeof(double);
constexpr size_t kSolvedSize = 4 * sizeof(double);

void putDoubles(ScratchFile& file, const double* values, size_t count) {
    unsigned char bytes[6 * sizeof(double)];
    std::memcpy(bytes, values, count * sizeof(double));
    appendScratch(file, bytes, count * sizeof(double));
}

// Reads records of a scratch file from its last to its first, in chunks.
struct BackwardRecords {
    ScratchFile& s;
    size_t size;
    uint64_t left;  // records before those in the chunk
    std::vector<unsigned char> chunk;
    size_t at = 0;  // bytes of the chunk not yet read, from its start

    BackwardRecords(ScratchFile& file, size_t recordSize, uint64_t count)
        : s(file), size(recordSize), left(count), chunk(size_t{1} << 16) {
        rewindScratch(s);
    }
    void next(double* values) {
        if (at == 0) refill();
        if (at == 0) {
            std::fill(values, values + size / sizeof(double), 0.0);
            return;
        }
        at -= size;
        std::memcpy(values, chunk.data() + at, size);
    }
    void refill() {
        uint64_t records = std::min<uint64_t>(left, chunk.size() / size);
        left -= records;
        at = static_cast<size_t>(records) * size;
        if (at == 0) return;
        if (s.failed || std::fseek(s.file, static_cast<long>(left * size), SEEK_SET) != 0 ||
            std::fread(chunk.data(), 1, at, s.file) != at) {
            s.failed = true;
            std::fill(chunk.begin(), chunk.end(), 0);
        }
    }
};

// Forward elimination of the rows as the points give them, into `rows`.
void eliminateForwards(const SplineInput& s, SpilledCubic& c, const FitSummary& summary) {
    const SpilledFitPoints& fit = *c.fit;
    uint64_t n = c.points;
    clearScratch(*fit.rows);
    FitReader reader(fit, n);
    CurvePoint current = reader.next();
    // Closed: the interval from the last point used back to the first.
    Interval wrap;
    if (c.closed) {
        CurvePoint lastUsed = n == summary.distinct ? summary.last : summary.beforeLast;
        wrap = intervalOf(lastUsed, current);
    }
    Interval before = wrap;
    Eliminated previous;
    double alpha = 0.0;
    for (uint64_t k = 0; k < n; ++k) {
        Interval here = wrap;
        CurvePoint following = current;
        if (k + 1 < n) {
            following = reader.next();
            here = intervalOf(current, following);
        }
        Row row;
        if (c.closed || (k > 0 && k + 1 < n)) {
            row = innerRow(before, here);
        } else if (k == 0) {
            row = endRow(s.hasStartTangent, s.startTangent, here.slope, true);
        } else {
            row = endRow(s.hasEndTangent, s.endTangent, before.slope, false);
        }
        Eliminated e;
        e.above = row.above;
        if (k == 0) {
            c.gamma = -row.diagonal;
            c.beta = row.below;
            e.diagonal = c.closed ? row.diagonal - c.gamma : row.diagonal;
            e.right = row.right;
            if (c.closed) e.correction = CurvePoint{c.gamma, c.gamma};
        } else {
            double diagonal = row.diagonal;
            CurvePoint correction;
            if (c.closed && k + 1 == n) {
                alpha = row.above;
                diagonal -= alpha * c.beta / c.gamma;
                correction = CurvePoint{alpha, alpha};
            }
            double factor = row.below / previous.diagonal;
            e.diagonal = diagonal - factor * previous.above;
            e.right = CurvePoint{row.right.x - factor * previous.right.x,
                                 row.right.y - factor * previous.right.y};
            e.correction = CurvePoint{correction.x - factor * previous.correction.x,
                                      correction.y - factor * previous.correction.y};
        }
        const double values[6] = {e.diagonal,     e.above,        e.right.x,
                                  e.right.y,      e.correction.x, e.correction.y};
        putDoubles(*fit.rows, values, 6);
        previous = e;
        before = here;
        current = following;
    }
}

// Back substitution from the last row to the first, into `solution` in that
// order: the plain solution and the correction's, and for a closed curve
// the share of the correction that solveCyclic takes off.
void solveBackwards(SpilledCubic& c) {
    const SpilledFitPoints& fit = *c.fit;
    uint64_t n = c.points;
    BackwardRecords rows(*fit.rows, kEliminatedSize, n);
    clearScratch(*fit.solution);
    CurvePoint x, z, lastX, lastZ;
    for (uint64_t k = n; k-- > 0;) {
        double v[6];
        rows.next(v);
        double diagonal = v[0], above = v[1];
        if (k + 1 == n) {
            x = CurvePoint{v[2] / diagonal, v[3] / diagonal};
            z = CurvePoint{v[4] / diagonal, v[5] / diagonal};
            lastX = x;
            lastZ = z;
        } else {
            x = CurvePoint{(v[2] - above * x.x) / diagonal, (v[3] - above * x.y) / diagonal};
            z = CurvePoint{(v[4] - above * z.x) / diagonal, (v[5] - above * z.y) / diagonal};
        }
        const double values[4] = {x.x, x.y, z.x, z.y};
        putDoubles(*fit.solution, values, 4);
    }
    if (!c.closed) return;
    double beta = c.beta, gamma = c.gamma;
    c.fx = (x.x + beta * lastX.x / gamma) / (1.0 + z.x + beta * lastZ.x / gamma);
    c.fy = (x.y + beta * lastX.y / gamma) / (1.0 + z.y + beta * lastZ.y / gamma);
}

// Interpolates the spilled points (checked already): the cubic, or a
// single distinct point (points == 1).
SpilledCubic interpolateSpilled(const SplineInput& s) {
    SpilledCubic c;
    c.fit = s.spilledFit;
    FitSummary summary = summarize(*s.spilledFit);
    c.first = summary.first;
    c.points = summary.distinct;
    c.closed = s.closed || s.periodic;
    if (c.closed && c.points > 1 && summary.last.x == summary.first.x &&
        summary.last.y == summary.first.y)
        --c.points;
    if (c.points <= 1) return c;
    if (c.points < 3) c.closed = false;
    c.intervals = c.closed ? c.points : c.points - 1;
    eliminateForwards(s, c, summary);
    solveBackwards(c);
    return c;
}

// ---------------------------------------------------------------- control runs
//
// A spline's control points, weights and knots, however they are stored,
// read in order a chunk at a time: each call of next gives the next ones of
// each run (any of the three may be empty) and is false once all are given.
// The counts and the degree are known before the first.

struct RunChunk {
    CurveSpan<CurvePoint> points;
    CurveSpan<double> weights, knots;
};

// The runs of a spline held in memory, in one chunk.
struct HeldRuns {
    const SplineInput& s;
    bool given = false;
    size_t degree() const { return static_cast<size_t>(s.degree); }
    uint64_t pointCount() const { return s.controlPoints.size; }
    uint64_t weightCount() const { return s.weights.size; }
    uint64_t knotCount() const { return s.knots.size; }
    bool failed() const { return false; }
    bool next(RunChunk& chunk) {
        if (given) return false;
        given = true;
        chunk = RunChunk{s.controlPoints, s.weights, s.knots};
        return true;
    }
};

// The runs of a spline in scratch files, a few thousand of each at a time.
struct FileRuns {
    static constexpr size_t kChunk = 4096;
    const SpilledControl& in;
    int splineDegree;
    PointReader points;
    RecordReader<1> weights, knots;
    std::vector<CurvePoint> pointChunk;
    std::vector<double> rawPoints, weightChunk, knotChunk;

    FileRuns(const SpilledControl& control, int degree)
        : in(control),
          splineDegree(degree),
          points(control.points),
          weights(control.weights.file, control.weights.count),
          knots(control.knots.file, control.knots.count) {}
    size_t degree() const { return static_cast<size_t>(splineDegree); }
    uint64_t pointCount() const { return in.points.count; }
    uint64_t weightCount() const { return in.weights.count; }
    uint64_t knotCount() const { return in.knots.count; }
    bool failed() const {
        const ScratchFile* files[] = {in.points.file, in.weights.file, in.knots.file};
        for (const ScratchFile* f : files)
            if (f != nullptr && f->failed) return true;
        return false;
    }
    bool next(RunChunk& chunk) {
        size_t count = points.records.take(rawPoints, kChunk);
        pointChunk.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const double* v = rawPoints.data() + 3 * i;
            pointChunk[i] = CurvePoint{v[0], v[1]};
            if (in.points.place != nullptr)
                in.points.place(in.points.placeContext, pointChunk[i], v[2]);
        }
        weights.take(weightChunk, kChunk);
        knots.take(knotChunk, kChunk);
        chunk = RunChunk{spanOf(pointChunk), spanOf(weightChunk), spanOf(knotChunk)};
        return !pointChunk.empty() || !weightChunk.empty() || !knotChunk.empty();
    }
};

// The control points and knots of the cubic of spilled fit points, made
// again from the points and the solution, a few at a time and in order (as
// interpolateFitPoints lays them out).
struct CubicRuns {
    const SpilledCubic& c;
    FitReader points;
    BackwardRecords solved;
    uint64_t interval = 0;
    bool started = false;
    CurvePoint current, tangent, firstTangent;
    double t = 0.0;
    std::vector<CurvePoint> controls;
    std::vector<double> knotChunk;

    explicit CubicRuns(const SpilledCubic& cubic)
        : c(cubic),
          points(*cubic.fit, cubic.points),
          solved(*cubic.fit->solution, kSolvedSize, cubic.points) {}
    size_t degree() const { return 3; }
    uint64_t pointCount() const { return 1 + 3 * c.intervals; }
    uint64_t weightCount() const { return 0; }
    uint64_t knotCount() const { return pointCount() + 4; }
    bool failed() const {
        const SpilledFitPoints& fit = *c.fit;
        return fit.points.file->failed || fit.rows->failed || fit.solution->failed;
    }
    CurvePoint nextTangent() {
        double v[4];
        solved.next(v);
        if (!c.closed) return CurvePoint{v[0], v[1]};
        return CurvePoint{v[0] - c.fx * v[2], v[1] - c.fy * v[3]};
    }
    // The next control points and knots: the first point, then an
    // interval's three.
    bool next(RunChunk& chunk) {
        controls.clear();
        knotChunk.clear();
        if (!started) {
            started = true;
            current = points.next();
            tangent = firstTangent = nextTangent();
            controls.push_back(current);
            knotChunk.insert(knotChunk.end(), 4, 0.0);
        } else {
            if (interval == c.intervals) return false;
            bool wraps = interval + 1 == c.points;
            CurvePoint end = wraps ? c.first : points.next();
            CurvePoint endTangent = wraps ? firstTangent : nextTangent();
            double h = length(minus(end, current));
            double third = h / 3.0;
            controls.push_back(
                CurvePoint{current.x + third * tangent.x, current.y + third * tangent.y});
            controls.push_back(
                CurvePoint{end.x - third * endTangent.x, end.y - third * endTangent.y});
            controls.push_back(end);
            t += h;
            ++interval;
            knotChunk.insert(knotChunk.end(), interval < c.intervals ? size_t{3} : size_t{4}, t);
            current = end;
            tangent = endTangent;
        }
        chunk = RunChunk{spanOf(controls), CurveSpan<double>{}, spanOf(knotChunk)};
        return true;
    }
};

// What checkSpline checks of a spline with control points, on its runs in
// one pass, and the extent of its control points: the diagonal of their box
// and their largest coordinate magnitude.  The faults are told in the order
// of the checks: the points, their number, the knots' number, the knots
// (each by its value and its order, the first in the run deciding), the
// domain, the knots' multiplicity, the weights' number, the weights.  Of the
// inner knots of too high a multiplicity, the first that lies above the
// domain's start decides: the knots in order, it lies inside the domain
// when any does.
struct RunsCheck {
    CurveFault fault = CurveFault::None;
    double size = 0.0, magnitude = 0.0;
};

struct KnotCheck {
    size_t p = 0;
    uint64_t n = 0, index = 0, run = 1;
    CurveFault fault = CurveFault::None;
    double previous = 0.0, start = 0.0, end = 0.0, crowded = 0.0;
    bool anyCrowded = false;

    void add(double u) {
        uint64_t i = index++;
        if (fault == CurveFault::None) fault = valueFault(u);
        if (fault == CurveFault::None && i > 0 && u < previous) fault = CurveFault::KnotOrder;
        if (i == p) start = u;
        if (i == n) end = u;
        if (i > p && i < n) {
            run = u == previous ? run + 1 : 1;
            if (!anyCrowded && u > start && run > p) {
                anyCrowded = true;
                crowded = u;
            }
        }
        previous = u;
    }
};

CurveFault weightFault(double w) {
    CurveFault f = valueFault(w);
    // Weights far below 1 would vanish in the weighted points.
    if (f == CurveFault::None && !(w >= 1.0 / kLargest)) f = CurveFault::Weight;
    return f;
}

template <class Runs>
RunsCheck checkRuns(Runs& runs) {
    size_t p = runs.degree();
    uint64_t n = runs.pointCount();
    KnotCheck knots;
    knots.p = p;
    knots.n = n;
    CurveFault pointsFault = CurveFault::None, weightsFault = CurveFault::None;
    bool any = false;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    RunChunk chunk;
    while (runs.next(chunk)) {
        for (size_t i = 0; i < chunk.points.size; ++i) {
            CurvePoint q = chunk.points.data[i];
            if (pointsFault == CurveFault::None) pointsFault = pointFault(q);
            if (!any) {
                minX = maxX = q.x;
                minY = maxY = q.y;
                any = true;
            }
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y);
            maxY = std::max(maxY, q.y);
        }
        for (size_t i = 0; i < chunk.knots.size; ++i) knots.add(chunk.knots.data[i]);
        for (size_t i = 0; i < chunk.weights.size && weightsFault == CurveFault::None; ++i)
            weightsFault = weightFault(chunk.weights.data[i]);
    }
    RunsCheck r;
    uint64_t weightCount = runs.weightCount();
    if (pointsFault != CurveFault::None) {
        r.fault = pointsFault;
    } else if (n < p + 1) {
        r.fault = CurveFault::TooFewControlPoints;
    } else if (runs.knotCount() != n + p + 1) {
        r.fault = CurveFault::KnotCount;
    } else if (knots.fault != CurveFault::None) {
        r.fault = knots.fault;
    } else if (!(knots.start < knots.end)) {
        r.fault = CurveFault::EmptyDomain;
    } else if (knots.anyCrowded && knots.crowded < knots.end) {
        r.fault = CurveFault::KnotMultiplicity;
    } else if (weightCount != 0 && weightCount != n) {
        r.fault = CurveFault::WeightCount;
    } else {
        r.fault = weightsFault;
    }
    r.size = length(CurvePoint{maxX - minX, maxY - minY});
    r.magnitude = std::max(std::max(std::fabs(minX), std::fabs(maxX)),
                           std::max(std::fabs(minY), std::fabs(maxY)));
    return r;
}

// Whether every control point lies within `tolerance` of `origin`.
template <class Runs>
bool controlsWithin(Runs& runs, CurvePoint origin, double tolerance) {
    RunChunk chunk;
    while (runs.next(chunk))
        for (size_t i = 0; i < chunk.points.size; ++i)
            if (!(distance(chunk.points.data[i], origin) <= tolerance)) return false;
    return true;
}

// Drops the first `count` entries (as many as there are).
template <class T>
void dropFront(std::vector<T>& values, size_t count) {
    values.erase(values.begin(),
                 values.begin() + static_cast<long>(std::min(count, values.size())));
}

// The Bezier pieces of a spline whose runs are read as they are needed
// (`make` gives a fresh reading), as SplinePieces gives them from the whole
// runs: from a window of them that moves along (its first entry `base`),
// so that a spline of any length takes a few hundred kilobytes.
template <class MakeRuns>
struct WindowedPieces {
    using Runs = decltype(std::declval<MakeRuns&>()());
    static constexpr size_t kKept = 4096;
    MakeRuns make;
    std::unique_ptr<Runs> runs;
    size_t degree = 0, count = 0;
    bool weighted = false;
    std::vector<CurvePoint> points;
    std::vector<double> weights, knots;
    size_t base = 0, span = 0;

    explicit WindowedPieces(MakeRuns makeRuns) : make(std::move(makeRuns)) {}
    void start() {
        runs = std::make_unique<Runs>(make());
        degree = runs->degree();
        count = static_cast<size_t>(runs->pointCount());
        weighted = runs->weightCount() != 0;
        points.clear();
        weights.clear();
        knots.clear();
        base = 0;
        span = degree;
        skipEmpty();
    }
    // The runs read up to `pointsEnd` and `knotsEnd` (both exclusive), as
    // far as they go.
    void load(size_t pointsEnd, size_t knotsEnd) {
        RunChunk chunk;
        while (base + points.size() < pointsEnd ||
               (weighted && base + weights.size() < pointsEnd) || base + knots.size() < knotsEnd) {
            if (!runs->next(chunk)) return;
            points.insert(points.end(), chunk.points.data, chunk.points.data + chunk.points.size);
            if (weighted)
                weights.insert(weights.end(), chunk.weights.data,
                               chunk.weights.data + chunk.weights.size);
            knots.insert(knots.end(), chunk.knots.data, chunk.knots.data + chunk.knots.size);
        }
    }
    double knot(size_t i) {
        load(0, i + 1);
        return i - base < knots.size() ? knots[i - base] : 0.0;
    }
    // What the spans from `span` on no longer need is let go, a few
    // thousand entries at a time.
    void slide() {
        size_t keep = span - degree;
        if (keep - base < kKept) return;
        load(keep, keep);
        dropFront(points, keep - base);
        if (weighted) dropFront(weights, keep - base);
        dropFront(knots, keep - base);
        base = keep;
    }
    void skipEmpty() {
        while (span < count && !(knot(span) < knot(span + 1))) {
            ++span;
            slide();
        }
    }
    bool next(Bezier& b) {
        if (span >= count) return false;
        load(span + 1, span + degree + 2);
        SplinePieces view;
        view.degree = static_cast<int>(degree);
        view.knots = knots.data();
        view.points = points.data();
        view.weights = weighted ? weights.data() : nullptr;
        view.extract(span - base, b);
        ++span;
        slide();
        skipEmpty();
        return true;
    }
};

}  // namespace

// ---------------------------------------------------------------- interface

CurveFault checkSpline(const SplineInput& s) {
    if (s.degree < 1 || s.degree > kMaxSplineDegree) return CurveFault::Degree;
    if (controlPointCount(s) > 0 && s.spilledControl != nullptr) {
        FileRuns runs(*s.spilledControl, s.degree);
        return checkRuns(runs).fault;
    }
    if (controlPointCount(s) > 0) {
        HeldRuns runs{s};
        return checkRuns(runs).fault;
    }
    if (s.spilledFit != nullptr) return spilledFitFault(s);
    if (s.fitPoints.size == 0) return CurveFault::NoPoints;
    CurveFault f = pointsFault(s.fitPoints);
    if (f == CurveFault::None && s.hasStartTangent) f = pointFault(s.startTangent);
    if (f == CurveFault::None && s.hasEndTangent) f = pointFault(s.endTangent);
    return f;
}

CurveFault interpolateFitPoints(const SplineInput& s, std::vector<double>& knots,
                                std::vector<CurvePoint>& controlPoints) {
    knots.clear();
    controlPoints.clear();
    if (s.fitPoints.size == 0) return CurveFault::NoPoints;
    CurveFault fault = pointsFault(s.fitPoints);
    if (fault == CurveFault::None && s.hasStartTangent) fault = pointFault(s.startTangent);
    if (fault == CurveFault::None && s.hasEndTangent) fault = pointFault(s.endTangent);
    if (fault != CurveFault::None) return fault;

    std::vector<CurvePoint> pts;
    pts.reserve(s.fitPoints.size);
    for (size_t i = 0; i < s.fitPoints.size; ++i) {
        CurvePoint q = s.fitPoints.data[i];
        if (pts.empty() || q.x != pts.back().x || q.y != pts.back().y) pts.push_back(q);
    }
    bool closed = s.closed || s.periodic;
    if (closed && pts.size() > 1 && pts.back().x == pts.front().x && pts.back().y == pts.front().y)
        pts.pop_back();
    size_t m = pts.size();
    if (m == 1) {
        controlPoints.push_back(pts[0]);
        return CurveFault::None;
    }
    if (m < 3) closed = false;  // two points close only as a piece there and back
    size_t intervals = closed ? m : m - 1;
    std::vector<double> h(intervals);
    std::vector<CurvePoint> slope(intervals);
    for (size_t k = 0; k < intervals; ++k) {
        CurvePoint d = minus(pts[(k + 1) % m], pts[k]);
        h[k] = length(d);
        slope[k] = CurvePoint{d.x / h[k], d.y / h[k]};
    }
    // Tangents d_k at the points: C2 at every inner point,
    //   h_k d_(k-1) + 2 (h_(k-1) + h_k) d_k + h_(k-1) d_(k+1) = 3 (h_k s_(k-1) + h_(k-1) s_k).
    Tridiagonal sys;
    sys.below.assign(m, 0.0);
    sys.diagonal.assign(m, 0.0);
    sys.above.assign(m, 0.0);
    sys.right.assign(m, CurvePoint{});
    size_t firstInner = closed ? 0 : 1, lastInner = closed ? m : m - 1;
    for (size_t k = firstInner; k < lastInner; ++k) {
        size_t before = (k + intervals - 1) % intervals;  // interval ending at point k
        double hb = h[before], ha = h[k % intervals];
        sys.below[k] = ha;
        sys.diagonal[k] = 2.0 * (hb + ha);
        sys.above[k] = hb;
        sys.right[k] = CurvePoint{3.0 * (ha * slope[before].x + hb * slope[k % intervals].x),
                                  3.0 * (ha * slope[before].y + hb * slope[k % intervals].y)};
    }
    std::vector<CurvePoint> tangent;
    if (closed) {
        tangent = solveCyclic(sys);
    } else {
        CurvePoint unit;
        if (unitDirection(s.hasStartTangent, s.startTangent, unit)) {
            sys.diagonal[0] = 1.0;
            sys.right[0] = unit;
        } else {  // zero curvature: 2 d_0 + d_1 = 3 s_0
            sys.diagonal[0] = 2.0;
            sys.above[0] = 1.0;
            sys.right[0] = CurvePoint{3.0 * slope[0].x, 3.0 * slope[0].y};
        }
        if (unitDirection(s.hasEndTangent, s.endTangent, unit)) {
            sys.diagonal[m - 1] = 1.0;
            sys.right[m - 1] = unit;
        } else {
            sys.below[m - 1] = 1.0;
            sys.diagonal[m - 1] = 2.0;
            sys.right[m - 1] = CurvePoint{3.0 * slope[m - 2].x, 3.0 * slope[m - 2].y};
        }
        solve(sys);
        tangent = sys.right;
    }
    // One cubic Bezier piece per interval, joined by triple knots.
    double t = 0.0;
    knots.assign(4, 0.0);
    controlPoints.push_back(pts[0]);
    for (size_t k = 0; k < intervals; ++k) {
        size_t e = (k + 1) % m;
        double third = h[k] / 3.0;
        controlPoints.push_back(
            CurvePoint{pts[k].x + third * tangent[k].x, pts[k].y + third * tangent[k].y});
        controlPoints.push_back(
            CurvePoint{pts[e].x - third * tangent[e].x, pts[e].y - third * tangent[e].y});
        controlPoints.push_back(pts[e]);
        t += h[k];
        knots.insert(knots.end(), k + 1 < intervals ? size_t{3} : size_t{4}, t);
    }
    return CurveFault::None;
}

namespace {

// The Bezier pieces of a spline given by its control points.
SplinePieces piecesOf(const SplineInput& s) {
    SplinePieces pieces;
    pieces.degree = s.degree;
    pieces.count = s.controlPoints.size;
    pieces.knots = s.knots.data;
    pieces.points = s.controlPoints.data;
    pieces.weights = s.weights.size != 0 ? s.weights.data : nullptr;
    return pieces;
}

// What checkSpline finds before withPieces: the degree, and for fit points
// their checks; the runs of control points are checked by use.curve, in the
// pass that finds their extent (one pass fewer over a spilled spline).
CurveFault checkBeforePieces(const SplineInput& s) {
    if (controlPointCount(s) == 0) return checkSpline(s);
    bool degree = s.degree >= 1 && s.degree <= kMaxSplineDegree;
    return degree ? CurveFault::None : CurveFault::Degree;
}

// Hands a spline that checkBeforePieces passed to `use` in the form it is
// stored in: use.curve(make, pieces) with a function that makes a fresh
// reading of its runs and its Bezier pieces, which it checks first (the
// checks of checkSpline); fit points first become their cubic, held or
// spilled, which goes to use.point when it is a single point.
template <class Use>
auto withPieces(const SplineInput& s, Use& use) {
    if (controlPointCount(s) > 0 && s.spilledControl != nullptr) {
        const SpilledControl& control = *s.spilledControl;
        int degree = s.degree;
        auto make = [&control, degree] { return FileRuns(control, degree); };
        WindowedPieces<decltype(make)> pieces(make);
        return use.curve(make, pieces);
    }
    if (controlPointCount(s) > 0) {
        auto make = [&s] { return HeldRuns{s}; };
        SplinePieces pieces = piecesOf(s);
        return use.curve(make, pieces);
    }
    if (s.spilledFit != nullptr) {
        SpilledCubic c = interpolateSpilled(s);
        if (c.points <= 1) return use.point(c.first);
        auto make = [&c] { return CubicRuns(c); };
        WindowedPieces<decltype(make)> pieces(make);
        return use.curve(make, pieces);
    }
    std::vector<double> knots;
    std::vector<CurvePoint> points;
    interpolateFitPoints(s, knots, points);  // checked: no fault
    if (points.size() == 1) return use.point(points[0]);
    SplineInput cubic;
    cubic.degree = 3;
    cubic.knots = spanOf(knots);
    cubic.controlPoints = spanOf(points);
    auto make = [&cubic] { return HeldRuns{cubic}; };
    SplinePieces pieces = piecesOf(cubic);
    return use.curve(make, pieces);
}

// The chain of a spline.  The start point; the curve lies in the hull of
// the control points, so when they all lie within the tolerance of it, so
// does the curve.
struct ChainUse {
    const ChainOptions& options;
    const ChainSink& sink;

    CurveResult point(CurvePoint p) const { return singlePoint(p, sink); }
    template <class MakeRuns, class Pieces>
    CurveResult curve(MakeRuns& make, Pieces& pieces) const {
        auto runs = make();
        RunsCheck check = checkRuns(runs);
        if (check.fault != CurveFault::None) return malformed(check.fault);
        // A scratch file that failed leaves the run without output (it reports it).
        if (runs.failed()) return malformed(CurveFault::NoPoints);
        double tolerance = effectiveTolerance(options.tolerance, check.size, check.magnitude);
        pieces.start();
        Bezier first;
        pieces.next(first);
        CurvePoint origin = first.at(0);
        auto again = make();
        if (controlsWithin(again, origin, tolerance)) return singlePoint(origin, sink);
        pieces.start();
        return runChain([&pieces](Bezier& b) { return pieces.next(b); }, tolerance, options.arcs,
                        sink);
    }
};

}  // namespace

CurveResult approximateSpline(const SplineInput& s, const ChainOptions& options,
                              const ChainSink& sink) {
    if (!toleranceUsable(options.tolerance)) return malformed(CurveFault::Tolerance);
    CurveFault fault = checkBeforePieces(s);
    if (fault != CurveFault::None) return malformed(fault);
    ChainUse use{options, sink};
    return withPieces(s, use);
}

namespace {

struct EllipseSpan {
    CurveFault fault = CurveFault::None;
    bool point = false;  // equal parameters
    bool full = false;
    double tolerance = 0.0;  // in effect
};

// The pieces of the ellipse (before begin()), whether it is full, and the
// tolerance in effect.
EllipseSpan setUpEllipse(const EllipseInput& e, double given, EllipsePieces& pieces) {
    EllipseSpan r;
    pieces.centre = e.centre;
    pieces.major = e.majorAxis;
    double turn = e.reversed ? -e.ratio : e.ratio;
    pieces.minor = CurvePoint{-e.majorAxis.y * turn, e.majorAxis.x * turn};
    // The start within one turn (the ellipse repeats itself), for precision.
    pieces.start = withinTurn(e.startParameter);

    // The span of the parameter from start to end, t increasing: in [0, 2 pi).
    double difference = e.endParameter - e.startParameter;
    if (!std::isfinite(difference)) {
        r.fault = CurveFault::TooLarge;
        return r;
    }
    r.point = difference == 0.0;
    double span = withinTurn(difference);
    double major = length(e.majorAxis);
    r.tolerance = effectiveTolerance(
        given, 2.0 * major, std::max(std::fabs(e.centre.x), std::fabs(e.centre.y)) + major);
    // Full also when the ends lie within the tolerance of each other, as
    // writers that end a full ellipse at 6.28318 mean it: no point moves
    // faster than the major axis along the parameter.
    r.full =
        !(span > 1e-9 && span < kFullTurn - 1e-9 && (kFullTurn - span) * major > r.tolerance);
    pieces.sweep = r.full ? kFullTurn : span;
    return r;
}

// Axes within the tolerance of each other: a circle will do.
bool circularWithin(double major, double minor, double tolerance) {
    return major - minor <= tolerance;
}

// The box of the points of some Bezier pieces (box), grown by the hulls of
// the parts that reach beyond it by more than `tolerance`, split until they
// do not or are within it themselves.
struct BoxFinder {
    double tolerance = 0.0;
    bool any = false;
    CurvePoint low, high;
    void add(CurvePoint p) {
        if (!any) {
            low = high = p;
            any = true;
        }
        low = CurvePoint{std::min(low.x, p.x), std::min(low.y, p.y)};
        high = CurvePoint{std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    void piece(const Bezier& b, int depth) {
        add(b.at(0));
        add(b.at(b.degree));
        CurvePoint hullLow = b.at(0), hullHigh = hullLow;
        for (int k = 1; k <= b.degree; ++k) {
            CurvePoint q = b.at(k);
            hullLow = CurvePoint{std::min(hullLow.x, q.x), std::min(hullLow.y, q.y)};
            hullHigh = CurvePoint{std::max(hullHigh.x, q.x), std::max(hullHigh.y, q.y)};
        }
        double t = tolerance;
        bool within = hullLow.x >= low.x - t && hullLow.y >= low.y - t && hullHigh.x <= high.x + t &&
                      hullHigh.y <= high.y + t;
        if (within) return;
        bool small = hullHigh.x - hullLow.x <= t && hullHigh.y - hullLow.y <= t;
        if (small || depth >= kMaxSplitDepth) {
            add(hullLow);
            add(hullHigh);
            return;
        }
        Bezier left, right;
        split(b, left, right);
        piece(left, depth + 1);
        piece(right, depth + 1);
    }
};

// The box of the pieces of a spline (SplinePieces or WindowedPieces).
template <class Pieces>
bool boxOfPieces(Pieces& pieces, double tolerance, CurvePoint& low, CurvePoint& high) {
    BoxFinder box;
    box.tolerance = tolerance;
    pieces.start();
    Bezier b;
    while (pieces.next(b)) box.piece(b, 0);
    low = box.low;
    high = box.high;
    return box.any;
}

// splineBox of a spline: the box of its pieces.
struct BoxUse {
    double tolerance;
    CurvePoint& low;
    CurvePoint& high;

    bool point(CurvePoint p) const {
        low = high = p;
        return true;
    }
    template <class MakeRuns, class Pieces>
    bool curve(MakeRuns& make, Pieces& pieces) const {
        auto runs = make();
        if (checkRuns(runs).fault != CurveFault::None) return false;
        return boxOfPieces(pieces, tolerance, low, high);
    }
};

}  // namespace

void splinePointBox(const SplineInput& s, CurvePoint& low, CurvePoint& high) {
    BoxFinder box;
    auto addHeld = [&box](CurveSpan<CurvePoint> points) {
        for (size_t i = 0; i < points.size; ++i) box.add(points.data[i]);
    };
    auto addSpilled = [&box](const SpilledPoints& spilled) {
        PointReader points(spilled);
        CurvePoint p;
        while (points.next(p)) box.add(p);
    };
    bool control = controlPointCount(s) > 0;
    if (control && s.spilledControl != nullptr) {
        addSpilled(s.spilledControl->points);
    } else if (control) {
        addHeld(s.controlPoints);
    } else if (s.spilledFit != nullptr) {
        addSpilled(s.spilledFit->points);
    } else {
        addHeld(s.fitPoints);
    }
    low = box.low;
    high = box.high;
}

CurveFault checkEllipse(const EllipseInput& e) {
    const double values[] = {e.centre.x, e.centre.y,       e.majorAxis.x, e.majorAxis.y,
                             e.ratio,    e.startParameter, e.endParameter};
    for (double v : values) {
        CurveFault f = valueFault(v);
        if (f != CurveFault::None) return f;
    }
    if (!(e.ratio > 0.0 && e.ratio <= 1.0)) return CurveFault::Ratio;
    return CurveFault::None;
}

CurveResult approximateEllipse(const EllipseInput& e, const ChainOptions& options,
                               const ChainSink& sink) {
    if (!toleranceUsable(options.tolerance)) return malformed(CurveFault::Tolerance);
    CurveFault fault = checkEllipse(e);
    if (fault != CurveFault::None) return malformed(fault);

    EllipsePieces pieces;
    EllipseSpan spanned = setUpEllipse(e, options.tolerance, pieces);
    if (spanned.fault != CurveFault::None) return malformed(spanned.fault);
    if (spanned.point) return singlePoint(pieces.at(pieces.start), sink);
    bool full = spanned.full;
    double tolerance = spanned.tolerance;
    double major = length(e.majorAxis);
    double minor = major * e.ratio;
    CurvePoint origin = pieces.at(pieces.start);
    // Tiny: every control point of the pieces within the tolerance of the start.
    pieces.begin();
    Bezier b;
    bool tiny = true;
    while (tiny && pieces.next(b))
        for (int k = 0; k <= b.degree && tiny; ++k) tiny = distance(b.at(k), origin) <= tolerance;
    if (tiny) return singlePoint(origin, sink);

    if (circularWithin(major, minor, tolerance)) {
        // A circle of the mean radius stays within half the difference of the
        // axes of the ellipse, point by point at the same parameter.
        CurveResult r;
        r.centre = e.centre;
        r.radius = 0.5 * (major + minor);
        if (full) {
            r.shape = CurveShape::Circle;
        } else {
            r.shape = CurveShape::Arc;
            double axis = std::atan2(e.majorAxis.y, e.majorAxis.x);
            r.startAngle = e.reversed ? axis - pieces.start - pieces.sweep : axis + pieces.start;
            r.endAngle = r.startAngle + pieces.sweep;
        }
        return r;
    }

    pieces.begin();
    return runChain([&pieces](Bezier& piece) { return pieces.next(piece); }, tolerance,
                    options.arcs, sink);
}

bool splineBox(const SplineInput& s, double tolerance, CurvePoint& low, CurvePoint& high) {
    if (!toleranceUsable(tolerance) || checkBeforePieces(s) != CurveFault::None) return false;
    BoxUse use{tolerance, low, high};
    return withPieces(s, use);
}

bool ellipseIsCircular(const EllipseInput& e, double tolerance) {
    if (!toleranceUsable(tolerance) || checkEllipse(e) != CurveFault::None) return false;
    EllipsePieces pieces;
    EllipseSpan spanned = setUpEllipse(e, tolerance, pieces);
    double major = length(e.majorAxis);
    return spanned.fault == CurveFault::None &&
           circularWithin(major, major * e.ratio, spanned.tolerance);
}

bool ellipseBox(const EllipseInput& e, double tolerance, CurvePoint& low, CurvePoint& high) {
    if (!toleranceUsable(tolerance) || checkEllipse(e) != CurveFault::None) return false;
    EllipsePieces pieces;
    EllipseSpan spanned = setUpEllipse(e, tolerance, pieces);
    if (spanned.fault != CurveFault::None) return false;
    BoxFinder box;
    box.tolerance = tolerance;
    box.add(pieces.at(pieces.start));
    if (!spanned.point) {
        pieces.begin();
        Bezier b;
        while (pieces.next(b)) box.piece(b, 0);
    }
    low = box.low;
    high = box.high;
    return true;
}

}  // namespace dxftzp
