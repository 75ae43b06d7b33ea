// The TZP file format, as the converter writes it and the reader reads it:
// the record tags, the coordinate range of the grid, the number triple and
// the attribute byte.  Nothing here depends on either side; both take every
// byte and every limit of the format from here.
//
// A number is a triple: three base-100 digits, most significant first, each
// plus 50.  The first digit is kept modulo 256, so a triple holds its value
// modulo kTripleModulus.  A level, colour or point type is one attribute
// byte: the number plus 50, modulo 256.
#pragma once

#include <cstdint>

namespace tzp {

// The record tags, in the order of the file.  Each stands on a line of its own.
constexpr unsigned char kOpeningTag = 0x1A;
constexpr unsigned char kOpeningData = '=';  // the opening record's only data byte
constexpr unsigned char kProjectTag = 0x14;
constexpr unsigned char kFrameTag = 0x15;
constexpr unsigned char kLevelTag = 0x19;
constexpr unsigned char kPointTag = 0x16;
constexpr unsigned char kLineTag = 0x17;
constexpr unsigned char kArcTag = 0x18;
constexpr unsigned char kEndTag = '1';

// The sign flag of an arc record: the flag 1 or 0 plus 50.
constexpr unsigned char kArcNegative = '3';
constexpr unsigned char kArcNotNegative = '2';

// The grid runs from 0 to this, both axes; the frame holds it twice, the
// point records hold it minus y, and the fraction of the scale counts in
// units of 1 / kCoordinateRange.
constexpr uint32_t kCoordinateRange = 65500;
constexpr uint32_t kTripleModulus = 2560000;  // a triple holds its value modulo this
constexpr uint32_t kRecordsPerLine = 30;      // records of a section, then a line break

// Whether b is a digit of a triple or an attribute byte: 0 to 99, plus 50.
inline bool isDigitByte(unsigned char b) {
    return b >= 50 && b <= 149;
}

// Three bytes, most significant digit first.  Digits are taken modulo 256, so
// values of a million and more wrap as the file format has always had them.
inline void encodeTriple(uint32_t n, unsigned char out[3]) {
    uint8_t high = static_cast<uint8_t>(n / 10000);
    uint8_t middle = static_cast<uint8_t>((n - 10000u * high) / 100);
    uint8_t low = static_cast<uint8_t>(n - 10000u * high - 100u * middle);
    out[0] = static_cast<unsigned char>(high + 50);
    out[1] = static_cast<unsigned char>(middle + 50);
    out[2] = static_cast<unsigned char>(low + 50);
}

// The value of a triple, or false when its second or third byte is no digit.
// The first byte is any byte: its digit is taken modulo 256.
inline bool decodeTriple(const unsigned char b[3], uint32_t& value) {
    if (!isDigitByte(b[1]) || !isDigitByte(b[2])) return false;
    uint32_t high = static_cast<uint8_t>(b[0] - 50);
    value = high * 10000u + (b[1] - 50u) * 100u + (b[2] - 50u);
    return true;
}

inline unsigned char attributeByte(uint32_t n) {
    return static_cast<unsigned char>(n + 50);
}

}  // namespace tzp
