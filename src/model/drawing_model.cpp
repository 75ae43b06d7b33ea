#include "model/drawing_model.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <random>

namespace dxftzp {

namespace {

// Beyond this many points the whole index is cleared at once.
constexpr uint32_t kPointsClearedOneByOne = kPointIndexSlots / 64;

// Clears the slot of each point held; false when one is not where the index
// puts it (then the whole index must be cleared).
bool clearSlotsOfPoints(DrawingModel& m) {
    for (uint32_t i = 0; i < m.pointCount; ++i) {
        const PointRecord& p = m.points[i];
        uint32_t slot = pointSlotOf(m, p.x, p.y);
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

PointIndexSlots::PointIndexSlots()
    : slot(static_cast<uint64_t*>(std::calloc(kPointIndexSlots, sizeof(uint64_t)))) {
    if (slot == nullptr) throw std::bad_alloc();
}

PointIndexSlots::~PointIndexSlots() {
    std::free(slot);
}

void seedPointIndex(DrawingModel& m, uint64_t seed) {
    // Runs of a fixed seed (tests, fuzzers) do not draw the same tables again.
    if (m.pointHashSeeded && m.pointHashSeed == seed) return;
    m.pointHashSeeded = true;
    m.pointHashSeed = seed;
    // splitmix64: every seed, 0 included, gives well-mixed tables.
    for (auto& table : m.pointHash) {
        for (uint32_t& entry : table) {
            uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            entry = static_cast<uint32_t>(z ^ (z >> 31));
        }
    }
    const PointHashTables& t = m.pointHash;
    m.pointHashHighZero = t[2][0] ^ t[3][0] ^ t[6][0] ^ t[7][0];
}

uint64_t randomSeed() {
    try {
        std::random_device source;
        return (uint64_t{source()} << 32) ^ source();
    } catch (const std::exception&) {
        // No random source: the clock still keeps the hash from being known beforehand.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<uint64_t>(now.tv_sec) * 1000000007ull ^
               static_cast<uint64_t>(now.tv_nsec);
    }
}

void resetModel(DrawingModel& m) {
    if (m.pointCount > kPointsClearedOneByOne || !clearSlotsOfPoints(m))
        std::memset(m.slots.slot, 0, kPointIndexSlots * sizeof(uint64_t));
    m.pointCount = 0;
    m.lineCount = m.arcCount = 0;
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

// The search: the slot that holds the point (`found`), or the empty slot
// where it would go; `probes` counts the slots read.
uint32_t searchSlot(const DrawingModel& m, uint32_t x, uint32_t y, uint64_t key, bool& found,
                    uint32_t& probes) {
    uint32_t slot = pointSlotOf(m, x, y);
    for (;;) {
        ++probes;
        uint64_t content = m.slots[slot];
        uint32_t entry = static_cast<uint32_t>(content & 0xFFFF);
        found = entry != 0;
        if (!found) return slot;
        if ((content >> 16) == key) {
            if (key != kWideMark) return slot;
            const PointRecord& p = m.points[entry - 1];
            if (p.x == x && p.y == y) return slot;
        }
        slot = (slot + 1) & (kPointIndexSlots - 1);
    }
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
        uint32_t slot = pointSlotOf(m, m.points[i].x, m.points[i].y);
        while ((m.slots[slot] & 0xFFFF) != i + 1) slot = (slot + 1) & (kPointIndexSlots - 1);
        m.slots[slot] = 0;
    }
    m.lineCount = mark.lines;
    m.arcCount = mark.arcs;
    truncateScratch(*m.lineScratch, mark.lineBytes);
    truncateScratch(*m.arcScratch, mark.arcBytes);
}

uint32_t pointProbes(const DrawingModel& m, uint32_t x, uint32_t y) {
    bool found = false;
    uint32_t probes = 0;
    searchSlot(m, x, y, slotKey(x, y), found, probes);
    return probes;
}

uint32_t findOrAppendPoint(DrawingModel& m, uint32_t x, uint32_t y, bool& isNew) {
    isNew = false;
    const uint64_t key = slotKey(x, y);
    bool found = false;
    uint32_t probes = 0;
    uint32_t slot = searchSlot(m, x, y, key, found, probes);
    if (found) return static_cast<uint32_t>(m.slots[slot] & 0xFFFF) - 1;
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
