// Fuzz target: arbitrary bytes as a SPLINE or an ELLIPSE for the curve
// approximation: degrees, knots, weights, points, parameters and tolerances
// of every kind, NaN, infinities and huge values among them.
//
// Every answer must be consistent: Malformed passes no vertex; Point passes
// one; Circle and Arc pass none and have a finite positive radius; a Chain
// passes at least two finite vertices with |bulge| <= 1, the last with bulge
// 0, counted as the result says, and a closed chain repeats its first vertex.
// The box of the curve (splineBox, ellipseBox) is given for what is not
// Malformed and holds every vertex (points of the curve), give or take the
// tolerance.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/curves.h"

namespace {

using namespace dxftzp;

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // Mostly small numbers in sixteenths, now and then a value that hurts.
    double value() {
        uint8_t kind = byte();
        switch (kind % 32) {
            case 0:
                return std::nan("");
            case 1:
                return HUGE_VAL;
            case 2:
                return -HUGE_VAL;
            case 3:
                return 1e200;
            case 4:
                return 1e-300;
            case 5:
                return -0.0;
            case 6: {
                double v = 0.0;
                uint8_t raw[sizeof v];
                for (uint8_t& b : raw) b = byte();
                std::memcpy(&v, raw, sizeof v);
                return v;
            }
            default: {
                int v = static_cast<int16_t>(static_cast<uint16_t>(byte() | (byte() << 8)));
                return v / static_cast<double>(1 << (kind % 8));
            }
        }
    }
    CurvePoint point() {
        double x = value();
        return CurvePoint{x, value()};
    }
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "curve check failed: %s\n", what);
    std::abort();
}

void expectConsistent(const CurveResult& r, const std::vector<ChainVertex>& chain) {
    if (r.vertexCount != chain.size()) fail("vertex count");
    size_t arcs = 0;
    for (const ChainVertex& v : chain) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.bulge))
            fail("finite vertex");
        if (std::fabs(v.bulge) > 1.0) fail("bulge beyond a half-turn");
        if (v.bulge != 0.0) ++arcs;
    }
    switch (r.shape) {
        case CurveShape::Malformed:
            if (!chain.empty() || r.fault == CurveFault::None) fail("malformed");
            break;
        case CurveShape::Point:
            if (chain.size() != 1 || chain[0].bulge != 0.0) fail("point");
            break;
        case CurveShape::Circle:
        case CurveShape::Arc:
            if (!chain.empty() || !(r.radius > 0.0) || !std::isfinite(r.radius))
                fail("circle or arc");
            break;
        case CurveShape::Chain:
            if (chain.size() < 2 || arcs != r.arcCount || chain.back().bulge != 0.0) fail("chain");
            if (r.closed &&
                (chain.back().x != chain.front().x || chain.back().y != chain.front().y))
                fail("closed chain");
            break;
    }
}

// The vertices lie in the box, grown by the tolerance and by what rounding
// may move them.
void expectInBox(bool given, const CurveResult& r, const std::vector<ChainVertex>& chain,
                 double tolerance, CurvePoint low, CurvePoint high) {
    if (r.shape == CurveShape::Malformed) return;
    if (!given) fail("no box for a curve");
    for (const ChainVertex& v : chain) {
        double slack = tolerance + 1e-9 * (std::fabs(v.x) + std::fabs(v.y) + std::fabs(low.x) +
                                           std::fabs(low.y) + std::fabs(high.x) + std::fabs(high.y));
        if (!(v.x >= low.x - slack && v.x <= high.x + slack && v.y >= low.y - slack &&
              v.y <= high.y + slack))
            fail("vertex outside the box");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    uint8_t what = in.byte();
    static const double kTolerances[] = {0.5, 0.01, 1e-7, 100.0};
    uint8_t t = in.byte();
    ChainOptions options{t < 8 ? in.value() : kTolerances[t % 4], (what & 2) == 0};
    std::vector<ChainVertex> chain;
    auto sink = [&chain](const ChainVertex& v) { chain.push_back(v); };
    CurveResult r;
    if ((what & 1) != 0) {
        EllipseInput e;
        e.centre = in.point();
        e.majorAxis = in.point();
        e.ratio = in.value();
        e.startParameter = in.value();
        e.endParameter = in.value();
        e.reversed = (what & 4) != 0;
        r = approximateEllipse(e, options, sink);
        CurvePoint low, high;
        bool given = ellipseBox(e, options.tolerance, low, high);
        expectInBox(given, r, chain, options.tolerance, low, high);
    } else {
        SplineInput s;
        uint8_t shape = in.byte();
        s.degree = static_cast<int>(shape % 18) - 1;
        size_t n = in.byte() % 40;
        std::vector<CurvePoint> points, fit;
        for (size_t i = 0; i < n; ++i) points.push_back(in.point());
        // Knots mostly in order, by steps that are often zero, with as many
        // as the points need give or take one.
        size_t count = n + static_cast<size_t>(s.degree < 0 ? 0 : s.degree) + 1;
        uint8_t change = in.byte();
        if (change % 8 == 0 && count > 0) --count;
        if (change % 8 == 1) ++count;
        std::vector<double> knots;
        double knot = in.value();
        for (size_t i = 0; i < count; ++i) {
            uint8_t step = in.byte();
            knot += step % 4 == 0 ? 0.0 : step % 16 == 1 ? in.value() : (step % 16) * 0.25;
            knots.push_back(knot);
        }
        std::vector<double> weights;
        if ((shape & 0x40) != 0) {
            size_t w = (shape & 0x80) != 0 ? n : in.byte() % 40;
            for (size_t i = 0; i < w; ++i)
                weights.push_back(in.byte() % 8 == 0 ? in.value() : 0.25 + (in.byte() % 16) * 0.25);
        }
        if (n == 0) {
            size_t m = in.byte() % 40;
            for (size_t i = 0; i < m; ++i) fit.push_back(in.point());
        }
        s.knots = spanOf(knots);
        s.controlPoints = spanOf(points);
        s.weights = spanOf(weights);
        s.fitPoints = spanOf(fit);
        s.closed = (what & 4) != 0;
        s.periodic = (what & 8) != 0;
        s.hasStartTangent = (what & 16) != 0;
        if (s.hasStartTangent) s.startTangent = in.point();
        s.hasEndTangent = (what & 32) != 0;
        if (s.hasEndTangent) s.endTangent = in.point();
        r = approximateSpline(s, options, sink);
        CurvePoint low, high;
        bool given = splineBox(s, options.tolerance, low, high);
        expectInBox(given, r, chain, options.tolerance, low, high);
    }
    expectConsistent(r, chain);
    return 0;
}
