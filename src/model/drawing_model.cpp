#include "model/drawing_model.h"

#include <cstring>

namespace dxftzp {

namespace {

// Beyond this many points the whole index is cleared at once.
constexpr uint32_t kPointsClearedOneByOne = kPointIndexSlots / 64;

// Clears the slot of each point held; false when one is not where the index
// puts it (then the whole index must be cleared).
bool clearSlotsOfPoints(DrawingModel& m) {
    for (uint32_t i = 0; i < m.pointCount; ++i) {
        const PointRecord& p = m.points[i];
        uint32_t slot = pointSlotOf(p.x, p.y);
        // The slot is at or after the point's first slot; the slots of
        // earlier points, already cleared, may lie between.
        uint32_t probes = 0;
        while ((m.slots[slot] & 0xFFFF) != i + 1) {
            if (++probes == kPointIndexSlots) return false;
            slot = (slot + 1) & (kPointIndexSlots - 1);
        }
        m.slots[slot] = 0;
    }
    return true;
}

}  // namespace

void resetModel(DrawingModel& m) {
    if (m.pointCount > kPointsClearedOneByOne || !clearSlotsOfPoints(m))
        std::memset(m.slots, 0, sizeof m.slots);
    m.pointCount = m.lineCount = m.arcCount = 0;
    m.overflow = false;
    if (m.lineScratch != nullptr) clearScratch(*m.lineScratch);
    if (m.arcScratch != nullptr) clearScratch(*m.arcScratch);
}

namespace {

constexpr uint32_t kCompactLimit = (1u << 24) - 1;       // coordinates below it fit in a slot
constexpr uint64_t kWideMark = (uint64_t{1} << 48) - 1;  // no compact pair has all 48 bits set

// The upper 48 bits of a slot: both coordinates, or the mark.
uint64_t slotKey(uint32_t x, uint32_t y) {
    if (x >= kCompactLimit || y >= kCompactLimit) return kWideMark;
    return (static_cast<uint64_t>(x) << 24) | y;
}

}  // namespace

ModelMark markModel(const DrawingModel& m) {
    return ModelMark{m.pointCount, m.lineCount, m.arcCount, scratchSize(*m.lineScratch),
                     scratchSize(*m.arcScratch)};
}

void rollBackModel(DrawingModel& m, const ModelMark& mark) {
    // The latest points first: each took an empty slot, which is emptied again,
    // so the probes of the points before them run as they did.
    while (m.pointCount > mark.points) {
        uint32_t i = --m.pointCount;
        uint32_t slot = pointSlotOf(m.points[i].x, m.points[i].y);
        while ((m.slots[slot] & 0xFFFF) != i + 1) slot = (slot + 1) & (kPointIndexSlots - 1);
        m.slots[slot] = 0;
    }
    m.lineCount = mark.lines;
    m.arcCount = mark.arcs;
    truncateScratch(*m.lineScratch, mark.lineBytes);
    truncateScratch(*m.arcScratch, mark.arcBytes);
}

uint32_t findOrAppendPoint(DrawingModel& m, uint32_t x, uint32_t y, bool& isNew) {
    isNew = false;
    const uint64_t key = slotKey(x, y);
    uint32_t slot = pointSlotOf(x, y);
    for (;;) {
        uint64_t content = m.slots[slot];
        uint32_t entry = static_cast<uint32_t>(content & 0xFFFF);
        if (entry == 0) break;
        if ((content >> 16) == key) {
            if (key != kWideMark) return entry - 1;
            const PointRecord& p = m.points[entry - 1];
            if (p.x == x && p.y == y) return entry - 1;
        }
        slot = (slot + 1) & (kPointIndexSlots - 1);
    }
    if (m.pointCount == kPointCapacity) {
        m.overflow = true;
        return 0;
    }
    uint32_t index = m.pointCount++;
    m.points[index] = PointRecord{x, y, 0, 0};
    m.slots[slot] = (key << 16) | (index + 1);
    isNew = true;
    return index;
}

}  // namespace dxftzp
