// The program's two code pages in UTF-8.
#include "base/code_pages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dxftzp::CodePage;

// appendUtf8 adds to the end of its target, so the helper starts from an empty string.
std::string utf8(const std::string& text, CodePage page) {
    std::string out;
    dxftzp::appendUtf8(out, text, page);
    return out;
}

TEST(CodePages, TextsInUtf8) {
    struct Case {
        const char* purpose;
        std::string text;
        CodePage page;
        std::string expected;
    };
    // The same byte differs by page: 0x80 is the euro sign (E2 82 AC) in Windows-1252 but a
    // capital C with cedilla (C3 87) in code page 850. The undefined 0x81 becomes U+0081, thus C2
    // 81. The texts with a NUL are built with an explicit length of 3, because a plain literal
    // would end at the NUL.
    const Case cases[] = {
        {"ASCII stays", "Lese DXF-Datei %s.DXF\n", CodePage::Windows1252,
         "Lese DXF-Datei %s.DXF\n"},
        {"umlauts of Windows-1252", "\xE4\xF6\xFC\xC4\xD6\xDC\xDF", CodePage::Windows1252,
         "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F"},
        {"Windows-1252 0x80..0x9F", "\x80\x84\x9F", CodePage::Windows1252,
         "\xE2\x82\xAC\xE2\x80\x9E\xC5\xB8"},
        {"undefined Windows-1252 bytes become controls", "\x81\x9D", CodePage::Windows1252,
         "\xC2\x81\xC2\x9D"},
        {"Latin-1 half at both ends", "\xA0\xFF", CodePage::Windows1252, "\xC2\xA0\xC3\xBF"},
        {"code page 850 umlauts",
         "B\x94gen Dateigr\x94\xE1"
         "e \x81\x84\x8E\x99\x9A",
         CodePage::Cp850,
         "B\xC3\xB6gen Dateigr\xC3\xB6\xC3\x9F"
         "e \xC3\xBC\xC3\xA4\xC3\x84\xC3\x96\xC3\x9C"},
        {"code page 850 box drawing and its ends", std::string("\x80\xB0\xC9\xFE\xFF"),
         CodePage::Cp850, "\xC3\x87\xE2\x96\x91\xE2\x95\x94\xE2\x96\xA0\xC2\xA0"},
        {"a NUL stays", std::string("a\0b", 3), CodePage::Cp850, std::string("a\0b", 3)},
    };
    // One call per case, with `purpose` naming the failing one.
    for (const Case& c : cases) EXPECT_EQ(utf8(c.text, c.page), c.expected) << c.purpose;
}

}  // namespace
