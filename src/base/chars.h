// The character classes of the drawing's and the settings file's lines, as
// the C library's isspace and isdigit give them in the "C" locale.  Any char
// may be given.
#pragma once

namespace dxftzp {

// Blank, tab, LF, vertical tab, form feed or CR.
inline bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// An ASCII letter, a digit or "_": a character that continues a keyword into a longer name.
inline bool isWordChar(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace dxftzp
