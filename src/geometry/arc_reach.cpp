#include "geometry/arc_reach.h"

#include <algorithm>
#include <cmath>

namespace dxftzp {

namespace {

// The directions of the four points, by their angle k * 90 degrees.
constexpr double kAxes[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};

void add(AxisPoints& points, CurvePoint p) {
    points.at[points.count++] = p;
}

CurvePoint onAxis(CurvePoint centre, double radius, int k) {
    return {centre.x + radius * kAxes[k][0], centre.y + radius * kAxes[k][1]};
}

void addCircle(AxisPoints& points, CurvePoint centre, double radius) {
    for (int k = 0; k < 4; ++k) add(points, onAxis(centre, radius, k));
}

}  // namespace

AxisPoints circleAxisPoints(CurvePoint centre, double radius) {
    AxisPoints points;
    addCircle(points, centre, radius);
    return points;
}

AxisPoints arcAxisPoints(CurvePoint centre, double radius, double start, double sweep) {
    AxisPoints points;
    double turn = std::fabs(sweep);
    if (!(turn < kFullTurn)) {
        if (turn >= kFullTurn) addCircle(points, centre, radius);
        return points;  // a NaN sweep passes no point
    }
    for (int k = 0; k < 4; ++k) {
        // How far the arc turns from its start until it meets the axis.
        double toAxis = sweep > 0 ? k * (kPi / 2) - start : start - k * (kPi / 2);
        toAxis = withinTurn(toAxis);
        if (toAxis <= turn) add(points, onAxis(centre, radius, k));
    }
    return points;
}

AxisPoints arcEntityAxisPoints(CurvePoint centre, double radius, double startAngle,
                               double endAngle) {
    double sweep = endAngle - startAngle;
    if (sweep >= 0 && sweep <= kFullTurn) return arcAxisPoints(centre, radius, startAngle, sweep);
    if (sweep < 0 && sweep >= -kFullTurn)
        return arcAxisPoints(centre, radius, startAngle, sweep + kFullTurn);
    AxisPoints points;
    if (sweep != sweep) return points;
    // Beyond a full turn: this circle, and its mirror image across the chord.
    addCircle(points, centre, radius);
    CurvePoint a{centre.x + radius * std::cos(startAngle), centre.y + radius * std::sin(startAngle)};
    CurvePoint b{centre.x + radius * std::cos(endAngle), centre.y + radius * std::sin(endAngle)};
    double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
    if (!(length > 0)) return points;
    double t = ((centre.x - a.x) * dx + (centre.y - a.y) * dy) / length;
    CurvePoint mirrored{2 * (a.x + t * dx) - centre.x, 2 * (a.y + t * dy) - centre.y};
    addCircle(points, mirrored, radius);
    return points;
}

AxisPoints bulgeAxisPoints(CurvePoint from, CurvePoint to, double bulge) {
    AxisPoints points;
    double dx = to.x - from.x, dy = to.y - from.y;
    double chord = std::sqrt(dx * dx + dy * dy);
    if (!(chord > 0) || bulge == 0 || bulge != bulge) return points;
    // The centre lies off the chord's middle, to its left by this many chords.
    double k = (1 - bulge * bulge) / (4 * bulge);
    CurvePoint centre{(from.x + to.x) * 0.5 - k * dy, (from.y + to.y) * 0.5 + k * dx};
    double radius = chord * (1 + bulge * bulge) / (4 * std::fabs(bulge));
    double start = std::atan2(from.y - centre.y, from.x - centre.x);
    points = arcAxisPoints(centre, radius, start, 4 * std::atan(bulge));
    if (!(std::fabs(bulge) <= 1)) return points;
    // An arc of half a turn or less lies within its height of the chord's
    // box: held there, a flat arc's far centre does not spoil its points.
    double height = std::fabs(bulge) * chord * 0.5;
    double lowX = std::min(from.x, to.x) - height, highX = std::max(from.x, to.x) + height;
    double lowY = std::min(from.y, to.y) - height, highY = std::max(from.y, to.y) + height;
    for (int i = 0; i < points.count; ++i) {
        CurvePoint& p = points.at[i];
        p.x = std::min(std::max(p.x, lowX), highX);
        p.y = std::min(std::max(p.y, lowY), highY);
    }
    return points;
}

}  // namespace dxftzp
