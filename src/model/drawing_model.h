// The drawing model: the table of unique output points, held in memory, and
// the line and arc records, streamed to the two scratch files.
//
// Points are identified by their exact integer output coordinates; the first
// point appended with given coordinates keeps its index for the whole run.
// Finding a point goes through a hash index beside the table, which gives
// exactly the answer of a linear search from index 0 (coordinates are unique
// in the table, so the first match is the only match).  The index only finds
// points, so its hash changes no result: each run draws the hash afresh from
// the system's random source (seedPointIndex), so that no drawing can aim its
// points at a few slots and make every search walk all points before it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/words.h"
#include "io/scratch_file.h"

namespace dxftzp {

constexpr uint32_t kPointCapacity = 65000;

struct PointRecord {
    uint32_t x;
    uint32_t y;
    uint8_t pointType;
    uint8_t reserved;
};

// 12 bytes on disk, little-endian: level, lineType, 2 zero bytes, fromPoint, toPoint.
struct LineRecord {
    uint8_t level;
    uint8_t lineType;
    uint32_t fromPoint;
    uint32_t toPoint;
};
constexpr std::size_t kLineRecordSize = 12;

// 8 bytes on disk, little-endian: lineIndex, value (signed).  A line index
// beyond 32 bits is kept as the largest one, far beyond any the file can hold.
struct ArcRecord {
    uint32_t lineIndex;
    int32_t value;
};
constexpr std::size_t kArcRecordSize = 8;

// Open-addressing index: 2^17 slots for at most 65000 points, so probes stay short.
// A slot holds the point index + 1 in its low 16 bits (0: empty) and, above
// them, the coordinates themselves when both fit in 24 bits, so that finding
// a point reads one slot and not the table; other points carry a mark there
// and are compared in the table.
constexpr uint32_t kPointIndexSlots = 1u << 17;
static_assert(kPointCapacity < (1u << 16), "a slot keeps the point index in 16 bits");

// The hash's random part: one table of slot offsets per byte of the two
// coordinates, XORed (tabulation hashing: the expected search stays short
// for every set of points, whatever their layout, as long as the tables are
// random and unknown to the drawing).
constexpr int kPointKeyBytes = 8;
using PointHashTables = uint32_t[kPointKeyBytes][256];

// The slots of the point index, all empty (zero) when built.  They come from
// calloc, whose fresh pages the system gives already zero: a run touches
// only the pages its points reach, where zeroing the whole megabyte in
// every process cost more than converting a small drawing.  std::bad_alloc
// when there is no memory.
struct PointIndexSlots {
    PointIndexSlots();
    ~PointIndexSlots();
    PointIndexSlots(const PointIndexSlots&) = delete;
    PointIndexSlots& operator=(const PointIndexSlots&) = delete;
    uint64_t& operator[](uint32_t i) { return slot[i]; }
    const uint64_t& operator[](uint32_t i) const { return slot[i]; }
    const uint64_t* begin() const { return slot; }
    const uint64_t* end() const { return slot + kPointIndexSlots; }
    uint64_t* slot;
};

// Empty when built or reset; only the points below pointCount are of the
// model, the rest of the table holds bytes of no meaning (and is not written
// when the model is built).
struct DrawingModel {
    DrawingModel() {}
    PointRecord points[kPointCapacity];
    uint32_t pointCount = 0;
    PointHashTables pointHash{};     // all zero until seedPointIndex: a fixed hash
    uint32_t pointHashHighZero = 0;  // the entries of zero high bytes (2, 3 of x and y) XORed
    bool pointHashSeeded = false;    // pointHash is drawn from pointHashSeed
    uint64_t pointHashSeed = 0;
    uint64_t lineCount = 0;          // 64 bits: the geometry of blocks can ask for more than 2^32
    uint64_t arcCount = 0;
    PointIndexSlots slots;  // coordinates or the mark, point index + 1; 0 is empty
    bool overflow = false;             // a point beyond the capacity was refused
    ScratchFile* lineScratch = nullptr;
    ScratchFile* arcScratch = nullptr;
};

// Draws the index's hash from `seed` (kept when it is drawn from that seed
// already).  Callers guarantee that the index is empty (a new or reset model).
void seedPointIndex(DrawingModel& model, uint64_t seed);

// A seed from the system's random source, for one run.
uint64_t randomSeed();

// Empties the model (points, counters, index) and the scratch files.  The
// index slots of the points held are cleared one by one, or the whole index
// when they are many, so that the reading of a small drawing does not pass
// over the megabyte of the index.
void resetModel(DrawingModel& model);

// The index of the point with these coordinates, appending it (with point type
// 0) when there is none.  `isNew` tells whether it was appended.  When the
// table is full, a new point is refused: `model.overflow` is set and 0 returned.
uint32_t findOrAppendPoint(DrawingModel& model, uint32_t x, uint32_t y, bool& isNew);

// The model as it stands, and the return to it: every point and record
// added after the mark is dropped, and the index finds the points as it did
// (a point refused by the full table stays refused).
struct ModelMark {
    uint32_t points;
    uint64_t lines, arcs;
    uint64_t lineBytes, arcBytes;
};
ModelMark markModel(const DrawingModel& model);
void rollBackModel(DrawingModel& model, const ModelMark& mark);

// The number of index slots a search for these coordinates reads, the
// last one included (1: found, or found missing, at its first slot).
uint32_t pointProbes(const DrawingModel& model, uint32_t x, uint32_t y);

// The seeded part of the hash: the table entries of the eight bytes XORed.
// Speed: coordinates on the grid (below 2^16, nearly every point) read only
// the tables of their two low bytes and take the high bytes' zero entries
// precomputed, four table reads instead of eight, the same value.
inline uint32_t seededHashOf(const DrawingModel& model, uint32_t x, uint32_t y) {
    const PointHashTables& t = model.pointHash;
    uint32_t low = t[0][x & 0xFF] ^ t[1][(x >> 8) & 0xFF] ^ t[4][y & 0xFF] ^ t[5][(y >> 8) & 0xFF];
    if (((x | y) >> 16) == 0) return low ^ model.pointHashHighZero;
    return low ^ t[2][(x >> 16) & 0xFF] ^ t[3][x >> 24] ^ t[6][(y >> 16) & 0xFF] ^ t[7][y >> 24];
}

// The index slot where the search for these coordinates begins: a fixed
// multiplicative spread (which alone keeps regular layouts apart) XOR the
// seeded tables (which keep any layout apart on average).
inline uint32_t pointSlotOf(const DrawingModel& model, uint32_t x, uint32_t y) {
    uint64_t key = (static_cast<uint64_t>(x) << 32) | y;
    uint32_t spread = static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - 17));
    return (spread ^ seededHashOf(model, x, y)) & (kPointIndexSlots - 1);
}

