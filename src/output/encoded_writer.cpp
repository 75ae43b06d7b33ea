#include <cmath>
#include <cstring>

#include "base/arithmetic.h"
#include "tzp/format.h"
#include "output/output.h"

namespace dxftzp {

namespace {

constexpr uint32_t kFileCoordinateRange = 65500;
constexpr uint32_t kRecordsPerLine = 30;

void writeTag(TextWriter& w, unsigned char tag) {
    writeChar(w, static_cast<char>(tag));
    writeChar(w, '\n');
}

void putTriple(unsigned char*& p, uint32_t value) {
    encodeTriple(value, p);
    p += 3;
}

// Writes the data bytes of a record.  A data byte 0x0A would reach the disk
// as a line break and cut the record in two: a value that large (a triple of
// 2 160 000 to 2 169 999, or one of the wrapped triples from 2 560 000 on)
// cannot be stored, and the file is failed like a write that did not go
// through, so that the run ends with an error and the earlier file stays.
template <std::size_t N>
void writeBytes(TextWriter& w, const unsigned char (&bytes)[N]) {
    bool lineBreak = false;
    for (unsigned char b : bytes) lineBreak |= (b == '\n');
    if (lineBreak) w.failed = true;
    writeText(w, reinterpret_cast<const char*>(bytes), N);
}

// The same for the 7 data bytes of a point, line or arc record, built in 8
// bytes whose last one is spare, so that the test and the copy take one word
// each.  The spare byte lands beyond the written bytes and is overwritten by
// whatever follows.
constexpr std::size_t kRecordBytes = 7;
using RecordWord = unsigned char[8];

void writeRecord(TextWriter& w, const RecordWord& record) {
    uint64_t word, spare;
    const unsigned char spareByte[8] = {0, 0, 0, 0, 0, 0, 0, 0xFF};
    std::memcpy(&word, record, 8);
    std::memcpy(&spare, spareByte, 8);
    // A byte equal to the line end becomes zero; the spare byte never does.
    uint64_t x = (word ^ 0x0A0A0A0A0A0A0A0Aull) | spare;
    bool lineBreak = ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
    if (lineBreak) w.failed = true;
    if (lineBreak || w.used + sizeof record > sizeof w.buffer) {
        writeText(w, reinterpret_cast<const char*>(record), kRecordBytes);
        return;
    }
    std::memcpy(w.buffer + w.used, record, sizeof record);
    w.used += kRecordBytes;
}

// After the k-th record of a section (from 1), a line break every 30 records.
void endRecord(TextWriter& w, uint32_t k) {
    if (k % kRecordsPerLine == 0) writeChar(w, '\n');
}

void writeFrame(TextWriter& w, float scale) {
    double s = static_cast<double>(scale);
    double whole = std::floor(s);
    unsigned char frame[12];
    unsigned char* p = frame;
    putTriple(p, kFileCoordinateRange);
    putTriple(p, kFileCoordinateRange);
    putTriple(p, static_cast<uint32_t>(trunc32(whole)));
    putTriple(p, static_cast<uint32_t>(trunc32((s - whole) * 65500.0)));
    writeBytes(w, frame);
    writeChar(w, '\n');
}

void writeLevelList(TextWriter& w, const MappingTables& t) {
    writeTag(w, 0x19);
    for (uint32_t i = 0; i < t.layerCount; ++i) {
        const LayerEntry& e = t.layerTable[i];
        writeChar(w, static_cast<char>(attributeByte(e.level)));
        writeChar(w, static_cast<char>(attributeByte(e.colour)));
        writeText(w, e.name);
        writeChar(w, '\n');
    }
}

void writePoints(TextWriter& w, const DrawingModel& m) {
    writeTag(w, 0x16);
    for (uint32_t i = 0; i < m.pointCount; ++i) {
        const PointRecord& pt = m.points[i];
        RecordWord record{};
        unsigned char* p = record;
        *p++ = attributeByte(pt.pointType);
        putTriple(p, pt.x);
        putTriple(p, kFileCoordinateRange - pt.y);
        writeRecord(w, record);
        endRecord(w, i + 1);
    }
}

void writeLines(TextWriter& w, DrawingModel& m) {
    writeChar(w, '\n');
    writeTag(w, 0x17);
    for (uint32_t k = 1; k <= m.lineCount; ++k) {
        unsigned char raw[kLineRecordSize];
        readScratch(*m.lineScratch, raw, sizeof raw);
        LineRecord line = decodeLineRecord(raw);
        RecordWord record{};
        unsigned char* p = record;
        *p++ = attributeByte(line.level);
        putTriple(p, line.fromPoint);
        putTriple(p, line.toPoint);
        writeRecord(w, record);
        endRecord(w, k);
    }
}

void writeArcs(TextWriter& w, DrawingModel& m) {
    writeChar(w, '\n');
    writeTag(w, 0x18);
    for (uint32_t k = 1; k <= m.arcCount; ++k) {
        unsigned char raw[kArcRecordSize];
        readScratch(*m.arcScratch, raw, sizeof raw);
        ArcRecord arc = decodeArcRecord(raw);
        uint32_t magnitude = static_cast<uint32_t>(arc.value);
        if (arc.value < 0) magnitude = 0u - magnitude;
        RecordWord record{};
        unsigned char* p = record;
        putTriple(p, arc.lineIndex);
        *p++ = arc.value < 0 ? 0x33 : 0x32;
        putTriple(p, magnitude);
        writeRecord(w, record);
        endRecord(w, k);
    }
}

}  // namespace

uint32_t estimateFileSize(const MappingTables& t, uint32_t points, uint32_t lines,
                          uint32_t arcs) {
    uint32_t size = 34;
    for (uint32_t i = 0; i < t.layerCount; ++i)
        size += static_cast<uint32_t>(std::strlen(t.layerTable[i].name)) + 4;
    size += 7 * points + 2 * (points / 30);
    size += 7 * lines + 2 * (lines / 30);
    size += 2 * (3 * arcs + arcs / 35);
    return size;
}

void writeEncodedFile(TextWriter& w, const OutputInput& in, Console& console) {
    DrawingModel& m = *in.model;
    writeTag(w, 0x1A);
    writeTag(w, 0x3D);
    writeTag(w, 0x14);
    writeText(w, in.projectName);
    writeChar(w, '\n');
    writeTag(w, 0x15);
    writeFrame(w, in.mapping.scale);
    writeLevelList(w, *in.tables);
    writePoints(w, m);
    consolePrint(console, "  Punkte: %u\n", m.pointCount);
    if (m.lineCount > 0) writeLines(w, m);
    consolePrint(console, "  Linien: %u\n", m.lineCount - m.arcCount);
    if (m.arcCount > 0) writeArcs(w, m);
    writeChar(w, '\n');
    writeTag(w, 0x31);
    consolePrintIn(console, CodePage::Cp850, "  B\x94gen : %u\n", m.arcCount);
    uint32_t estimate = estimateFileSize(*in.tables, m.pointCount, m.lineCount, m.arcCount);
    consolePrintIn(console, CodePage::Cp850, "Dateigr\x94\xE1" "e: %lukb",
                   static_cast<unsigned long>(estimate >> 10));
}

void writeOutputFile(TextWriter& w, const OutputInput& in, bool textListing, Console& console) {
    consolePrint(console, "Schreibe TZP-Datei %s.TZP ", in.projectName);
    rewindScratch(*in.model->lineScratch);
    rewindScratch(*in.model->arcScratch);
    if (textListing) {
        consolePrint(console, "im Textmodus\n");
        writeTextListing(w, in);
    } else {
        consolePrint(console, "\n");
        writeEncodedFile(w, in, console);
    }
}

}  // namespace dxftzp
