// The texts and numbers of the SVG preview: names from the file as UTF-8,
// markup escaped, and coordinates written short and fast.
//
// Any bytes may be given, and any double: a number that is not finite is
// written as 0, one beyond any picture as printf writes it.  The counting
// and cutting of text take the UTF-8 that these functions give.
#pragma once

#include <string>
#include <string_view>

namespace tzp {

// Windows-1252 bytes as UTF-8; bytes that stand for no character there and
// control characters become U+FFFD.
std::string windows1252ToUtf8(std::string_view bytes);

// A name as typed: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252.
std::string typedText(std::string_view bytes);

// The text with & < > " ' written as XML character references.
std::string xmlEscape(std::string_view utf8);

// The number to two decimals, trailing zeros dropped ("12.5", "-3", "0").
void appendNumber(std::string& out, double v);
std::string number(double v);

// The number of characters (code points) of UTF-8 text.
std::size_t characterCount(std::string_view utf8);

// UTF-8 text cut to at most `characters` code points (at least 1), "…" at the cut.
std::string shortened(const std::string& utf8, std::size_t characters);

}  // namespace tzp
