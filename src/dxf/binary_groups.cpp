#include "dxf/binary_groups.h"

namespace dxftzp {

bool startsBinaryForm(TextReader& r) {
    if (r.end == 0 && !readNextBlock(r)) return false;
    return r.blockOffset == 0 && r.pos == 0 && r.end >= kSentinelBytes &&
           std::memcmp(r.block, kBinarySentinel, kSentinelBytes) == 0;
}

BinaryGroupReader startBinaryGroups(TextReader& r) {
    BinaryGroupReader g{&r, reinterpret_cast<unsigned char*>(r.block), kSentinelBytes, r.end,
                        false};
    // The first pair is 0/SECTION: in the two-byte form the byte after the
    // first is the code's high byte, 0; in the one-byte form it is the "S".
    g.wideCodes = r.end > kSentinelBytes + 1 && g.block[kSentinelBytes + 1] == 0;
    return g;
}

namespace {

// The pairs end here: nothing more is read.
bool endPairs(BinaryGroupReader& g, BinaryFault fault, uint64_t offset) {
    g.ended = true;
    g.fault = fault;
    g.faultOffset = offset;
    g.pos = g.end;
    return false;
}

bool nextBlock(BinaryGroupReader& g) {
    g.reader->pos = g.pos;
    if (!readNextBlock(*g.reader)) return false;
    g.pos = 0;
    g.end = g.reader->end;
    return true;
}

// The next `count` bytes of the file into `out`; false when the file ends first.
bool takeBytes(BinaryGroupReader& g, unsigned char* out, std::size_t count) {
    while (count > 0) {
        if (g.pos == g.end && !nextBlock(g)) return false;
        std::size_t n = g.end - g.pos < count ? g.end - g.pos : count;
        std::memcpy(out, g.block + g.pos, n);
        out += n;
        g.pos += n;
        count -= n;
    }
    return true;
}

// The group code; `none` when the file ended before its first byte.
bool takeCode(BinaryGroupReader& g, uint32_t& code, bool& none) {
    unsigned char b[3];
    none = !takeBytes(g, b, 1);
    if (none) return false;
    unsigned rest = g.wideCodes ? 1 : (b[0] == 255 ? 2 : 0);
    if (!takeBytes(g, b + 1, rest)) return false;
    code = static_cast<uint32_t>(rest == 2 ? littleEndian(b + 1, 2) : littleEndian(b, rest + 1));
    return true;
}

// A string up to its NUL, kept as a text line is (see the header) in the
// line buffer; false when the file ends before the NUL.
bool takeString(BinaryGroupReader& g, char* line, std::size_t& length) {
    std::size_t kept = 0;
    bool keeping = true;  // no LF or 0x1A yet
    for (;;) {
        if (g.pos == g.end && !nextBlock(g)) return false;
        const unsigned char* start = g.block + g.pos;
        const void* nul = std::memchr(start, 0, g.end - g.pos);
        std::size_t span = nul != nullptr ? static_cast<std::size_t>(
                                                static_cast<const unsigned char*>(nul) - start)
                                          : g.end - g.pos;
        for (std::size_t i = 0; keeping && i < span && kept < kMaxLineChars; ++i) {
            if (start[i] == '\n' || start[i] == 0x1A)
                keeping = false;
            else
                line[kept++] = static_cast<char>(start[i]);
        }
        g.pos += span;
        if (nul != nullptr) break;
    }
    ++g.pos;  // the NUL
    line[kept] = '\n';
    line[kept + 1] = '\0';
    length = kept + 1;
    return true;
}

// A chunk: its length byte and bytes, as hexadecimal text in the line
// buffer, the first kMaxLineChars digits kept; false when the file ends first.
bool takeChunk(BinaryGroupReader& g, char* line, std::size_t& length) {
    unsigned char bytes[256];
    if (!takeBytes(g, bytes, 1)) return false;
    std::size_t count = bytes[0];
    if (!takeBytes(g, bytes, count)) return false;
    static const char kDigits[] = "0123456789ABCDEF";
    std::size_t kept = count < kMaxLineChars / 2 ? count : kMaxLineChars / 2;
    for (std::size_t i = 0; i < kept; ++i) {
        line[2 * i] = kDigits[bytes[i] >> 4];
        line[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    line[2 * kept] = '\n';
    line[2 * kept + 1] = '\0';
    length = 2 * kept + 1;
    return true;
}

}  // namespace

bool takeAnyPair(BinaryGroupReader& g, GroupPair& pair) {
    if (g.ended) return false;
    uint64_t start = g.reader->blockOffset + g.pos;
    uint32_t code = 0;
    bool none;
    if (!takeCode(g, code, none))
        return endPairs(g, none ? BinaryFault::None : BinaryFault::CutOff, none ? 0 : start);
    ValueType type = valueTypeOf(code);
    char* line = g.reader->line;
    bool read;
    switch (type) {
        case ValueType::Unknown:
            g.faultCode = code;
            return endPairs(g, BinaryFault::UnknownCode, start);
        case ValueType::String:
            read = takeString(g, line, pair.length);
            break;
        case ValueType::Chunk:
            read = takeChunk(g, line, pair.length);
            break;
        default: {
            unsigned char bytes[8];
            read = takeBytes(g, bytes, kFixedBytes[static_cast<unsigned>(type)]);
            if (read) pair.length = fixedValueText(type, bytes, line);
        }
    }
    if (!read) return endPairs(g, BinaryFault::CutOff, start);
    pair.code = static_cast<int32_t>(code);
    pair.valueLine = line;
    return true;
}

}  // namespace dxftzp
