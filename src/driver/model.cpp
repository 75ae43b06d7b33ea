/*
 * Gathers a drawing's points in memory and its lines and arcs as fixed-size byte records in two
 * scratch stores. Points are shared: a hash index with linear probing gives equal coordinates the
 * same number. Line records refer to points by number, so a point is looked up before its line is
 * appended. resetModel empties all of this for another reading and accepts absent stores, but both
 * append functions need theirs set.
 */
#include "driver/model.h"

#include <cstring>

namespace dxftzp {

void resetModel(DrawingModel& m) {
    std::memset(m.points, 0, sizeof m.points);
    std::memset(m.slots, 0, sizeof m.slots);
    m.pointCount = m.lineCount = m.arcCount = 0;
    m.overflow = false;
    if (m.lineScratch != nullptr) clearScratch(*m.lineScratch);
    if (m.arcScratch != nullptr) clearScratch(*m.arcScratch);
}

namespace {

// Multiplies so that both coordinates reach the top 17 bits, which give a slot from 0 to 131071.
uint32_t slotOf(uint32_t x, uint32_t y) {
    uint64_t key = (static_cast<uint64_t>(x) << 32) | y;
    key *= 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(key >> (64 - 17));
}

constexpr uint32_t kCompactLimit = (1u << 24) - 1;   // coordinates below it fit in a slot
// Coordinates in a slot reach at most 2^24 - 2, so a real pair never equals the mark.
constexpr uint64_t kWideMark = (uint64_t{1} << 48) - 1;  // no compact pair has all 48 bits set

// The upper 48 bits of a slot: both coordinates, or the mark.
uint64_t slotKey(uint32_t x, uint32_t y) {
    if (x >= kCompactLimit || y >= kCompactLimit) return kWideMark;
    return (static_cast<uint64_t>(x) << 24) | y;
}

}  // namespace

// A slot holds the key above 16 bits of index + 1, so zero means empty: (1, 2) as point 0 is
// stored as 0x0000010000020001. The index + 1 must therefore fit in 16 bits.
uint32_t findOrAppendPoint(DrawingModel& m, uint32_t x, uint32_t y, bool& isNew) {
    isNew = false;
    const uint64_t key = slotKey(x, y);
    uint32_t slot = slotOf(x, y);
    for (;;) {
        uint64_t content = m.slots[slot];
        uint32_t entry = static_cast<uint32_t>(content & 0xFFFF);
        if (entry == 0) break;
        if ((content >> 16) == key) {
            // A compact key proves equality; wide pairs share one mark, so their stored
            // coordinates decide.
            if (key != kWideMark) return entry - 1;
            const PointRecord& p = m.points[entry - 1];
            if (p.x == x && p.y == y) return entry - 1;
        }
        slot = (slot + 1) & (kPointIndexSlots - 1);
    }
    // Tested after the search, so known points are still found in a full table. The 0 returned is
    // also a valid index; only `overflow` tells them apart.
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

void prefetchPoint(const DrawingModel& m, uint32_t x, uint32_t y) {
    __builtin_prefetch(&m.slots[slotOf(x, y)]);
}

namespace {

void put32(unsigned char* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t get32(const unsigned char* in) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | in[i];
    return v;
}

}  // namespace

void encodeLineRecord(const LineRecord& r, unsigned char out[kLineRecordSize]) {
    out[0] = r.level;
    out[1] = r.lineType;
    // Zeroed so that no indeterminate stack bytes reach the store; decoding skips them.
    out[2] = out[3] = 0;
    put32(out + 4, r.fromPoint);
    put32(out + 8, r.toPoint);
}

LineRecord decodeLineRecord(const unsigned char in[kLineRecordSize]) {
    return LineRecord{in[0], in[1], get32(in + 4), get32(in + 8)};
}

void encodeArcRecord(const ArcRecord& r, unsigned char out[kArcRecordSize]) {
    put32(out, r.lineIndex);
    // A negative value survives the round trip: -1 is stored as four 0xFF bytes.
    put32(out + 4, static_cast<uint32_t>(r.value));
}

ArcRecord decodeArcRecord(const unsigned char in[kArcRecordSize]) {
    return ArcRecord{get32(in), static_cast<int32_t>(get32(in + 4))};
}

void appendLineRecord(DrawingModel& m, const LineRecord& r) {
    unsigned char bytes[kLineRecordSize];
    encodeLineRecord(r, bytes);
    appendScratch(*m.lineScratch, bytes, sizeof bytes);
    ++m.lineCount;
}

void appendArcRecord(DrawingModel& m, const ArcRecord& r) {
    unsigned char bytes[kArcRecordSize];
    encodeArcRecord(r, bytes);
    appendScratch(*m.arcScratch, bytes, sizeof bytes);
    ++m.arcCount;
}

}  // namespace dxftzp
