#include "dxf/binary_groups.h"

#include <cmath>

namespace dxftzp {

bool startsBinaryForm(TextReader& r) {
    if (r.end == 0 && !readNextBlock(r)) return false;
    return r.blockOffset == 0 && r.pos == 0 && r.end >= kSentinelBytes &&
           std::memcmp(r.block, kBinarySentinel, kSentinelBytes) == 0;
}

BinaryGroupReader startBinaryGroups(TextReader& r, DoubleTexts& texts) {
    BinaryGroupReader g{&r,    &texts, reinterpret_cast<unsigned char*>(r.block), kSentinelBytes,
                        r.end, false};
    // The first pair is 0/SECTION: in the two-byte form the byte after the
    // first is the code's high byte, 0; in the one-byte form it is the "S".
    g.wideCodes = r.end > kSentinelBytes + 1 && g.block[kSentinelBytes + 1] == 0;
    return g;
}

namespace {

// Exact powers of ten, for short decimals of up to kShortDecimals places.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
constexpr int kShortDecimals = 10;
constexpr int kLowestExponent = -16;  // below it every double may take kShortDecimals places
constexpr int kTopExponent = 49;      // from 2^49 on, no double is taken

// For each binary exponent e of a double (2^e <= |value| < 2^(e+1)): the most
// decimal places K with 10^K < 2^(49 - e), so that |value| * 10^K < 2^50 and
// the gap to the next double, 2^(e - 52), times 10^K stays below 1/8.
struct DecimalPlaces {
    int8_t of[kTopExponent - kLowestExponent] = {};
    constexpr DecimalPlaces() {
        for (int e = kLowestExponent; e < kTopExponent; ++e) {
            double limit = 1;
            for (int i = 0; i < kTopExponent - e; ++i) limit *= 2;
            int places = kShortDecimals;
            while (places >= 0 && kPowersOfTen[places] >= limit) --places;
            of[e - kLowestExponent] = static_cast<int8_t>(places);
        }
    }
};
constexpr DecimalPlaces kDecimalPlaces{};

constexpr uint64_t kIntegerPowersOfTen[] = {1,
                                            10,
                                            100,
                                            1000,
                                            10000,
                                            100000,
                                            1000000,
                                            10000000,
                                            100000000,
                                            1000000000,
                                            10000000000,
                                            100000000000,
                                            1000000000000,
                                            10000000000000,
                                            100000000000000,
                                            1000000000000000,
                                            10000000000000000};

// The decimal digits of n < 10^16: from its bit length, and one comparison.
unsigned decimalDigits(uint64_t n) {
    unsigned bitLength = 64 - static_cast<unsigned>(__builtin_clzll(n | 1));
    unsigned digits = (bitLength * 1233) >> 12;  // 1233 / 4096 is just above log10(2)
    return digits + (n >= kIntegerPowersOfTen[digits] ? 1 : 0);
}

// The n digits of `digits` (zeros before them where it has fewer), two at a time.
void writeDigits(char* out, unsigned n, uint64_t digits) {
    static const char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char* q = out + n;
    while (q - out >= 2) {
        unsigned pair = static_cast<unsigned>(digits % 100);
        digits /= 100;
        q -= 2;
        std::memcpy(q, kPairs + 2 * pair, 2);
    }
    if (q > out) *--q = static_cast<char>('0' + digits % 10);
}

enum class Decimal { Written, Longer, Shorter };

// `magnitude` as a decimal of `places` places, written at `text` with its
// trailing zeros dropped; Longer when no decimal of that many places or fewer
// reads back as it, Shorter when its exponent form would be shorter.
Decimal writeDecimal(double magnitude, int places, bool negative, char* text, std::size_t& length) {
    auto digits = static_cast<uint64_t>(magnitude * kPowersOfTen[places] + 0.5);
    if (static_cast<double>(digits) / kPowersOfTen[places] != magnitude) return Decimal::Longer;
    auto k = static_cast<unsigned>(places);
    unsigned count = decimalDigits(digits);
    unsigned integerDigits = count > k ? count - k : 1;
    char* p = text;
    if (negative) *p++ = '-';
    // The digits are written once, then copied as two 16-byte pieces, the
    // integer part and the places (digits beyond them are overwritten or
    // lie after the end): two moves in place of a copy of each length.
    char all[32] = {};
    writeDigits(all, integerDigits + k, digits);
    char* point = p + integerDigits;
    char* end = point;
    std::memcpy(p, all, 16);
    if (k > 0) {
        std::memcpy(point + 1, all + integerDigits, 16);
        *point = '.';
        end = point + 1 + k;
        while (end[-1] == '0') --end;
        if (end[-1] == '.') --end;
    }
    // The exponent form: the significant digits, a point after the first
    // when there are more, and "e+NN" (every exponent here has two digits).
    std::size_t plain = static_cast<std::size_t>(end - p);
    std::size_t significant;
    if (end == point) {  // an integer: its trailing zeros are not significant
        const char* last = end;
        while (last - p > 1 && last[-1] == '0') --last;
        significant = static_cast<std::size_t>(last - p);
    } else if (p[0] != '0') {
        significant = plain - 1;
    } else {  // below 1: the zeros after the point are not significant
        const char* first = point + 1;
        while (*first == '0') ++first;
        significant = static_cast<std::size_t>(end - first);
    }
    if (significant + (significant > 1 ? 1 : 0) + 4 < plain) return Decimal::Shorter;
    length = static_cast<std::size_t>(end - text);
    return Decimal::Written;
}

}  // namespace

// Take K places as kDecimalPlaces gives them, or fewer.  A decimal of k <= K
// places within half a gap of `value` (one that reads back as it) lies
// within 1/16 of value * 10^K once its digits are followed by K - k zeros,
// and the product rounded to double is off by at most 1/16 more: it is the
// integer nearest to that product.  So when a decimal of K places or fewer
// reads back, that integer's division by 10^K, rounded once as reading does,
// gives `value`, and its digits without their trailing zeros are the fewest:
// the text std::to_chars writes (unless its exponent form is shorter).
// Four places are tried first, as most coordinates have no more.
bool shortDecimalText(double value, char* text, std::size_t& length) {
    double magnitude = value < 0 ? -value : value;
    if (value == 0 && std::signbit(value)) return false;
    uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    int exponent = static_cast<int>(bits >> 52) - 1023;  // NaN and infinity: 1024
    if (exponent >= kTopExponent) return false;
    int most =
        exponent < kLowestExponent ? kShortDecimals : kDecimalPlaces.of[exponent - kLowestExponent];
    if (most < 0) return false;
    constexpr int kFirstTry = 4;
    Decimal d = Decimal::Longer;
    if (most > kFirstTry) d = writeDecimal(magnitude, kFirstTry, value < 0, text, length);
    if (d == Decimal::Longer) d = writeDecimal(magnitude, most, value < 0, text, length);
    return d == Decimal::Written;
}

std::size_t writeDoubleText(uint64_t bits, char* line, DoubleTexts::Slot& slot) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    std::size_t length;
    if (!shortDecimalText(value, line, length))
        length = static_cast<std::size_t>(std::to_chars(line, line + 24, value).ptr - line);
    if (length <= DoubleTexts::kLongest) {
        std::memcpy(slot.text, line, sizeof slot.text);
        slot.bits = bits;
        slot.length = static_cast<uint8_t>(length);
    }
    return length;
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
        std::size_t span =
            nul != nullptr
                ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - start)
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
            if (read) pair.length = fixedValueText(type, bytes, line, *g.texts);
        }
    }
    if (!read) return endPairs(g, BinaryFault::CutOff, start);
    pair.code = static_cast<int32_t>(code);
    pair.valueLine = line;
    return true;
}

}  // namespace dxftzp
