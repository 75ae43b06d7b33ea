// The binary form of a drawing as group pairs: the same pairs, with value
// lines of the same text, that the drawing written in the ASCII form gives,
// so that everything that reads pairs reads both forms alike.
//
// A binary drawing begins with the 22 bytes of kBinarySentinel, then pairs.
// A group code is one byte (255: a two-byte code follows) in the drawings of
// R12 and before, two bytes from R13 on, both least significant byte first;
// the first pair, 0/SECTION, tells the two apart.  The type of a value
// follows from its code's range (kValueRanges), and its value line is:
//   string  its bytes up to its NUL, read as a text line is: it ends at an LF
//           or a 0x1A, which no text line holds, and its first kMaxLineChars
//           characters are kept (the rest up to the NUL is passed over);
//   double  8 bytes IEEE: the shortest decimal text that reads back as the
//           same double (std::to_chars), as "%lf" reads it;
//   integer 2, 4 or 8 bytes signed, a boolean 1 byte: in decimal;
//   chunk   a length byte and that many bytes: upper-case hexadecimal.
// Each value line ends with "\n".
//
// A code of no known type, or a pair that the file ends inside of, ends the
// pairs: `fault` says which, `faultOffset` the byte of the file where that
// pair begins; no byte after it is read and no part of it is handed on.
//
// Callers guarantee: the TextReader is fresh (startReading) when
// startsBinaryForm asks, is not read otherwise between startBinaryGroups and
// finishBinaryGroups, and a pair stays valid only until the next nextPair.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dxf/group_pair.h"
#include "io/line_reader.h"

