// The texts and numbers of the preview: names from the file as UTF-8, markup
// escaped, coordinates to two decimals, texts cut to a column.
#include "tzp/svg_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SvgText, Windows1252BecomesUtf8AndMarkupIsEscaped) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"WAND 1", "WAND 1"},
        {"M\xD6"
         "BEL",
         "MÖBEL"},
        {"\x80 \x8A \x9F \xFF", "€ Š Ÿ ÿ"},
        {"a\x81"
         "b\x01"
         "c\x7F",
         "a\uFFFDb\uFFFDc\uFFFD"},  // no character in Windows-1252, controls
    };
    for (const auto& c : cases) EXPECT_EQ(tzp::windows1252ToUtf8(c.in), c.out) << c.in;
    EXPECT_EQ(tzp::xmlEscape("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d&apos;");
}

TEST(SvgText, NumbersToTwoDecimals) {
    const struct {
        double in;
        const char* out;
    } cases[] = {
        {0, "0"},
        {-0.001, "0"},
        {12.5, "12.5"},
        {-3.456, "-3.46"},
        {0.125, "0.13"},
        {1199.999, "1200"},
        {65500, "65500"},
        {-0.3, "-0.3"},
        {1e20, "100000000000000000000.00"},  // beyond any picture, still a number
    };
    for (const auto& c : cases) EXPECT_EQ(tzp::number(c.in), c.out) << c.in;
    EXPECT_EQ(tzp::shortened("MÖBEL", 3), "MÖ…");
    EXPECT_EQ(tzp::shortened("MÖBEL", 5), "MÖBEL");
}

}  // namespace
