// The two code pages of the program's texts, and their conversion to UTF-8
// for a console that shows UTF-8.
//
// Nearly every text is Windows-1252 (ä = 0xE4, ö = 0xF6, ü = 0xFC); three
// texts of the output writer are code page 850 (ö = 0x94, ß = 0xE1).  Bytes
// below 0x80 are ASCII in both and stay as they are.  The five bytes that
// Windows-1252 leaves undefined become the control characters of the same
// number.  Any byte may be given.
#pragma once

#include <string>
#include <string_view>

namespace dxftzp {

enum class CodePage : unsigned char { Windows1252, Cp850 };

// Appends `text`, taken in code page `page`, to `out` in UTF-8.
void appendUtf8(std::string& out, std::string_view text, CodePage page);

}  // namespace dxftzp
