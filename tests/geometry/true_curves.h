// The true curves that chains are measured against, evaluated here
// independently of the curve unit: B-splines and NURBS by their basis
// functions (the Cox-de Boor recursion), the ellipse by its parametric form.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

#include "geometry/curves.h"

namespace true_curves {

using dxftzp::CurvePoint;
using dxftzp::EllipseInput;
using dxftzp::kMaxSplineDegree;
using dxftzp::spanOf;
using dxftzp::SplineInput;

struct Curve {
    std::function<CurvePoint(double)> at;
    double from = 0.0, to = 1.0;
};

// The B-spline basis functions of span i at t by the Cox-de Boor recursion
// on the degree (the p + 1 functions that do not vanish there), into n.
inline void basis(const std::vector<double>& u, size_t i, size_t p, double t, double* n) {
    double left[kMaxSplineDegree + 1] = {}, right[kMaxSplineDegree + 1] = {};
    n[0] = 1.0;
    for (size_t j = 1; j <= p; ++j) {
        left[j] = t - u[i + 1 - j];
        right[j] = u[i + j] - t;
        double saved = 0.0;
        for (size_t r = 0; r < j; ++r) {
            double temp = n[r] / (right[r + 1] + left[j - r]);
            n[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        n[j] = saved;
    }
}

struct Nurbs {
    int degree = 3;
    std::vector<double> knots;
    std::vector<CurvePoint> points;
    std::vector<double> weights;

    SplineInput input() const {
        SplineInput s;
        s.degree = degree;
        s.knots = spanOf(knots);
        s.controlPoints = spanOf(points);
        s.weights = spanOf(weights);
        return s;
    }
    Curve curve() const {
        size_t n = points.size(), p = static_cast<size_t>(degree);
        const Nurbs copy = *this;
        auto at = [copy, n, p](double t) {
            // The span [u_i, u_(i+1)) holding t; the domain's end in its last span.
            auto above = std::upper_bound(copy.knots.begin() + static_cast<std::ptrdiff_t>(p),
                                          copy.knots.begin() + static_cast<std::ptrdiff_t>(n), t);
            size_t i = static_cast<size_t>(above - copy.knots.begin()) - 1;
            while (!(copy.knots[i] < copy.knots[i + 1])) --i;
            double b[kMaxSplineDegree + 1];
            basis(copy.knots, i, p, t, b);
            double x = 0.0, y = 0.0, w = 0.0;
            for (size_t k = 0; k <= p; ++k) {
                size_t index = i - p + k;
                double wi = copy.weights.empty() ? 1.0 : copy.weights[index];
                x += b[k] * wi * copy.points[index].x;
                y += b[k] * wi * copy.points[index].y;
                w += b[k] * wi;
            }
            return CurvePoint{x / w, y / w};
        };
        return Curve{at, knots[p], knots[n]};
    }
};

inline std::vector<double> clampedKnots(size_t points, int degree) {
    std::vector<double> u;
    size_t p = static_cast<size_t>(degree);
    for (size_t i = 0; i <= p; ++i) u.push_back(0.0);
    for (size_t i = 1; i + p < points; ++i) u.push_back(static_cast<double>(i));
    for (size_t i = 0; i <= p; ++i) u.push_back(static_cast<double>(points - p));
    return u;
}

inline std::vector<double> uniformKnots(size_t count) {
    std::vector<double> u;
    for (size_t i = 0; i < count; ++i) u.push_back(static_cast<double>(i));
    return u;
}

inline Curve ellipseCurve(const EllipseInput& e, double sweep) {
    double turn = e.reversed ? -e.ratio : e.ratio;
    CurvePoint minor{-e.majorAxis.y * turn, e.majorAxis.x * turn};
    auto at = [e, minor](double t) {
        return CurvePoint{e.centre.x + e.majorAxis.x * std::cos(t) + minor.x * std::sin(t),
                          e.centre.y + e.majorAxis.y * std::cos(t) + minor.y * std::sin(t)};
    };
    return Curve{at, e.startParameter, e.startParameter + sweep};
}

}  // namespace true_curves
