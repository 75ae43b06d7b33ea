// The mapping of drawing units onto the output grid, and the extents it
// comes from.
//
// A drawing point (x, y) maps to X = trunc((x - minX) * scale) and likewise Y,
// in double precision; `minX` and `minY` are exact integers, or rounded to
// single precision first where the conversion says so.  The header gives the
// extents (`DrawingExtents`); when they do not enclose the drawing, the
// conversion widens them to the rectangle of the points it saw
// (`ExtentsCheck`).  Every function takes any value, NaN included.
#pragma once

#include <cstdint>

#include "tzp/format.h"

namespace dxftzp {

struct Mapping {
    int32_t minX;
    int32_t minY;
    float scale;
};

inline bool operator==(const Mapping& a, const Mapping& b) {
    // Compared bit for bit: a NaN scale equals itself here.
    return a.minX == b.minX && a.minY == b.minY &&
           __builtin_memcmp(&a.scale, &b.scale, sizeof a.scale) == 0;
}

enum class Minima { Exact, Single };

// A drawing point on the grid before truncation.
struct MappedPoint {
    double x, y;
};

inline MappedPoint mapPoint(const Mapping& m, double x, double y, Minima minima) {
    double minX = minima == Minima::Single ? static_cast<double>(static_cast<float>(m.minX))
                                           : static_cast<double>(m.minX);
    double minY = minima == Minima::Single ? static_cast<double>(static_cast<float>(m.minY))
                                           : static_cast<double>(m.minY);
    return {(x - minX) * static_cast<double>(m.scale), (y - minY) * static_cast<double>(m.scale)};
}

enum class HeaderVariable { NoVariable, ExtMin, ExtMax };

// The header's extents as the HEADER section fixes them: a variable is
// completed from the last group 10 and 20 values read before the next group 9
// or the section's "ENDSEC", with a margin of one unit (minima trunc(v) - 1,
// maxima trunc(v) + 1); at "ENDSEC" the scale becomes maxCoordinate / (the
// larger span), rounded to single precision.
struct DrawingExtents {
    double headerX = 0.0;
    double headerY = 0.0;
    HeaderVariable pendingVariable = HeaderVariable::NoVariable;
    int32_t minX = 99999999;
    int32_t minY = 99999999;
    int32_t maxX = 0;
    int32_t maxY = 0;
    float scale = 0.0f;
    uint32_t maxCoordinate = tzp::kCoordinateRange;  // the grid the scale maps onto
    // What the conversion needs to judge whether the header's extents are usable.
    bool headerEnded = false;  // some HEADER section reached its "ENDSEC"
    bool extMinCompleted = false, extMaxCompleted = false;
    double extMinX = 0, extMinY = 0, extMaxX = 0, extMaxY = 0;
};

// Fresh extents; the scale of the initial bounds, so that a drawing without a
// header still has a defined (if useless) scale.
DrawingExtents initialExtents(uint32_t maxCoordinate);

// maxCoordinate / max(xSpan, ySpan) in double precision, then single precision.
float scaleForSpans(int64_t xSpan, int64_t ySpan, uint32_t maxCoordinate);

// Drawing coordinates of this magnitude or more take no part in the extents check.
constexpr double kMagnitudeLimit = 1e9;

// Finite and below kMagnitudeLimit.
bool withinLimit(double v);

// The drawing points handed to the point table, as the extents check sees them.
struct ExtentsCheck {
    bool anyPoint = false;  // a point within the magnitude limit was seen
    double lowX = 0, lowY = 0, highX = 0, highY = 0;
    bool allInside = true;
    bool mapped = false;         // some point was mapped at all
    bool mixedMappings = false;  // the header's mapping changed between mapped points
    Mapping firstMapping{};
};

// Notes one drawing point (x, y), mapped to `at` by `m`; `fixed` tells that
// the mapping is the conversion's own rather than the header's.
void notePoint(ExtentsCheck& check, double x, double y, const MappedPoint& at, const Mapping& m,
               bool fixed, uint32_t maxCoordinate);

// Whether the header's extents are usable: completed in a HEADER section that
// ended, finite and within the magnitude limit, with a range above 0.
bool headerUsable(const DrawingExtents& extents);

// The rectangle of the drawing's points with the header's margins, joined
// with the header's own rectangle when that is usable.
Mapping widenedMapping(const ExtentsCheck& check, const DrawingExtents& extents, bool usable,
                       uint32_t maxCoordinate);

}  // namespace dxftzp
