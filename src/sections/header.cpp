/*
 * Group pairs reach the handlers through a table, and all of them work on one DrawingExtents.
 * Group 9 completes the variable before it and opens the next, while groups 10 and 20 only store
 * numbers. Group 0 with "ENDSEC" completes the last variable, then derives the scale from the
 * bounds.
 */
#include "sections/header.h"

#include "base/arithmetic.h"
#include "dxf/numbers.h"

namespace dxftzp {

namespace {

// Signed 32-bit arithmetic of the bounds, wrapping instead of overflowing.
int32_t plus(int32_t a, int32_t b) {
    // Unsigned sums wrap by definition, where signed overflow would be undefined: 2147483647 plus
    // 1 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t minus(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

void completeVariable(DrawingExtents& e) {
    switch (e.pendingVariable) {
        case HeaderVariable::ExtMin:
            // Truncation goes toward zero, so -3.7 becomes -3 and then -4, still below the value.
            e.minX = plus(trunc32(e.headerX), -1);
            e.minY = plus(trunc32(e.headerY), -1);
            e.extMinCompleted = true;
            e.extMinX = e.headerX;
            e.extMinY = e.headerY;
            break;
        case HeaderVariable::ExtMax:
            e.maxX = plus(trunc32(e.headerX), 1);
            e.maxY = plus(trunc32(e.headerY), 1);
            e.extMaxCompleted = true;
            e.extMaxX = e.headerX;
            e.extMaxY = e.headerY;
            break;
        case HeaderVariable::NoVariable:
            break;
    }
    // Once cleared, coordinates of other variables still overwrite headerX and headerY but no
    // longer reach the bounds.
    e.pendingVariable = HeaderVariable::NoVariable;
}

bool handleVariableName(DrawingExtents& e, const GroupPair& pair) {
    // Must run before the name tests, which overwrite pendingVariable.
    completeVariable(e);
    if (beginsWith(pair, "$EXTMIN")) {
        e.pendingVariable = HeaderVariable::ExtMin;
    } else if (beginsWith(pair, "$EXTMAX")) {
        e.pendingVariable = HeaderVariable::ExtMax;
    }
    return false;
}

bool handleX(DrawingExtents& e, const GroupPair& pair) {
    parseDouble(pair.valueLine, pair.length, e.headerX);
    return false;
}

bool handleY(DrawingExtents& e, const GroupPair& pair) {
    parseDouble(pair.valueLine, pair.length, e.headerY);
    return false;
}

bool handleHeaderEnd(DrawingExtents& e, const GroupPair& pair) {
    if (!beginsWith(pair, "ENDSEC")) return false;
    // No group 9 follows the last variable, so its bounds must be set here, before the spans are
    // taken.
    completeVariable(e);
    // The spans are formed in signed 32-bit arithmetic, as the bounds are.
    e.scale = scaleForSpans(minus(e.maxX, e.minX), minus(e.maxY, e.minY), e.maxCoordinate);
    e.headerEnded = true;
    return true;
}

constexpr GroupUse<DrawingExtents> kHeaderGroupList[] = {
    {0, kAllModes, handleHeaderEnd},
    {9, kAllModes, handleVariableName},
    {10, kAllModes, handleX},
    {20, kAllModes, handleY},
};

}  // namespace

constexpr GroupTable<DrawingExtents> kHeaderGroups{kHeaderGroupList};

}  // namespace dxftzp
