// Number fields of drawing and settings lines, read exactly as the C
// library's formatted input reads them.
//
// The line-taking functions take a NUL-terminated line.  The plain forms that make up
// almost every real drawing (blanks, a sign, decimal digits, a point) take a
// fast path; everything else (exponents, "inf", "nan", hexadecimal forms,
// overflow) goes to the C library itself, so the result is always the one
// of sscanf.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dxftzp {

// sscanf(line, "%lf", &value): true when a number was assigned.
bool parseDouble(const char* line, double& value);

// sscanf(line, "%u", &value): true when a number was assigned.
bool parseUnsigned(const char* line, uint32_t& value);

// The same for a value line as the handlers get it, which need not be
// NUL-terminated: the `length` bytes at `text` are the line, and either one
// of them is its LF or text[length] is a NUL.  Nothing beyond that byte is
// read; the C library, where it is needed, reads a NUL-terminated copy.
bool parseDouble(const char* text, std::size_t length, double& value);
bool parseUnsigned(const char* text, std::size_t length, uint32_t& value);

// A group code line: blanks skipped, an optional sign and decimal digits
// taken, the rest ignored; no digits give 0.  Out-of-range values keep the
// low 32 bits of the saturated 64-bit value, as atoi does here.  The line is
// the `span` bytes at `text`, its line end (or the NUL of a line without
// one) at text[span]; nothing beyond is read.
int32_t parseGroupCode(const char* text, std::size_t span);

// The slow half of parseGroupCode: any code line as the bytes from `text` to `end`.
int32_t groupCodeOf(const char* text, const char* end);

// The usual code line, three columns with the digits right-aligned ("  0",
// " 10", "100") and then its line end (a CR before it, on the read block), is
// read here; the length alone rules out a fourth digit.  Any other goes to
// groupCodeOf.
inline int32_t parseGroupCode(const char* text, std::size_t span) {
    if (span == 3 || (span == 4 && text[3] == '\r')) {
        unsigned hundreds = static_cast<unsigned char>(text[0]) - unsigned{'0'};
        unsigned tens = static_cast<unsigned char>(text[1]) - unsigned{'0'};
        unsigned units = static_cast<unsigned char>(text[2]) - unsigned{'0'};
        if (units <= 9) {
            if (text[0] == ' ') {
                if (text[1] == ' ') return static_cast<int32_t>(units);
                if (tens <= 9) return static_cast<int32_t>(tens * 10 + units);
            } else if (hundreds <= 9 && tens <= 9) {
                return static_cast<int32_t>(hundreds * 100 + tens * 10 + units);
            }
        }
    }
    return groupCodeOf(text, text + span);
}

}  // namespace dxftzp
