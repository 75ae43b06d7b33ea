#include "output/encoded_writer.h"

#include <cmath>
#include <cstring>

#include "base/arithmetic.h"
#include "base/words.h"
#include "tzp/format.h"

namespace dxftzp {

namespace {

void writeTag(TextWriter& w, unsigned char tag) {
    writeChar(w, static_cast<char>(tag));
    writeChar(w, '\n');
}

void putTriple(unsigned char*& p, uint32_t value) {
    tzp::encodeTriple(value, p);
    p += 3;
}

// Writes the data bytes of a record.  A data byte 0x0A would reach the disk
// as a line break and cut the record in two: a value that large (a triple of
// 2 160 000 to 2 169 999, or one of the wrapped triples from 2 560 000 on)
// cannot be stored, and the file is failed like a write that did not go
// through, so that the run ends with an error and the earlier file stays.
// The bytes are tested a word at a time (their covering words, all whole).
template <std::size_t N>
void writeBytes(TextWriter& w, const unsigned char (&bytes)[N]) {
    static_assert(N >= 8, "the covering words of 8 bytes and more are whole loads");
    bool lineBreak = !visitCoveringWords(
        N, [](uint64_t word) { return !wordHoldsByte(word, '\n'); }, bytes);
    if (lineBreak) w.failed = true;
    writeText(w, reinterpret_cast<const char*>(bytes), N);
}

// The same for the 7 data bytes of a point, line or arc record, built in a
// zeroed word of 8 bytes whose last one is spare, so that the test and the
// copy take one word each.  The spare byte stays zero, never a line break,
// and lands beyond the written bytes, to be overwritten by whatever follows.
constexpr std::size_t kRecordBytes = 7;
using RecordWord = unsigned char[8];

void writeRecord(TextWriter& w, const RecordWord& record) {
    bool lineBreak = wordHoldsByte(loadWord64(record), '\n');
    if (lineBreak) w.failed = true;
    if (lineBreak || w.used + sizeof record > sizeof w.buffer) {
        writeText(w, reinterpret_cast<const char*>(record), kRecordBytes);
        return;
    }
    std::memcpy(w.buffer + w.used, record, sizeof record);
    w.used += kRecordBytes;
}

// After the k-th record of a section (from 1), a line break every 30 records.
void endRecord(TextWriter& w, uint64_t k) {
    if (k % tzp::kRecordsPerLine == 0) writeChar(w, '\n');
}

void writeFrame(TextWriter& w, float scale) {
    double s = static_cast<double>(scale);
    double whole = std::floor(s);
    unsigned char frame[12];
    unsigned char* p = frame;
    putTriple(p, tzp::kCoordinateRange);
    putTriple(p, tzp::kCoordinateRange);
    putTriple(p, static_cast<uint32_t>(trunc32(whole)));
    const double fractionUnits = static_cast<double>(tzp::kCoordinateRange);
    putTriple(p, static_cast<uint32_t>(trunc32((s - whole) * fractionUnits)));
    writeBytes(w, frame);
    writeChar(w, '\n');
}

void writeLevelList(TextWriter& w, const MappingTables& t) {
    writeTag(w, tzp::kLevelTag);
    for (uint32_t i = 0; i < t.layerCount; ++i) {
        const LayerEntry& e = t.layerTable[i];
        writeChar(w, static_cast<char>(tzp::attributeByte(e.level)));
        writeChar(w, static_cast<char>(tzp::attributeByte(e.colour)));
        writeText(w, e.name);
        writeChar(w, '\n');
    }
}

void writePoints(TextWriter& w, const DrawingModel& m) {
    writeTag(w, tzp::kPointTag);
    for (uint32_t i = 0; i < m.pointCount; ++i) {
        const PointRecord& pt = m.points[i];
        RecordWord record{};
        unsigned char* p = record;
        *p++ = tzp::attributeByte(pt.pointType);
        putTriple(p, pt.x);
        putTriple(p, tzp::kCoordinateRange - pt.y);
        writeRecord(w, record);
        endRecord(w, i + 1);
    }
}

void writeLines(TextWriter& w, DrawingModel& m) {
    writeChar(w, '\n');
    writeTag(w, tzp::kLineTag);
    for (uint64_t k = 1; k <= m.lineCount; ++k) {
        LineRecord line = nextLineRecord(m);
        RecordWord record{};
        unsigned char* p = record;
        *p++ = tzp::attributeByte(line.level);
        putTriple(p, line.fromPoint);
        putTriple(p, line.toPoint);
        writeRecord(w, record);
        endRecord(w, k);
    }
}

// False when an arc refers to a line index that no triple holds.
bool writeArcs(TextWriter& w, DrawingModel& m) {
    writeChar(w, '\n');
    writeTag(w, tzp::kArcTag);
    bool stored = true;
    for (uint64_t k = 1; k <= m.arcCount; ++k) {
        ArcRecord arc = nextArcRecord(m);
        if (arc.lineIndex >= tzp::kTripleModulus) stored = false;
        uint32_t magnitude = static_cast<uint32_t>(arc.value);
        if (arc.value < 0) magnitude = 0u - magnitude;
        RecordWord record{};
        unsigned char* p = record;
        putTriple(p, arc.lineIndex);
        *p++ = arc.value < 0 ? tzp::kArcNegative : tzp::kArcNotNegative;
        putTriple(p, magnitude);
        writeRecord(w, record);
        endRecord(w, k);
    }
    return stored;
}

}  // namespace

uint64_t estimateFileSize(const MappingTables& t, uint64_t points, uint64_t lines, uint64_t arcs) {
    uint64_t size = 34;
    for (uint32_t i = 0; i < t.layerCount; ++i) size += std::strlen(t.layerTable[i].name) + 4;
    size += 7 * points + 2 * (points / tzp::kRecordsPerLine);
    size += 7 * lines + 2 * (lines / tzp::kRecordsPerLine);
    size += 2 * (3 * arcs + arcs / 35);
    return size;
}

bool writeEncodedFile(TextWriter& w, const OutputInput& in, Console& console) {
    DrawingModel& m = *in.model;
    writeTag(w, tzp::kOpeningTag);
    writeTag(w, tzp::kOpeningData);
    writeTag(w, tzp::kProjectTag);
    writeText(w, in.projectName);
    writeChar(w, '\n');
    writeTag(w, tzp::kFrameTag);
    writeFrame(w, in.mapping.scale);
    writeLevelList(w, *in.tables);
    writePoints(w, m);
    consolePrint(console, "  Punkte: %u\n", m.pointCount);
    if (m.lineCount > 0) writeLines(w, m);
    consolePrint(console, "  Linien: %llu\n",
                 static_cast<unsigned long long>(m.lineCount - m.arcCount));
    bool arcsStored = m.arcCount == 0 || writeArcs(w, m);
    writeChar(w, '\n');
    writeTag(w, tzp::kEndTag);
    consolePrintIn(console, CodePage::Cp850, "  B\x94gen : %llu\n",
                   static_cast<unsigned long long>(m.arcCount));
    uint64_t estimate = estimateFileSize(*in.tables, m.pointCount, m.lineCount, m.arcCount);
    consolePrintIn(console, CodePage::Cp850,
                   "Dateigr\x94\xE1"
                   "e: %llukb",
                   static_cast<unsigned long long>(estimate >> 10));
    return arcsStored;
}

}  // namespace dxftzp
