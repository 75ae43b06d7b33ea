// The HEADER section: the drawing's extents $EXTMIN / $EXTMAX and the one
// scale that maps drawing units onto the output grid.
//
// A variable is completed from the last group 10 and 20 values read before
// the next group 9 or the section's "ENDSEC", with a margin of one unit:
// minima trunc(v) - 1, maxima trunc(v) + 1.  At "ENDSEC" the scale becomes
// maxCoordinate / (the larger span), rounded to single precision.
#pragma once

#include <cstdint>

#include "dxf/group_pair.h"

namespace dxftzp {

enum class HeaderVariable { NoVariable, ExtMin, ExtMax };

struct DrawingExtents {
    double headerX = 0.0;
    double headerY = 0.0;
    HeaderVariable pendingVariable = HeaderVariable::NoVariable;
    int32_t minX = 99999999;
    int32_t minY = 99999999;
    int32_t maxX = 0;
    int32_t maxY = 0;
    float scale = 0.0f;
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

// Whether a pair of this group code can have any effect in the HEADER
// section (groups 0, 9, 10 and 20); the value lines of all others may be
// passed over unread.
inline bool headerUsesGroup(int32_t code) {
    return code == 0 || code == 9 || code == 10 || code == 20;
}

// Handles one pair of the HEADER section; true when it ended the section.
bool handleHeaderValue(DrawingExtents& extents, const GroupPair& pair, uint32_t maxCoordinate);

}  // namespace dxftzp
