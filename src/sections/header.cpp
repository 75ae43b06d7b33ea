#include "sections/header.h"

#include "base/arithmetic.h"
#include "dxf/numbers.h"

namespace dxftzp {

namespace {

// Signed 32-bit arithmetic of the bounds, wrapping instead of overflowing.
int32_t plus(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t minus(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

void completeVariable(DrawingExtents& e) {
    switch (e.pendingVariable) {
        case HeaderVariable::ExtMin:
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
    e.pendingVariable = HeaderVariable::NoVariable;
}

}  // namespace

bool handleHeaderValue(DrawingExtents& e, const GroupPair& pair, uint32_t maxCoordinate) {
    switch (pair.code) {
        case 9:
            completeVariable(e);
            if (beginsWith(pair, "$EXTMIN")) {
                e.pendingVariable = HeaderVariable::ExtMin;
            } else if (beginsWith(pair, "$EXTMAX")) {
                e.pendingVariable = HeaderVariable::ExtMax;
            }
            return false;
        case 10:
            parseDouble(pair.valueLine, pair.length, e.headerX);
            return false;
        case 20:
            parseDouble(pair.valueLine, pair.length, e.headerY);
            return false;
        case 0:
            if (!beginsWith(pair, "ENDSEC")) return false;
            completeVariable(e);
            // The spans are formed in signed 32-bit arithmetic, as the bounds are.
            e.scale = scaleForSpans(minus(e.maxX, e.minX), minus(e.maxY, e.minY), maxCoordinate);
            e.headerEnded = true;
            return true;
        default:
            return false;
    }
}

}  // namespace dxftzp
