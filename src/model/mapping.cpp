/*
 * Computes the scale from drawing units to the grid and gathers what is needed to judge it
 * afterwards. initialExtents supplies the starting values, notePoint collects the bounds of the
 * points, and widenedMapping joins them with the header's rectangle when told that it is usable.
 * Spans are taken in 64 bits, as differences of 32-bit bounds can overflow.
 */
#include "model/mapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dxftzp {

float scaleForSpans(int64_t xSpan, int64_t ySpan, uint32_t maxCoordinate) {
    int64_t range = ySpan > xSpan ? ySpan : xSpan;
    if (range == 0) return std::numeric_limits<float>::infinity();
    return static_cast<float>(static_cast<double>(maxCoordinate) / static_cast<double>(range));
}

DrawingExtents initialExtents(uint32_t maxCoordinate) {
    DrawingExtents e;
    e.maxCoordinate = maxCoordinate;
    // The starting bounds are inverted, 0 - 99999999, so this scale is negative.
    e.scale = scaleForSpans(int64_t{e.maxX} - e.minX, int64_t{e.maxY} - e.minY, maxCoordinate);
    return e;
}

bool withinLimit(double v) {
    return std::isfinite(v) && std::fabs(v) < kMagnitudeLimit;
}

void notePoint(ExtentsCheck& c, double x, double y, const MappedPoint& at, const Mapping& m,
               bool fixed, uint32_t maxCoordinate) {
    if (!fixed) {
        if (!c.mapped)
            c.firstMapping = m;
        else if (!(c.firstMapping == m))
            c.mixedMappings = true;
    }
    // Set before the limit test, so a point too large for the bounds still counts as mapped.
    c.mapped = true;
    if (!withinLimit(x) || !withinLimit(y)) return;
    if (!c.anyPoint) {
        c.lowX = c.highX = x;
        c.lowY = c.highY = y;
        c.anyPoint = true;
    } else {
        // All finite here; of two equal zeros either may stay, the bounds are
        // only ever truncated to integers.
        if (x < c.lowX) c.lowX = x;
        if (x > c.highX) c.highX = x;
        if (y < c.lowY) c.lowY = y;
        if (y > c.highY) c.highY = y;
    }
    double top = static_cast<double>(maxCoordinate) + 1.0;
    // Truncation takes -0.5 to 0 and maxCoordinate + 0.5 to maxCoordinate, so both are inside; NaN
    // fails the comparisons and counts as outside.
    if (!(at.x > -1.0 && at.x < top && at.y > -1.0 && at.y < top)) c.allInside = false;
}

bool headerUsable(const DrawingExtents& e) {
    if (!e.headerEnded || !e.extMinCompleted || !e.extMaxCompleted) return false;
    if (!withinLimit(e.extMinX) || !withinLimit(e.extMinY) || !withinLimit(e.extMaxX) ||
        !withinLimit(e.extMaxY))
        return false;
    int64_t xSpan = int64_t{e.maxX} - e.minX, ySpan = int64_t{e.maxY} - e.minY;
    return (ySpan > xSpan ? ySpan : xSpan) > 0;
}

Mapping widenedMapping(const ExtentsCheck& c, const DrawingExtents& e, bool usable,
                       uint32_t maxCoordinate) {
    int64_t minX = -1, minY = -1, maxX = 1, maxY = 1;
    if (c.anyPoint) {
        // The cast truncates towards zero, so the margin is what keeps -2.7 enclosed: -2 - 1 = -3.
        minX = static_cast<int64_t>(c.lowX) - 1;
        minY = static_cast<int64_t>(c.lowY) - 1;
        maxX = static_cast<int64_t>(c.highX) + 1;
        maxY = static_cast<int64_t>(c.highY) + 1;
    }
    if (usable) {
        // Without points the placeholder square must not join in: a header from 100 to 200 would
        // grow to -1 to 200.
        if (!c.anyPoint) minX = e.minX, minY = e.minY, maxX = e.maxX, maxY = e.maxY;
        minX = std::min<int64_t>(minX, e.minX);
        minY = std::min<int64_t>(minY, e.minY);
        maxX = std::max<int64_t>(maxX, e.maxX);
        maxY = std::max<int64_t>(maxY, e.maxY);
    }
    return Mapping{static_cast<int32_t>(minX), static_cast<int32_t>(minY),
                   scaleForSpans(maxX - minX, maxY - minY, maxCoordinate)};
}

}  // namespace dxftzp
