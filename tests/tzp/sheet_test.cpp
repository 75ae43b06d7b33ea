// The sheet of both forms: the encoded file's records as they are, and the
// text listing read back (its records, and the listings it refuses with the
// byte and line where reading stops).
#include "tzp/sheet.h"

#include <gtest/gtest.h>

#include <string>

#include "tzp/svg_picture.h"

namespace {

// Two points, two lines and one arc; the second line runs from a point to itself. The rows start
// at bytes 0, 10, 45, 80, 90, 115, 140 and 154 and the text ends at 178. The offsets expected from
// the refusals below are counted this way, so a changed column width shifts them. The escape \x94
// is ö in the DOS code pages 437 and 850, and it ends before the g because g is no hex digit.
const std::string kListing =
    "* Punkte\r\n"
    "    0 00 05      0.500    -12.250\r\n"
    "    1 00 00      1.000      3.000\r\n"
    "* Linien\r\n"
    "    0  1  2     0     1\r\n"
    "    1  3  1     1     1\r\n"
    "* Kreisb\x94gen\r\n"
    "    0     1      2.500\r\n";

TEST(Sheet, EncodedFileKeepsItsRecords) {
    tzp::Drawing d;
    d.project = "PLAN";
    // The last two numbers make up the scale: 65 whole and 32750 out of 65500, which is one half,
    // so 65.5 is expected below.
    d.frame = {65500, 65500, 65, 32750};
    d.levels = {{1, 7, "WAND"}};
    d.points = {{3, 10, 20}, {0, 30, 40}};
    d.lines = {{1, 0, 1}, {1, 1, 1}};
    d.arcs = {{1, -7}};
    tzp::Sheet s = tzp::sheetOf(d);
    EXPECT_EQ(s.form, tzp::SheetForm::Encoded);
    EXPECT_FALSE(s.hasLineTypes());
    EXPECT_EQ(s.project, "PLAN");
    EXPECT_DOUBLE_EQ(s.scale, 65.5);
    ASSERT_EQ(s.points.size(), 2u);
    EXPECT_EQ(s.points[0].type, 3u);
    EXPECT_EQ(s.points[1].x, 30);
    EXPECT_EQ(s.points[1].y, 40);
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[1].from, 1u);
    ASSERT_EQ(s.arcs.size(), 1u);
    // The sign belongs to the record and has to come through unchanged.
    EXPECT_EQ(s.arcs[0].value, -7);
}

TEST(Sheet, ListingGivesTheSameRecords) {
    tzp::Sheet s;
    tzp::ReadError e;
    ASSERT_TRUE(tzp::looksLikeListing(kListing));
    ASSERT_TRUE(tzp::decodeListing(kListing, s, e)) << e.offset << ": " << e.reason;
    EXPECT_EQ(s.form, tzp::SheetForm::Listing);
    EXPECT_TRUE(s.hasLineTypes());
    ASSERT_EQ(s.points.size(), 2u);
    EXPECT_EQ(s.points[0].type, 5u);
    EXPECT_DOUBLE_EQ(s.points[0].y, 0.5);  // y stands before x
    EXPECT_DOUBLE_EQ(s.points[0].x, -12.25);
    ASSERT_EQ(s.lines.size(), 2u);
    // A line row holds index, level, line type, start and end: 0 1 2 0 1 gives level 1, line type
    // 2 and the points 0 and 1.
    EXPECT_EQ(s.lines[0].level, 1u);
    EXPECT_EQ(s.lines[0].lineType, 2u);
    EXPECT_EQ(s.lines[1].from, 1u);
    EXPECT_EQ(s.lines[1].to, 1u);
    ASSERT_EQ(s.arcs.size(), 1u);
    EXPECT_EQ(s.arcs[0].line, 1u);
    EXPECT_DOUBLE_EQ(s.arcs[0].value, 2.5);

    // An empty drawing, LF line ends (a listing copied on another system), wide indices.
    std::string lf;
    for (char c : kListing)
        if (c != '\r') lf += c;
    // The first text has the three titles and no rows: a section may be empty, but its title has
    // to be there.
    const char* const good[] = {"* Punkte\r\n* Linien\r\n* Kreisb\x94gen\r\n", lf.c_str()};
    // The sheet still holds the records read above, so reading into a used sheet has to succeed as
    // well.
    for (const char* text : good) EXPECT_TRUE(tzp::decodeListing(text, s, e)) << e.reason;
    EXPECT_FALSE(tzp::looksLikeListing("\x1A\r\n=\r\n"));
}

