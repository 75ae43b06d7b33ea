// Number fields of drawing and settings lines, read exactly as the C
// library's formatted input reads them.
//
// Every function takes a NUL-terminated line.  The plain forms that make up
// almost every real drawing (blanks, a sign, decimal digits, a point) take a
// fast path; everything else (exponents, "inf", "nan", hexadecimal forms,
// overflow) goes to the C library itself, so the result is always the one
// of sscanf.
#pragma once

#include <cstdint>

namespace dxftzp {

// sscanf(line, "%lf", &value): true when a number was assigned.
bool parseDouble(const char* line, double& value);

// sscanf(line, "%u", &value): true when a number was assigned.
bool parseUnsigned(const char* line, uint32_t& value);

// A group code line: blanks skipped, an optional sign and decimal digits
// taken, the rest ignored; no digits give 0.  Out-of-range values keep the
// low 32 bits of the saturated 64-bit value, as atoi does here.
int32_t parseGroupCode(const char* line);

// Rounds toward zero to a signed 32-bit integer: the low 32 bits of the
// 64-bit truncation, 0 for NaN, infinities and values beyond 64 bits.
int32_t trunc32(double v);

}  // namespace dxftzp