// A hint only: starts loading the index slot where the search for these
// coordinates begins, so that a findOrAppendPoint soon after finds it in the
// cache.  Changes nothing.
inline void prefetchPoint(const DrawingModel& model, uint32_t x, uint32_t y) {
    __builtin_prefetch(&model.slots[pointSlotOf(model, x, y)]);
}

inline void encodeLineRecord(const LineRecord& r, unsigned char out[kLineRecordSize]) {
    out[0] = r.level;
    out[1] = r.lineType;
    out[2] = out[3] = 0;
    storeLittle32(out + 4, r.fromPoint);
    storeLittle32(out + 8, r.toPoint);
}

inline LineRecord decodeLineRecord(const unsigned char in[kLineRecordSize]) {
    return LineRecord{in[0], in[1], loadLittle32(in + 4), loadLittle32(in + 8)};
}

inline void encodeArcRecord(const ArcRecord& r, unsigned char out[kArcRecordSize]) {
    storeLittle32(out, r.lineIndex);
    storeLittle32(out + 4, static_cast<uint32_t>(r.value));
}

inline ArcRecord decodeArcRecord(const unsigned char in[kArcRecordSize]) {
    return ArcRecord{loadLittle32(in), static_cast<int32_t>(loadLittle32(in + 4))};
}

inline void appendLineRecord(DrawingModel& m, const LineRecord& r) {
    unsigned char bytes[kLineRecordSize];
    encodeLineRecord(r, bytes);
    appendScratch(*m.lineScratch, bytes, sizeof bytes);
    ++m.lineCount;
}

inline void appendArcRecord(DrawingModel& m, const ArcRecord& r) {
    unsigned char bytes[kArcRecordSize];
    encodeArcRecord(r, bytes);
    appendScratch(*m.arcScratch, bytes, sizeof bytes);
    ++m.arcCount;
}

// The next record of the line (arc) scratch file, where its reading stands:
// the caller has rewound it and reads no more records than it counts.
inline LineRecord nextLineRecord(DrawingModel& m) {
    unsigned char bytes[kLineRecordSize];
    readScratch(*m.lineScratch, bytes, sizeof bytes);
    return decodeLineRecord(bytes);
}

inline ArcRecord nextArcRecord(DrawingModel& m) {
    unsigned char bytes[kArcRecordSize];
    readScratch(*m.arcScratch, bytes, sizeof bytes);
    return decodeArcRecord(bytes);
}

}  // namespace dxftzp
