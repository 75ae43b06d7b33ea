// Records per curve: the chain of arcs and chords against chords alone, at
// the tolerance of half an output unit (drawing units = output units here),
// and the time of long splines, to show that it grows linearly.
//
//   build-bench/bench/curve_records
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "geometry/curves.h"

namespace {

using namespace dxftzp;

// Both variants of each curve run at this one tolerance, so their record counts compare drawings
// of equal accuracy. The heading prints it with one decimal: 0.25 would not show in full.
constexpr double kTolerance = 0.5;

// Owns the arrays that input() passes on through spanOf. run() builds the input and uses it within
// one expression, while the Spline is still alive; keep that order if the input is ever stored.
struct Spline {
    int degree = 3;
    std::vector<double> knots;
    std::vector<CurvePoint> points;
    std::vector<double> weights;
    std::vector<CurvePoint> fit;
    bool closed = false;
    SplineInput input() const {
        SplineInput s;
        s.degree = degree;
        s.knots = spanOf(knots);
        s.controlPoints = spanOf(points);
        s.weights = spanOf(weights);
        s.fitPoints = spanOf(fit);
        s.closed = closed;
        return s;
    }
};

// Knots of a spline that starts at its first control point and ends at its last: degree + 1 zeros,
// the whole numbers between, then degree + 1 times n - degree, which makes n + degree + 1 knots.
// For n = 6 and degree 3 that is 0 0 0 0 1 2 3 3 3 3. n must be greater than the degree, since n -
// p is unsigned and would wrap below zero.
std::vector<double> clamped(size_t n, int degree) {
    std::vector<double> u;
    size_t p = static_cast<size_t>(degree);
    u.assign(p + 1, 0.0);
    for (size_t i = 1; i + p < n; ++i) u.push_back(static_cast<double>(i));
    u.insert(u.end(), p + 1, static_cast<double>(n - p));
    return u;
}

// Evenly spaced knots without repeated ends, so the curve need not touch its first or last control
// point; the periodic curve in main relies on that.
std::vector<double> uniform(size_t count) {
    std::vector<double> u;
    for (size_t i = 0; i < count; ++i) u.push_back(static_cast<double>(i));
    return u;
}

// The vertices go to an empty sink, because only the counts in the result are needed. With arcs
// false the chain is made of chords alone.
CurveResult run(const Spline& s, bool arcs) {
    return approximateSpline(s.input(), ChainOptions{kTolerance, arcs}, [](const ChainVertex&) {});
}

CurveResult run(const EllipseInput& e, bool arcs) {
    return approximateEllipse(e, ChainOptions{kTolerance, arcs}, [](const ChainVertex&) {});
}

// Works for both kinds of curve through the overloads of run(). The last column divides mixed
// records by chord records: 20 against 80 prints 0.25, and a value below 1 means that arcs save
// records.
template <typename Curve>
void row(const char* name, const Curve& c) {
    CurveResult mixed = run(c, true), chords = run(c, false);
    std::printf(
        "| %s | %zu | %zu | %zu | %zu | %.2f |\n", name, mixed.vertexCount, mixed.arcCount,
        chainRecords(mixed), chainRecords(chords),
        static_cast<double>(chainRecords(mixed)) / static_cast<double>(chainRecords(chords)));
}

EllipseInput ellipse(double major, double ratio, double start, double end) {
    EllipseInput e;
    e.centre = {20000, 20000};
    // The axis is turned by 0.3 radians, so the ellipse is not aligned with the coordinate axes;
    // its length stays `major`.
    e.majorAxis = {major * std::cos(0.3), major * std::sin(0.3)};
    e.ratio = ratio;
    e.startParameter = start;
    e.endParameter = end;
    return e;
}

// A smooth wandering cubic of n control points, about `step` apart.
Spline wander(size_t n, double step, unsigned seed) {
    Spline s;
    // A fixed seed repeats the curve from run to run. The standard leaves the algorithm of
    // uniform_real_distribution open, so another standard library may give other points and
    // counts.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> turn(-0.9, 0.9);
    double x = 0, y = 0, heading = 0;
    for (size_t i = 0; i < n; ++i) {
        s.points.push_back({x, y});
        // The turns add up, each at most 0.9 radians, so the direction drifts instead of jumping.
        heading += turn(rng);
        x += step * std::cos(heading);
        y += step * std::sin(heading);
    }
    s.knots = clamped(n, 3);
    return s;
}

}  // namespace