TEST(Sheet, ListingRefusesWhatDxfTzpDoesNotWrite) {
    // Only the first match is replaced, so a pattern has to be long enough to hit the intended
    // row. If it does not occur, find gives npos and replace throws std::out_of_range, so a case
    // cannot quietly test the unchanged listing.
    auto replaced = [](const std::string& from, const std::string& to) {
        std::string s = kListing;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const struct {
        const char* name;
        std::string text;
        // Where reading stops: at the start of the refused field, at the start of the row for a
        // wrong title, or at the end of a text that is cut short. The third row starts at 45 and
        // its index is right-aligned in 5 columns, so the wrong index 2 stands at 49. For a
        // missing field it is the place after the last one read, 45 + 22 = 67.
        std::size_t offset;
        const char* reason;
    } cases[] = {
        {"no title", "    0 00 05 1.000 1.000\r\n", 0,
         "Zeile 1: Überschrift \"* Punkte…\" erwartet"},
        {"cut after the points", kListing.substr(0, kListing.find("* Linien")), 80,
         "Zeile 4: die Datei endet vor der Überschrift Linien…"},
        {"no line end", kListing.substr(0, kListing.size() - 2), 176,
         "Zeile 8: die Datei endet ohne Zeilenende"},
        {"index out of order", replaced("    1 00 00", "    2 00 00"), 49,
         "Zeile 3: Punktnummer 2 statt 1"},
        {"a field missing", replaced("      3.000\r\n", "\r\n"), 67, "Zeile 3: x-Koordinate fehlt"},
        {"a field too many", replaced("3.000\r\n", "3.000 7\r\n"), 79,
         "Zeile 3: weitere Zeichen nach dem letzten Feld"},
        {"no decimal", replaced("-12.250", "    nan"), 40,
         "Zeile 2: x-Koordinate ist keine Dezimalzahl: nan"},
        {"no fraction", replaced("-12.250", "   -12."), 39,
         "Zeile 2: x-Koordinate ist keine Dezimalzahl: -12."},
        {"type beyond a byte", replaced(" 05 ", " 256"), 19,
         "Zeile 2: Punktart ist größer als 255: 256"},
        {"a point that is not there", replaced("     0     1\r\n", "     0     2\r\n"), 112,
         "Zeile 5: Endpunkt 2 gibt es nicht (2 Punkte)"},
        {"an arc of a line that is not there",
         replaced("    0     1      2.5", "    0     2      2.5"), 164,
         "Zeile 8: Linie des Bogens 2 gibt es nicht (2 Linien)"},
        {"arcs out of order", kListing + "    1     1      2.500\r\n", 188,
         "Zeile 9: Linie des Bogens 1 folgt nicht auf die des vorigen Bogens (1)"},
        {"a title in UTF-8", replaced("Kreisb\x94gen", "Kreisbögen"), 140,
         "Zeile 7: Überschrift \"* Kreisb…\" erwartet"},
    };
    for (const auto& c : cases) {
        tzp::Sheet s;
        tzp::ReadError e;
        EXPECT_FALSE(tzp::decodeListing(c.text, s, e)) << c.name;
        EXPECT_EQ(e.offset, c.offset) << c.name;
        EXPECT_EQ(e.reason, c.reason) << c.name;
    }
}

// Damaged listings: every byte replaced by bytes that change a field's
// meaning.  Reading stops within the bytes, and a listing that is read has
// every index in range and gives a whole picture.
TEST(Sheet, DamagedListingsAreReadSafely) {
    // 178 positions times 8 bytes give 1424 texts. Where the new byte equals the old one the
    // listing stays whole, so the branch for accepted listings is reached too. A zero byte does
    // not shorten a std::string.
    for (std::size_t i = 0; i < kListing.size(); ++i) {
        for (char c : {'\0', ' ', '-', '.', '9', '\n', '*', 'e'}) {
            std::string damaged = kListing;
            damaged[i] = c;
            tzp::Sheet s;
            tzp::ReadError e;
            if (!tzp::decodeListing(damaged, s, e)) {
                // Equality is allowed, because a text that ends too early is refused at an offset
                // equal to its size.
                ASSERT_LE(e.offset, damaged.size());
                continue;
            }
            for (const tzp::SheetLine& l : s.lines)
                ASSERT_TRUE(l.from < s.points.size() && l.to < s.points.size());
            for (std::size_t k = 0; k < s.arcs.size(); ++k) {
                ASSERT_LT(s.arcs[k].line, s.lines.size());
                if (k > 0) {
                    // Strictly ascending, which also means that a line carries at most one arc.
                    ASSERT_GT(s.arcs[k].line, s.arcs[k - 1].line);
                }
            }
            std::string svg = tzp::renderSvg(s);
            // The last 7 characters are the closing tag and its line end, so a picture broken off
            // midway fails here.
            ASSERT_EQ(svg.compare(svg.size() - 7, 7, "</svg>\n"), 0);
        }
    }
}

}  // namespace
