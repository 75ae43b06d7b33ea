/*
 * Turns text bytes of uncertain encoding into UTF-8 fit for XML, and formats numbers compactly for
 * it. Typed bytes are decoded strictly as UTF-8 first and read as Windows-1252 only when that
 * fails; both ways meet in one encoder and put U+FFFD in place of control characters other than
 * tab. Escaping is a separate step that neither decodes nor filters, so it belongs after the
 * decoding. Counting and shortening rely on valid UTF-8, since they recognise characters by their
 * lead bytes alone.
 */
#include "tzp/svg_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tzp {

namespace {

// Expects a code point already checked by the caller, as surrogates and values above 0x10FFFF are
// not refused here. U+20AC, for example, takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A character that XML 1.0 allows and that shows as something.
bool isShownCharacter(uint32_t cp) {
    if (cp < 0x20) return cp == '\t';
    if (cp == 0x7F || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return false;
    return cp <= 0x10FFFF;
}

// Decodes UTF-8 strictly (no overlong forms, no surrogates); false when the bytes are not UTF-8.
bool decodeUtf8(std::string_view s, std::string& out) {
    // When the result is false, out may hold the part decoded before the bad byte, so the caller
    // must discard it.
    out.clear();
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        uint32_t cp, lowest;
        if (c < 0x80)
            n = 0, cp = c, lowest = 0;
        else if ((c & 0xE0) == 0xC0)
            n = 1, cp = c & 0x1F, lowest = 0x80;
        else if ((c & 0xF0) == 0xE0)
            n = 2, cp = c & 0x0F, lowest = 0x800;
        else if ((c & 0xF8) == 0xF0)
            n = 3, cp = c & 0x07, lowest = 0x10000;
        else
            return false;
        // Since i < s.size(), the subtraction cannot wrap; a sequence cut off by the end of the
        // text fails here, before its bytes are read.
        if (s.size() - i - 1 < n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // The bytes C0 80 give cp = 0, below the lowest value 0x80 for two bytes, and are refused
        // as overlong.
        if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        // A valid but unshowable character is replaced, not treated as a failure, so one control
        // character doesn't send the whole text to Windows-1252.
        appendUtf8(out, isShownCharacter(cp) ? cp : 0xFFFD);
        i += n + 1;
    }
    return true;
}

}  // namespace

std::string windows1252ToUtf8(std::string_view bytes) {
    // 0x80 to 0x9F; 0 where Windows-1252 has no character.
    static const uint16_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    for (char byte : bytes) {
        auto c = static_cast<unsigned char>(byte);
        uint32_t cp = c;
        if (c >= 0x80 && c <= 0x9F) cp = kHigh[c - 0x80];
        // Zero covers both a NUL byte and the gaps in the table.
        if (cp == 0 || (c < 0x20 && c != '\t') || c == 0x7F) cp = 0xFFFD;
        appendUtf8(out, cp);
    }
    return out;
}

std::string typedText(std::string_view bytes) {
    std::string text;
    // A lone E9 announces two more bytes that don't follow, so it fails as UTF-8 and becomes "é"
    // through Windows-1252. Pure ASCII reads the same either way.
    if (decodeUtf8(bytes, text)) return text;
    return windows1252ToUtf8(bytes);
}

std::string xmlEscape(std::string_view s) {
    std::string out;
    // Going byte by byte is enough: in UTF-8 the bytes of a multi-byte character are all 0x80 or
    // above and never match these five.
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

// Coordinates make up most of a picture (a large drawing has a hundred
// thousand of them): integer digits instead of snprintf take a tenth of the time.
void appendNumber(std::string& out, double v) {
    // Rounding once to whole hundredths lets the rest work on integers: 12.5 becomes 1250 and is
    // written "12.5", 3.07 becomes 307 and "3.07", 4 becomes "4".
    double hundredths = std::round(v * 100);
    if (!(std::fabs(hundredths) < 1e15)) {  // beyond any picture; NaN too
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", std::isfinite(v) ? v : 0.0);
        out += text;
        return;
    }
    auto n = static_cast<int64_t>(hundredths);
    // The sign is taken after rounding, so -0.004 gives "0" and not "-0".
    if (n < 0) out += '-', n = -n;
    char digits[24];
    int len = 0;
    auto whole = static_cast<uint64_t>(n / 100);
    // The loop runs at least once, so 0.5 keeps its leading zero. Digits come out lowest first and
    // are appended in reverse.
    do {
        digits[len++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    while (len > 0) out += digits[--len];
    auto fraction = static_cast<int>(n % 100);
    if (fraction != 0) {
        out += '.';
        out += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
    }
}

std::string number(double v) {
    std::string s;
    appendNumber(s, v);
    return s;
}

std::size_t characterCount(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::string shortened(const std::string& utf8, std::size_t characters) {
    if (characterCount(utf8) <= characters) return utf8;
    std::size_t kept = 0, i = 0;
    for (; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            // The ellipsis counts as one of the characters: "Straße" shortened to 4 gives "Str…".
            // The loop stops on a lead byte, so the cut never splits a character.
            if (kept + 1 == characters) break;
            ++kept;
        }
    }
    return utf8.substr(0, i) + "…";
}

}  // namespace tzp