namespace dxftzp {

constexpr char kBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1A";  // and its NUL: 22 bytes
constexpr std::size_t kSentinelBytes = sizeof kBinarySentinel;
static_assert(kSentinelBytes == 22, "the sentinel is 22 bytes with its NUL");

enum class ValueType : uint8_t { Unknown, String, Double, Int16, Int32, Int64, Boolean, Chunk };

struct CodeRange {
    uint16_t first, last;
    ValueType type;
};

// The types of the group codes, as the format's reference gives them.
constexpr CodeRange kValueRanges[] = {
    {0, 9, ValueType::String},       {10, 59, ValueType::Double},
    {60, 79, ValueType::Int16},      {90, 99, ValueType::Int32},
    {100, 109, ValueType::String},   {110, 149, ValueType::Double},
    {160, 169, ValueType::Int64},    {170, 179, ValueType::Int16},
    {210, 239, ValueType::Double},   {270, 289, ValueType::Int16},
    {290, 299, ValueType::Boolean},  {300, 309, ValueType::String},
    {310, 319, ValueType::Chunk},    {320, 369, ValueType::String},
    {370, 389, ValueType::Int16},    {390, 399, ValueType::String},
    {400, 409, ValueType::Int16},    {410, 419, ValueType::String},
    {420, 429, ValueType::Int32},    {430, 439, ValueType::String},
    {440, 459, ValueType::Int32},    {460, 469, ValueType::Double},
    {470, 481, ValueType::String},   {999, 999, ValueType::String},
    {1000, 1003, ValueType::String}, {1004, 1004, ValueType::Chunk},
    {1005, 1009, ValueType::String}, {1010, 1059, ValueType::Double},
    {1060, 1070, ValueType::Int16},  {1071, 1071, ValueType::Int32},
};

// The bytes of a value of each type; 0 where its length is in the data.
constexpr uint8_t kFixedBytes[] = {0, 0, 8, 2, 4, 8, 1, 0};
static_assert(sizeof kFixedBytes == static_cast<std::size_t>(ValueType::Chunk) + 1,
              "one size per value type");

constexpr uint32_t kTypedCodes = 1072;  // every code above the last range is unknown

// kValueRanges as one byte per code, for the lookup of every pair.
struct ValueTypeTable {
    ValueType of[kTypedCodes] = {};
    constexpr ValueTypeTable() {
        for (const CodeRange& r : kValueRanges)
            for (uint32_t code = r.first; code <= r.last; ++code) of[code] = r.type;
    }
};
inline constexpr ValueTypeTable kValueTypes{};
// The ranges ascend and do not overlap, so that each code has one type.
constexpr bool rangesAscend() {
    for (std::size_t i = 0; i < sizeof kValueRanges / sizeof kValueRanges[0]; ++i)
        if (kValueRanges[i].first > kValueRanges[i].last ||
            (i > 0 && kValueRanges[i].first <= kValueRanges[i - 1].last))
            return false;
    return true;
}
static_assert(rangesAscend(), "one type per code");
static_assert(kValueRanges[sizeof kValueRanges / sizeof kValueRanges[0] - 1].last ==
                  kTypedCodes - 1,
              "the table ends with the last typed code");

inline ValueType valueTypeOf(uint32_t code) {
    return code < kTypedCodes ? kValueTypes.of[code] : ValueType::Unknown;
}

enum class BinaryFault : uint8_t {
    None,
    UnknownCode,  // a group code of no known type
    CutOff,       // the file ends inside a pair
};

// The texts of doubles read lately, by their bits: the same coordinates
// recur at every entity that shares a point, and copying a text costs a
// fraction of writing it.  Every slot always holds a double and its text
// (at first 0 and "0").
struct DoubleTexts {
    static constexpr unsigned kSlotBits = 10;
    static constexpr std::size_t kLongest = 23;  // the few longer texts are written every time
    struct Slot {
        uint64_t bits = 0;
        char text[kLongest] = {'0'};
        uint8_t length = 1;
    };
    static_assert(sizeof(Slot) == 32, "a slot is half a cache line");
    Slot slots[1u << kSlotBits];
};

struct BinaryGroupReader {
    TextReader* reader;
    DoubleTexts* texts;
    unsigned char* block;  // the reader's block
    std::size_t pos, end;  // the reader's place, held here (see GroupReader)
    bool wideCodes;        // two-byte group codes (R13 on)
    bool ended = false;    // the last pair was read, or a fault ended the pairs
    BinaryFault fault = BinaryFault::None;
    uint64_t faultOffset = 0;
    uint32_t faultCode = 0;  // the code of an UnknownCode fault
};

// Whether the file begins with the sentinel: reads the first block, which
// the text reader then reads on from where it stands.
bool startsBinaryForm(TextReader& reader);

// The pairs after the sentinel, the width of the codes taken from the first;
// `texts` is the reader's for as long as it reads.
BinaryGroupReader startBinaryGroups(TextReader& reader, DoubleTexts& texts);

inline void finishBinaryGroups(BinaryGroupReader& g) {
    g.reader->pos = g.pos;
    g.reader->lineEnds = 0;
}

// The slow path: the next pair whole, wherever it lies (across blocks, long
// strings, faults), its value in the reader's line buffer; false when the
// pairs have ended.
bool takeAnyPair(BinaryGroupReader& g, GroupPair& pair);

// A little-endian number of n bytes (n at most 8).
inline uint64_t littleEndian(const unsigned char* p, unsigned n) {
    uint64_t v = 0;
    for (unsigned i = n; i-- > 0;) v = (v << 8) | p[i];
    return v;
}

// The same for 8 bytes, in one load on a little-endian machine.
inline uint64_t littleEndian64(const unsigned char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
#else
    return littleEndian(p, 8);
#endif
}

// The text std::to_chars gives a double, for the doubles that have a short
// decimal (a few decimals, magnitude below 2^50: most coordinates): found in
// a few multiplications, as the general algorithm takes several times as
// long.  False leaves the double to std::to_chars.  `text` has room for 40.
bool shortDecimalText(double value, char* text, std::size_t& length);

// The text of the double of these bits, from `texts` or written anew (and
// kept there), copied to `line`; its length.
// The slow half of doubleText: the text written anew, and kept in `slot`.
std::size_t writeDoubleText(uint64_t bits, char* line, DoubleTexts::Slot& slot);

inline std::size_t doubleText(uint64_t bits, char* line, DoubleTexts& texts) {
    DoubleTexts::Slot& slot =
        texts.slots[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - DoubleTexts::kSlotBits)];
    if (slot.bits != bits) return writeDoubleText(bits, line, slot);
    std::memcpy(line, slot.text, sizeof slot.text);
    return slot.length;
}

// A value of fixed size as its text and "\n" in `line` (room for
// kMaxLineChars + 2); its length.
inline std::size_t fixedValueText(ValueType type, const unsigned char* p, char* line,
                                  DoubleTexts& texts) {
    char* last = line + kMaxLineChars;
    std::to_chars_result r{line, std::errc{}};
    switch (type) {
        case ValueType::Double:
            r.ptr = line + doubleText(littleEndian64(p), line, texts);
            break;
        case ValueType::Int16:
            r = std::to_chars(line, last, static_cast<int16_t>(littleEndian(p, 2)));
            break;
        case ValueType::Int32:
            r = std::to_chars(line, last, static_cast<int32_t>(littleEndian(p, 4)));
            break;
        case ValueType::Int64:
            r = std::to_chars(line, last, static_cast<int64_t>(littleEndian(p, 8)));
            break;
        case ValueType::Boolean:
            r = std::to_chars(line, last, unsigned{p[0]});
            break;
        default:
            break;
    }
    r.ptr[0] = '\n';
    r.ptr[1] = '\0';
    return static_cast<std::size_t>(r.ptr - line) + 1;
}