int main() {
    std::printf("Tolerance %.1f (half an output unit); records = line records + arc records.\n\n",
                kTolerance);
    std::printf(
        "| curve | vertices | arcs | records | chords only | ratio "
        "|\n|---|---:|---:|---:|---:|---:|\n");
    row("full ellipse, major 2000, ratio 0.5", ellipse(2000, 0.5, 0, 2 * kPi));
    row("full ellipse, major 2000, ratio 0.1", ellipse(2000, 0.1, 0, 2 * kPi));
    row("full ellipse, major 300, ratio 0.6", ellipse(300, 0.6, 0, 2 * kPi));
    row("elliptic arc, major 5000, ratio 0.7, quarter", ellipse(5000, 0.7, 0, kPi / 2));
    row("elliptic arc, major 40, ratio 0.5, half", ellipse(40, 0.5, 0, kPi));
    {
        Spline s;
        s.points = {{0, 0}, {900, 1800}, {2100, -1800}, {3000, 0}};
        s.knots = clamped(4, 3);
        row("cubic S, 3000 long", s);
    }
    {
        Spline s;
        s.points = {{0, 0}, {800, -200}, {1200, 600}, {600, 1400}, {-400, 1000}, {-600, 200}};
        // Repeating the first three points closes a cubic smoothly: 6 + 3 = 9 points need 9 + 4 =
        // 13 knots, 0 to 12, and the curve runs from knot 3 to knot 9. The closed flag stays
        // false, as the points alone do the closing.
        for (size_t i = 0; i < 3; ++i) s.points.push_back(s.points[i]);
        s.knots = uniform(s.points.size() + 4);
        row("closed periodic cubic, 6 points, ~1800 wide", s);
    }
    {
        Spline s;
        for (int i = 0; i <= 20; ++i) s.fit.push_back({200.0 * i, 500.0 * std::sin(0.6 * i)});
        row("fit points, 21 on a sine, 4000 long", s);
    }
    {
        Spline s;
        s.degree = 2;
        double r = 1000, w = std::sqrt(0.5);
        s.points = {{r, 0}, {r, r}, {0, r}, {-r, r}, {-r, 0}, {-r, -r}, {0, -r}, {r, -r}, {r, 0}};
        // The weight sqrt(0.5), the cosine of 45 degrees, on each corner point makes every quarter
        // an exact circular arc.
        s.weights = {1, w, 1, w, 1, w, 1, w, 1};
        // Nine points of degree 2 need 12 knots; the doubled inner knots join the four quarters at
        // the points of weight 1.
        s.knots = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
        row("rational full circle, radius 1000", s);
    }
    {
        Spline s;
        for (int i = 0; i < 40; ++i) {
            // The radius swings between 650 and 950, five times per turn. The loop stops at i =
            // 39, so the first point is not repeated and the closed flag has to join the ends.
            double a = 2 * kPi * i / 40.0, rr = 800 + 150 * std::sin(5 * a);
            s.fit.push_back({rr * std::cos(a), rr * std::sin(a)});
        }
        s.closed = true;
        row("closed fit points, 40 on a flower, ~1900 wide", s);
    }
    row("wandering cubic, 100 points 60 apart", wander(100, 60, 1));
    row("wandering cubic, 100 points 5 apart", wander(100, 5, 2));

    std::printf("\nTime of long wandering cubics (points 60 apart), best of 5:\n\n");
    std::printf(
        "| control points | vertices | arcs | ms | us per control point "
        "|\n|---:|---:|---:|---:|---:|\n");
    for (size_t n : {1000u, 10000u, 100000u}) {
        // The seed is the same for each size, so a shorter spline has the same control points as
        // the beginning of a longer one.
        Spline s = wander(n, 60, 3);
        double best = 1e30;
        CurveResult r;
        for (int k = 0; k < 5; ++k) {
            auto t0 = std::chrono::steady_clock::now();
            r = run(s, true);
            auto t1 = std::chrono::steady_clock::now();
            // The minimum is kept because disturbances from the system only lengthen a run.
            best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        // Milliseconds become microseconds per point: 50 ms for 10000 points prints 5.00. Linear
        // growth shows as a level last column.
        std::printf("| %zu | %zu | %zu | %.1f | %.2f |\n", n, r.vertexCount, r.arcCount, best,
                    1000.0 * best / static_cast<double>(n));
    }
    {
        Spline s;
        // All points lie on y = x / 2, so the curve itself is straight, however many spans it has.
        for (size_t i = 0; i < 10000; ++i)
            s.points.push_back({static_cast<double>(i) * 3.0, static_cast<double>(i) * 1.5});
        s.knots = clamped(s.points.size(), 3);
        auto t0 = std::chrono::steady_clock::now();
        CurveResult r = run(s, true);
        auto t1 = std::chrono::steady_clock::now();
        std::printf("\n10000 control points on a line: %zu vertices, %zu arcs, %.1f ms\n",
                    r.vertexCount, r.arcCount,
                    std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return 0;
}
