#include "dxf/numbers.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/chars.h"

namespace dxftzp {

namespace {

// The blanks before a number, up to a line end: a line that holds only
// blanks is left to the C library, which then finds no number either.  So
// the scan never passes the LF of a line that has one.
const char* skipBlanks(const char* p) {
    // Every blank lies at or below the space: one comparison passes the usual first byte.
    while (static_cast<unsigned char>(*p) <= ' ' && *p != '\n' && isBlank(*p)) ++p;
    return p;
}

// The number of decimal digits from p on, each added to the mantissa; the
// byte after them is left in `stop`, less '0' (as unsigned arithmetic gives it).
inline long digitRun(const char* p, uint64_t& mantissa, unsigned& stop) {
    uint64_t m = mantissa;
    long n = 0;
    unsigned d;
    for (; (d = static_cast<unsigned char>(p[n]) - unsigned{'0'}) <= 9; ++n) m = m * 10 + d;
    mantissa = m;
    stop = d;
    return n;
}

constexpr unsigned kPointAfterDigits = unsigned{'.'} - unsigned{'0'};

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

#if defined(__x86_64__) && defined(LDBL_MANT_DIG) && LDBL_MANT_DIG == 64
#define DXFTZP_EXTENDED_QUOTIENT 1
// Powers of ten that the 64-bit significand of long double holds exactly.
constexpr long double kExactLongPowersOfTen[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                                 1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                                 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L};

// An integer of up to 64 bits and at most 19 decimals (as writers give 16
// decimals and more): both are exact in long double, whose division rounds
// the quotient once to 64 bits.  Rounding that to double gives the
// correctly rounded value unless the quotient lies exactly halfway between
// two doubles (the 11 bits below double precision are 100 0000 0000); only
// then, false.  Under a precision control of 53 bits the division itself
// gives the correctly rounded double, and its lower bits are zero.
bool extendedQuotient(uint64_t mantissa, long decimals, double& v) {
    long double q = static_cast<long double>(mantissa) / kExactLongPowersOfTen[decimals];
    uint64_t significand;
    std::memcpy(&significand, &q, sizeof significand);  // x87 format: the significand comes first
    if ((significand & 0x7FF) == 0x400) return false;
    v = static_cast<double>(q);
    return true;
}
#endif

// Where a plain decimal lies in its line: the digits (and point) from
// `start` to `end`, the sign before them.  `start` is null when the number is
// not a plain decimal.
struct PlainDecimal {
    const char* start = nullptr;
    const char* end = nullptr;
    bool negative = false;
};

// A plain decimal that cannot continue into an exponent, a hex form or more
// digits.  The digits are gathered into an integer on the way (it wraps
// beyond 19 digits, and is then not used); when that integer and the power
// of ten of its decimals are both exact doubles, one division gives the
// correctly rounded value, which is what the C library gives; so does the
// extended quotient for up to 19 digits beyond that.  False for every other
// number, with `plain` telling where a plain decimal lies for from_chars.
// Inline and without a call, so that the reading of a coordinate keeps all
// it needs in the registers a caller does not save.
inline __attribute__((always_inline)) bool quotientDouble(const char* line, double& value,
                                                          PlainDecimal& plain) {
    const char* p = skipBlanks(line);
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    const char* start = p;
    uint64_t mantissa = 0;
    unsigned stop;
    long digits = digitRun(p, mantissa, stop), decimals = 0;
    p += digits;
    if (stop == kPointAfterDigits) {
        ++p;
        decimals = digitRun(p, mantissa, stop);
        p += decimals;
        digits += decimals;
    }
    if (digits == 0) return false;
    char next = *p;
    if (next != '\n' && (next == 'e' || next == 'E' || next == 'x' || next == 'X' || next == '.'))
        return false;
    double v = 0;
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
    if (digits <= 19 && mantissa <= (uint64_t{1} << 53) && decimals <= 22) {
        v = static_cast<double>(mantissa) / kExactPowersOfTen[decimals];
        value = negative ? -v : v;
        return true;
    }
#if defined(DXFTZP_EXTENDED_QUOTIENT)
    if (digits <= 19 && extendedQuotient(mantissa, decimals, v)) {
        value = negative ? -v : v;
        return true;
    }
#endif
#endif
    plain.start = start;
    plain.end = p;
    plain.negative = negative;
    return false;
}

// A plain decimal that quotientDouble leaves, correctly rounded.
bool plainDouble(const PlainDecimal& plain, double& value) {
    if (plain.start == nullptr) return false;
    double v = 0;
    auto result = std::from_chars(plain.start, plain.end, v);
    if (result.ec != std::errc() || result.ptr != plain.end) return false;
    value = plain.negative ? -v : v;
    return true;
}

// The value line as the C library needs it: a NUL-terminated copy, on the
// stack for every line the reader gives.
struct TerminatedCopy {
    char shortText[256];
    std::string longText;
    const char* text;
    TerminatedCopy(const char* from, std::size_t length) {
        if (length < sizeof shortText) {
            std::memcpy(shortText, from, length);
            shortText[length] = '\0';
            text = shortText;
        } else {
            longText.assign(from, length);
            text = longText.c_str();
        }
    }
};

bool scanDouble(const char* line, double& value) {
    double v;
    if (std::sscanf(line, "%lf", &v) != 1) return false;
    value = v;
    return true;
}

bool scanUnsigned(const char* line, uint32_t& value) {
    unsigned v;
    if (std::sscanf(line, "%u", &v) != 1) return false;
    value = v;
    return true;
}

// The plain unsigned form: up to 9 digits after the blanks, no tenth.
bool fastUnsigned(const char* line, uint32_t& value) {
    const char* p = skipBlanks(line);
    if (!isDigit(*p)) return false;
    uint32_t v = 0;
    int n = 0;
    while (isDigit(p[n]) && n < 9) v = v * 10 + static_cast<uint32_t>(p[n++] - '0');
    if (isDigit(p[n])) return false;
    value = v;
    return true;
}

// The C library's reading, for the rare forms the fast paths leave; out of
// line, as the copy takes 256 bytes of stack.
__attribute__((noinline)) bool scanDoubleCopy(const char* text, std::size_t length, double& value) {
    return scanDouble(TerminatedCopy(text, length).text, value);
}

__attribute__((noinline)) bool scanUnsignedCopy(const char* text, std::size_t length,
                                                uint32_t& value) {
    return scanUnsigned(TerminatedCopy(text, length).text, value);
}

// The forms quotientDouble leaves, out of line so that its caller saves no
// registers for them.
__attribute__((noinline)) bool parseOtherDouble(const char* text, std::size_t length,
                                                const PlainDecimal& plain, double& value) {
    return plainDouble(plain, value) || scanDoubleCopy(text, length, value);
}

}  // namespace

bool parseDouble(const char* line, double& value) {
    PlainDecimal plain;
    return quotientDouble(line, value, plain) || plainDouble(plain, value) ||
           scanDouble(line, value);
}

bool parseDouble(const char* text, std::size_t length, double& value) {
    PlainDecimal plain;
    if (quotientDouble(text, value, plain)) return true;
    return parseOtherDouble(text, length, plain, value);
}

bool parseUnsigned(const char* line, uint32_t& value) {
    return fastUnsigned(line, value) || scanUnsigned(line, value);
}

bool parseUnsigned(const char* text, std::size_t length, uint32_t& value) {
    if (fastUnsigned(text, value)) return true;
    return scanUnsignedCopy(text, length, value);
}

int32_t groupCodeOf(const char* text, const char* end) {
    // A NUL, a line end or any other byte stops the digits as the end does.
    const char* p = text;
    while (p != end && isBlank(*p)) ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = (*p++ == '-');
    uint64_t magnitude = 0;
    bool saturated = false;
    constexpr uint64_t kSafe = (UINT64_MAX - 9) / 10;  // below it no digit can overflow
    for (; p != end && isDigit(*p); ++p) {
        unsigned d = static_cast<unsigned>(*p - '0');
        if (magnitude > kSafe && magnitude > (UINT64_MAX - d) / 10) {
            saturated = true;
        } else {
            magnitude = magnitude * 10 + d;
        }
    }
    const uint64_t limit = negative ? (uint64_t{1} << 63) : (uint64_t{1} << 63) - 1;
    if (saturated || magnitude > limit) magnitude = limit;
    uint64_t bits = negative ? (~magnitude + 1) : magnitude;
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

}  // namespace dxftzp
