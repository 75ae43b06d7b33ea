// Where circles and arcs reach: the points of a circle on the axes through
// its centre (at 0, 90, 180 and 270 degrees) that lie on an arc of it.
//
// An arc's record holds only its two ends and its height, so the ends alone
// do not tell where the arc goes; its farthest points along x and y do, and
// those are the circle's points on the axes that the arc passes.  The
// conversion counts them with the drawing's points when it judges the
// extents, and an arc whose points on the axes would leave the grid is not
// written.  Any value may be given: a NaN or an infinity gives points that
// are not finite, which no grid holds.
#pragma once

#include <algorithm>
#include <cmath>

#include "geometry/curves.h"

namespace dxftzp {

// At most eight points: an arc that turns more than a full turn is drawn on
// one of two circles (see arcEntityAxisPoints).
struct AxisPoints {
    CurvePoint at[8];
    int count = 0;
};

// All four points of the circle.
AxisPoints circleAxisPoints(CurvePoint centre, double radius);

// Those on the arc from the angle `start` (radians) turning by `sweep`,
// counter-clockwise when positive; a sweep of a full turn or more is the
// whole circle, a NaN none.
AxisPoints arcAxisPoints(CurvePoint centre, double radius, double start, double sweep);

// An ARC entity, as its record draws it: counter-clockwise from its start
// angle to its end angle, a negative difference taken once round.  The
// record of a difference beyond a full turn has a height that need not be
// that arc's: it may draw the circle's mirror image across the chord, so
// the points of both circles count.
AxisPoints arcEntityAxisPoints(CurvePoint centre, double radius, double startAngle,
                               double endAngle);

// A bulged segment from `from` to `to`: the arc of bulge b = tan(turn / 4),
// counter-clockwise when b is positive.  None for a bulge of 0 or NaN or a
// chord of length 0 (its record is straight or a point).
AxisPoints bulgeAxisPoints(CurvePoint from, CurvePoint to, double bulge);

// A box that holds a whole arc, found without its angles, so that an arc
// whose box settles the matter needs no points on the axes: for a circle or
// an ARC the circle's box; for a bulged segment the chord's box grown by the
// arc's height (half a turn or less), or about the chord's middle by twice
// the radius (more).  NaN where the numbers are not finite.
struct ArcBox {
    double lowX, lowY, highX, highY;
};

// Inline: the conversion asks for one box per circle, arc and bulged
// segment, nearly all of which settle the matter, so the call would cost
// more than the box.
inline ArcBox circleBox(CurvePoint centre, double radius) {
    double r = std::fabs(radius);
    return {centre.x - r, centre.y - r, centre.x + r, centre.y + r};
}

inline ArcBox bulgeBox(CurvePoint from, CurvePoint to, double bulge) {
    double dx = to.x - from.x, dy = to.y - from.y;
    double chord = std::sqrt(dx * dx + dy * dy);
    double b = std::fabs(bulge);
    if (b <= 1) {
        double height = b * chord * 0.5;
        return {std::min(from.x, to.x) - height, std::min(from.y, to.y) - height,
                std::max(from.x, to.x) + height, std::max(from.y, to.y) + height};
    }
    // The circle lies within its radius of its centre, which lies within the
    // radius of the chord's middle.
    double grow = chord * (1 + b * b) / (2 * b);
    double mx = (from.x + to.x) * 0.5, my = (from.y + to.y) * 0.5;
    return {mx - grow, my - grow, mx + grow, my + grow};
}

}  // namespace dxftzp
