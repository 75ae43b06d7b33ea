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
#include "dxf/group_table.h"
#include "model/mapping.h"

namespace dxftzp {

// The groups of the HEADER section (0, 9, 10 and 20, in both modes); the
// value lines of all others may be passed over unread.
extern const GroupTable<DrawingExtents> kHeaderGroups;

// Handles one pair of the HEADER section; true when it ended the section.
inline bool handleHeaderValue(DrawingExtents& extents, const GroupPair& pair) {
    return kHeaderGroups.handle(kAllModes, extents, pair);
}

}  // namespace dxftzp
