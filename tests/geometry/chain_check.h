// Measuring a written chain of segments and arcs against the true curve, in
// output units.
//
// What is measured.  The curve is sampled densely and mapped to the grid
// without truncation, X = (x - minX) * scale.  The written chain is what the
// records say: each point as stored, moved by half a unit in x and y (the
// middle of the grid cell its truncation leaves it in, so within sqrt(1/2) of
// the untruncated point), a segment between two points, or the arc through
// them whose height over the chord is the record's value (positive: the arc
// runs clockwise, y upwards).  The converter promises the untruncated chain
// within half a unit of the curve; what truncation adds on top is the
// piece's allowance:
//   segment: sqrt(1/2), its ends moving by at most that;
//   arc:     (1 + sqrt 2) sqrt(1/2) + 1, since moving the ends of an arc of
//            at most a half-turn by d moves it by at most (1 + sqrt 2) d (the
//            similarity that moves the ends), and its height, truncated from
//            the moved chord, loses less than 1.
// `excess` is the largest distance beyond the allowance, both ways: from
// every point of the chain to the curve, and from every point of the curve
// to the nearest piece of the chain.  The promise is excess <= 0.5.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "tzp/tzp_file.h"

namespace chain_check {

struct Pt {
    double x = 0, y = 0;
};

// A piece as written: its ends in output units (as stored), and its arc value.
struct Piece {
    Pt a, b;
    bool bent = false;
    double value = 0;
};

inline double lengthOf(double x, double y) {
    return std::sqrt(x * x + y * y);
}
inline double distance(Pt p, Pt q) {
    return lengthOf(p.x - q.x, p.y - q.y);
}

inline double distanceToSegment(Pt p, Pt a, Pt b) {
    double dx = b.x - a.x, dy = b.y - a.y, squared = dx * dx + dy * dy;
    double t = squared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / squared : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return lengthOf(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

constexpr double kPi = 3.14159265358979323846;

// A piece as a curve: the middles of its end cells, and its arc.
struct Shape {
    Pt a, b;
    bool arc = false;
    Pt centre;
    double radius = 0, start = 0, sweep = 0;  // sweep signed, counter-clockwise positive
    double allowance = 0;
};

// The pieces of a file read back: its line records, each bent by its arc
// record when it has one.
inline std::vector<Piece> piecesOf(const tzp::Drawing& d) {
    std::vector<Piece> pieces;
    for (const tzp::Line& l : d.lines) {
        const tzp::Point &a = d.points[l.from], &b = d.points[l.to];
        pieces.push_back({{static_cast<double>(a.x), static_cast<double>(a.y)},
                          {static_cast<double>(b.x), static_cast<double>(b.y)}});
    }
    for (const tzp::Arc& arc : d.arcs) {
        pieces[arc.line].bent = true;
        pieces[arc.line].value = arc.value;
    }
    return pieces;
}

inline Shape shapeOf(const Piece& p) {
    Shape s;
    s.a = {p.a.x + 0.5, p.a.y + 0.5};
    s.b = {p.b.x + 0.5, p.b.y + 0.5};
    s.allowance = p.bent ? (1 + std::sqrt(2.0)) * std::sqrt(0.5) + 1 : std::sqrt(0.5);
    double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, chord = lengthOf(dx, dy);
    double height = std::fabs(p.value);
    if (!p.bent || height == 0 || chord == 0) return s;
    double side = p.value > 0 ? 1 : -1;  // clockwise: the arc lies left of a -> b
    double nx = -dy / chord, ny = dx / chord;
    s.arc = true;
    s.radius = (chord * chord / 4 + height * height) / (2 * height);
    double along = side * (height - s.radius);
    s.centre = {(s.a.x + s.b.x) / 2 + nx * along, (s.a.y + s.b.y) / 2 + ny * along};
    s.start = std::atan2(s.a.y - s.centre.y, s.a.x - s.centre.x);
    double turn = 4 * std::atan(2 * height / chord);
    s.sweep = p.value > 0 ? -turn : turn;
    return s;
}

inline Pt pointOf(const Shape& s, double f) {
    if (!s.arc) return {s.a.x + (s.b.x - s.a.x) * f, s.a.y + (s.b.y - s.a.y) * f};
    double t = s.start + s.sweep * f;
    return {s.centre.x + s.radius * std::cos(t), s.centre.y + s.radius * std::sin(t)};
}

inline double distanceTo(const Shape& s, Pt q) {
    if (!s.arc) return distanceToSegment(q, s.a, s.b);
    double angle = std::atan2(q.y - s.centre.y, q.x - s.centre.x);
    double from = s.sweep >= 0 ? angle - s.start : s.start - angle;
    from -= 2 * kPi * std::floor(from / (2 * kPi));
    if (from <= std::fabs(s.sweep)) return std::fabs(distance(q, s.centre) - s.radius);
    return std::fmin(distance(q, s.a), distance(q, s.b));
}

inline double lengthOf(const Shape& s) {
    return s.arc ? s.radius * std::fabs(s.sweep) : distance(s.a, s.b);
}

struct Result {
    double excess = -1e300;   // the largest distance beyond a piece's allowance, both ways
    double chainToCurve = 0;  // the largest plain distances, for the record
    double curveToChain = 0;
};

// `curve` gives the grid point of parameter t in [from, to], sampled at
// `samples` + 1 parameters and wherever two samples lie more than 2 units
// apart (the polyline of the samples then stays within a hundredth of a
// unit of the curve wherever it bends no tighter than a radius of 50).
inline Result measure(const std::vector<Piece>& pieces, const std::function<Pt(double)>& curve,
                      double from, double to, int samples) {
    // Samples at even parameters, and between them where they lie more than
    // 2 units apart.
    std::vector<Pt> dense{curve(from)};
    std::function<void(double, double, Pt, int)> fill = [&](double t0, double t1, Pt end,
                                                            int depth) {
        if (distance(dense.back(), end) > 2 && depth < 30) {
            double middle = (t0 + t1) / 2;
            fill(t0, middle, curve(middle), depth + 1);
            fill(middle, t1, end, depth + 1);
            return;
        }
        dense.push_back(end);
    };
    for (int i = 1; i <= samples; ++i) {
        double t0 = from + (to - from) * (i - 1) / samples, t1 = from + (to - from) * i / samples;
        fill(t0, t1, curve(t1), 0);
    }
    std::vector<Shape> shapes;
    for (const Piece& p : pieces) shapes.push_back(shapeOf(p));
    Result r;
    // Curve to chain: each sample to its nearest piece, beyond that piece's
    // allowance; the pieces next to the one nearest to the sample before
    // first, all of them when those are not near enough.
    size_t last = 0;
    for (const Pt& q : dense) {
        double best = 1e300, plain = 1e300;
        auto visit = [&](size_t i) {
            double d = distanceTo(shapes[i], q);
            if (d - shapes[i].allowance < best) {
                best = d - shapes[i].allowance;
                last = i;
            }
            plain = std::fmin(plain, d);
        };
        size_t from = last >= 2 ? last - 2 : 0, to = std::min(shapes.size(), last + 3);
        for (size_t i = from; i < to; ++i) visit(i);
        if (best > 0)
            for (size_t i = 0; i < shapes.size(); ++i) visit(i);
        r.excess = std::fmax(r.excess, best);
        r.curveToChain = std::fmax(r.curveToChain, plain);
    }
    // Chain to curve: points every quarter unit along each piece to the
    // polyline of the samples, found through cells of 8 units (each sample
    // segment, at most 2 units long, kept in the cells of its ends: one
    // within 4 units of a point has its ends within one cell of it).
    constexpr double kCell = 8;
    auto cellOf = [](double v) { return static_cast<int64_t>(std::floor(v / kCell)); };
    auto key = [](int64_t x, int64_t y) { return x * 1000003 + y; };
    std::unordered_map<int64_t, std::vector<size_t>> cells;
    for (size_t i = 0; i + 1 < dense.size(); ++i) {
        if (distance(dense[i], dense[i + 1]) > 2) r.excess = 1e300;  // too few samples
        int64_t a = key(cellOf(dense[i].x), cellOf(dense[i].y)),
                b = key(cellOf(dense[i + 1].x), cellOf(dense[i + 1].y));
        cells[a].push_back(i);
        if (b != a) cells[b].push_back(i);
    }
    // The sample segments next to the one nearest to the point before come
    // first; the cells only when those are not near enough.
    size_t near = 0;
    for (const Shape& s : shapes) {
        int steps = 1 + static_cast<int>(lengthOf(s) * 4);
        for (int k = 0; k <= steps; ++k) {
            Pt q = pointOf(s, static_cast<double>(k) / steps);
            double d = 1e300;
            auto visit = [&](size_t i) {
                double e = distanceToSegment(q, dense[i], dense[i + 1]);
                if (e < d) d = e, near = i;
            };
            size_t from = near >= 4 ? near - 4 : 0, to = std::min(dense.size() - 1, near + 5);
            for (size_t i = from; i < to; ++i) visit(i);
            if (d > s.allowance)
                for (int64_t cx = cellOf(q.x) - 1; cx <= cellOf(q.x) + 1; ++cx)
                    for (int64_t cy = cellOf(q.y) - 1; cy <= cellOf(q.y) + 1; ++cy) {
                        auto found = cells.find(key(cx, cy));
                        if (found == cells.end()) continue;
                        for (size_t i : found->second) visit(i);
                    }
            if (d > 4) d = 1e300;  // farther than the cells searched tell
            r.excess = std::fmax(r.excess, d - s.allowance);
            r.chainToCurve = std::fmax(r.chainToCurve, d);
        }
    }
    return r;
}

}  // namespace chain_check