// The longest value of fixed size and the longest code: a pair of fixed
// size that has this many bytes left in the block lies whole in it.
constexpr std::size_t kFixedPairRoom = 3 + 8;

// The place (0 to 7) of the first byte of `word` (little-endian order) that
// ends a string's line, NUL, LF or 0x1A; 8 when there is none.  One test for
// eight bytes, as strings are scanned byte by byte otherwise: in each
// comparison a byte equal to the stop becomes zero, and the exact test of
// zero bytes sets the top bit of exactly those.
inline unsigned firstStopByte(uint64_t word) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kEach = 0x0101010101010101ULL;
    auto zeroBytes = [](uint64_t w) { return ~(((w & kLow7) + kLow7) | w | kLow7); };
    uint64_t stops =
        zeroBytes(word) | zeroBytes(word ^ (kEach * '\n')) | zeroBytes(word ^ (kEach * 0x1A));
    return stops == 0 ? 8 : static_cast<unsigned>(__builtin_ctzll(stops)) / 8;
}

// The common string: its NUL within the block and kMaxLineChars of its start,
// no LF and no 0x1A before it.  The value line is handed on where it lies,
// the NUL made its "\n"; false leaves the string to the slow path.
inline bool takePlainString(BinaryGroupReader& g, std::size_t at, GroupPair& pair) {
    unsigned char* text = g.block + at;
    std::size_t room = g.end - at;
    if (room > kMaxLineChars + 1) room = kMaxLineChars + 1;
    std::size_t n = 0;
    for (;;) {
        if (room - n < 8) {
            while (n < room && text[n] != 0 && text[n] != '\n' && text[n] != 0x1A) ++n;
            break;
        }
        unsigned stop = firstStopByte(littleEndian64(text + n));
        n += stop;
        if (stop < 8) break;
    }
    if (n == room || text[n] != 0) return false;
    text[n] = '\n';
    pair.valueLine = reinterpret_cast<const char*>(text);
    pair.length = n + 1;
    g.pos = at + n + 1;
    return true;
}

// The next pair whose code `wanted(code)` accepts; false at the end of the
// pairs.  Values of pairs that are not wanted are passed over unformatted.
// The width of the codes is a template argument, so that the loop over the
// pairs of a drawing does not test it at every pair (see BinaryGroups).
template <bool Wide, class Wanted>
inline bool nextBinaryPair(BinaryGroupReader& g, Wanted&& wanted, GroupPair& pair) {
    for (;;) {
        if (g.end - g.pos < kFixedPairRoom) {
            if (!takeAnyPair(g, pair)) return false;
            if (wanted(pair.code)) return true;
            continue;
        }
        const unsigned char* p = g.block + g.pos;
        uint32_t code;
        std::size_t at;
        if (Wide) {
            code = uint32_t{p[0]} | uint32_t{p[1]} << 8;
            at = g.pos + 2;
        } else if (p[0] != 255) {
            code = p[0];
            at = g.pos + 1;
        } else {
            code = static_cast<uint32_t>(littleEndian(p + 1, 2));
            at = g.pos + 3;
        }
        ValueType type = valueTypeOf(code);
        pair.code = static_cast<int32_t>(code);
        bool want = wanted(pair.code);
        if (type == ValueType::String) {
            if (takePlainString(g, at, pair)) {
                if (want) return true;
                continue;
            }
        } else if (kFixedBytes[static_cast<unsigned>(type)] != 0) {
            g.pos = at + kFixedBytes[static_cast<unsigned>(type)];
            if (!want) continue;
            char* line = g.reader->line;
            pair.valueLine = line;
            if (type == ValueType::Double) {  // most values: the text found inline
                std::size_t length = doubleText(littleEndian64(g.block + at), line, *g.texts);
                line[length] = '\n';
                line[length + 1] = '\0';
                pair.length = length + 1;
            } else {
                pair.length = fixedValueText(type, g.block + at, line, *g.texts);
            }
            return true;
        }
        // A chunk, an unknown code, a string the fast path leaves.
        if (!takeAnyPair(g, pair)) return false;
        if (want) return true;
    }
}

// The pairs of a drawing whose width of codes is known.
template <bool Wide>
struct BinaryGroups {
    BinaryGroupReader& reader;
};

template <bool Wide, class Wanted>
inline bool nextPair(BinaryGroups<Wide>& g, Wanted&& wanted, GroupPair& pair) {
    return nextBinaryPair<Wide>(g.reader, wanted, pair);
}

template <class Wanted>
inline bool nextPair(BinaryGroupReader& g, Wanted&& wanted, GroupPair& pair) {
    return g.wideCodes ? nextBinaryPair<true>(g, wanted, pair)
                       : nextBinaryPair<false>(g, wanted, pair);
}

}  // namespace dxftzp
