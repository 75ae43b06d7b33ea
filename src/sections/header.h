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
#include "model/mapping.h"

namespace dxftzp {

// Whether a pair of this group code can have any effect in the HEADER
// section (groups 0, 9, 10 and 20); the value lines of all others may be
// passed over unread.
inline bool headerUsesGroup(int32_t code) {
    return code == 0 || code == 9 || code == 10 || code == 20;
}

// Handles one pair of the HEADER section; true when it ended the section.
bool handleHeaderValue(DrawingExtents& extents, const GroupPair& pair, uint32_t maxCoordinate);

}  // namespace dxftzp
