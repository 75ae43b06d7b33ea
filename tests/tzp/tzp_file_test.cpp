// The TZP reader on files put together byte by byte: a complete small file,
// the files it refuses (with the byte where it stops), and its safety on
// damaged bytes.
#include "tzp/tzp_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tzp/format.h"
#include "tzp/sheet.h"
#include "tzp/svg_picture.h"

namespace {

// ---- building files ---------------------------------------------------------

std::string t(uint32_t n) {
    unsigned char b[3];
    // The triples come from the project's own encoder, so these tests check the reader against it
    // and not against a second copy of the encoding.
    tzp::encodeTriple(n, b);
    // The length is passed because a byte of value 0 would otherwise end the string early.
    return std::string(reinterpret_cast<char*>(b), 3);
}

std::string a(uint32_t n) {
    // A one-byte number is stored with 50 added: 0 becomes '2' and 99 becomes byte 149. The
    // largest number that fits is 205, and a byte below 50 is no digit, which some of the refused
    // files use.
    return std::string(1, static_cast<char>(n + 50));
}

// With the defaults this gives 32 bytes, and offsets in the refused files count on that; a longer
// project name shifts them. The scale is whole + fraction / 65500, here 65 + 32750 / 65500 = 65.5.
std::string head(const std::string& project = "PLAN", uint32_t whole = 65,
                 uint32_t fraction = 32750) {
    return "\x1A\r\n=\r\n\x14\r\n" + project + "\r\n\x15\r\n" + t(65500) + t(65500) + t(whole) +
           t(fraction) + "\r\n";
}

std::string point(uint32_t type, uint32_t x, uint32_t y) {
    // The file counts y from the opposite edge, so y = 200 is written as 65300. A y above 65500
    // would wrap around in the unsigned subtraction, so a test of such a value has to write the
    // triple itself.
    return a(type) + t(x) + t(65500 - y);
}
std::string line(uint32_t level, uint32_t from, uint32_t to) {
    // Both ends are positions in the point list, counted from 0. They are not checked here, so a
    // test can name a point that does not exist.
    return a(level) + t(from) + t(to);
}
std::string arc(uint32_t lineIndex, int32_t value) {
    // The sign is a byte of its own in front of the magnitude: arc(2, -120) gives t(2), '3',
    // t(120), seven bytes like a point or a line.
    return t(lineIndex) + (value < 0 ? "3" : "2") + t(value < 0 ? -value : value);
}

// Records of one section, a line break after every 30th.
std::string records(const std::vector<std::string>& rs) {
    std::string s;
    // A multiple of 30 leaves a break at the end, and the break that callers put before the next
    // tag then makes an empty line. With 29 or 31 records there is no such empty line.
    for (std::size_t i = 0; i < rs.size(); ++i) s += rs[i] + ((i + 1) % 30 == 0 ? "\r\n" : "");
    return s;
}

// The first break ends the line of the last record; the end record itself is the '1' with its own
// break.
const std::string kEnd = "\r\n1\r\n";

// Levels WAND and a Windows-1252 name; three points; a line, a circle, a bent line.
std::string smallFile() {
    return head() + "\x19\r\n" + a(1) + a(7) + "WAND\r\n" + a(2) + a(5) +
           "M\xD6"
           "BEL\r\n" +
           "\x16\r\n" + records({point(0, 0, 0), point(3, 65500, 65500), point(99, 100, 200)}) +
           "\r\n\x17\r\n" + records({line(1, 0, 1), line(2, 2, 2), line(1, 1, 2)}) +
           "\r\n\x18\r\n" + records({arc(1, 300), arc(2, -120)}) + kEnd;
}

// ---- complete files ---------------------------------------------------------

TEST(TzpFile, DecodesEveryRecordOfASmallFile) {
    tzp::Drawing d;
    tzp::ReadError e;
    ASSERT_TRUE(tzp::decodeTzp(smallFile(), d, e)) << e.offset << ": " << e.reason;
    EXPECT_EQ(d.project, "PLAN");
    EXPECT_EQ(d.frame.scaleWhole, 65u);
    EXPECT_EQ(d.frame.scaleFraction, 32750u);
    EXPECT_DOUBLE_EQ(tzp::scaleOf(d.frame), 65.5);
    ASSERT_EQ(d.levels.size(), 2u);
    EXPECT_EQ(d.levels[1].level, 2u);
    EXPECT_EQ(d.levels[1].colour, 5u);
    // The reader keeps the bytes of the name as they stand in the file; it does not convert them
    // to UTF-8.
    EXPECT_EQ(d.levels[1].name,
              "M\xD6"
              "BEL");
    ASSERT_EQ(d.points.size(), 3u);
    EXPECT_EQ(d.points[1].type, 3u);
    EXPECT_EQ(d.points[1].x, 65500u);
    // This y was written as 0, so the check fails if the reader does not turn the axis back.
    EXPECT_EQ(d.points[1].y, 65500u);
    EXPECT_EQ(d.points[2].type, 99u);
    EXPECT_EQ(d.points[2].y, 200u);
    ASSERT_EQ(d.lines.size(), 3u);
    EXPECT_EQ(d.lines[2].level, 1u);
    EXPECT_EQ(d.lines[2].from, 1u);
    EXPECT_EQ(d.lines[2].to, 2u);
    ASSERT_EQ(d.arcs.size(), 2u);
    EXPECT_EQ(d.arcs[0].line, 1u);
    EXPECT_EQ(d.arcs[0].value, 300);
    EXPECT_EQ(d.arcs[1].value, -120);
}

TEST(TzpFile, DecodesTheSmallestFileAndFullLinesOfThirty) {
    tzp::Drawing d;
    tzp::ReadError e;
    // No levels, no points: an empty line between the point tag and the end record.
    ASSERT_TRUE(tzp::decodeTzp(head() + "\x19\r\n\x16\r\n" + kEnd, d, e)) << e.reason;
    EXPECT_TRUE(d.points.empty() && d.levels.empty() && d.lines.empty());

    // These counts lie around the break after 30 records: just before it, on it, just after it,
    // and on the second one. The same drawing is decoded into again, so the sizes also show that
    // earlier records do not pile up.
    for (std::size_t n : {29u, 30u, 31u, 60u}) {
        std::vector<std::string> pts, lns;
        for (uint32_t i = 0; i < n; ++i)
            pts.push_back(point(0, i, i)), lns.push_back(line(1, i, 0));
        std::string file =
            head() + "\x19\r\n\x16\r\n" + records(pts) + "\r\n\x17\r\n" + records(lns) + kEnd;
        ASSERT_TRUE(tzp::decodeTzp(file, d, e)) << n << ": byte " << e.offset << ": " << e.reason;
        EXPECT_EQ(d.points.size(), n);
        EXPECT_EQ(d.lines.size(), n);
        EXPECT_EQ(d.points.back().x, n - 1);
    }
}

// ---- refused files ----------------------------------------------------------

struct Refused {
    const char* what;
    std::string bytes;
    std::size_t offset;
    const char* reason;  // a part of the message
};

TEST(TzpFile, RefusesWhatTheConverterNeverWritesAtTheRightByte) {
    const std::string h = head();  // 32 bytes
    const std::string lv = h + "\x19\r\n";
    const std::string pts = lv + "\x16\r\n" + point(0, 1, 1) + point(0, 2, 2);  // points end at 52
    // The offset is that of the wrong field, not of its record. For the line to a missing point,
    // 52 bytes of points, a break of 2 and a tag of 3 lead to 57; level and first end take 4 more,
    // so 61. In the case without a break, 30 points of 7 bytes are 210, cut there to drop the
    // break, and 38 + 210 = 248.
    const Refused cases[] = {
        {"text listing", "* Punkte\r\n* Linien\r\n* Kreisb\x94gen\r\n", 0, "Textausgabe"},
        {"empty file", "", 0, "endet vorzeitig"},
        {"other opening", "\x1A\r\n>\r\n", 3, "'='"},
        {"project without line end", "\x1A\r\n=\r\n\x14\r\nPLAN", 13, "Projektname"},
        {"other range", "\x1A\r\n=\r\n\x14\r\nP\r\n\x15\r\n" + t(40000), 15,
         "Koordinatenbereich x ist 40000"},
        {"fraction of a whole",
         "\x1A\r\n=\r\n\x14\r\nP\r\n\x15\r\n" + t(65500) + t(65500) + t(1) + t(65500), 24,
         "Bruchteil"},
        {"level no digit", lv + "\xFF" + a(1) + "X\r\n", 35, "Ebene"},
        {"colour no digit",
         lv + a(1) +
             "\x0D"
             "X\r\n",
         36, "Farbe"},
        {"point type no digit", lv + "\x16\r\n\x20" + t(0) + t(0), 38, "Punktart"},
        {"x beyond the grid", lv + "\x16\r\n" + a(0) + t(65501) + t(0), 39, "x-Koordinate 65501"},
        {"y beyond the grid", lv + "\x16\r\n" + a(0) + t(0) + t(70000), 42, "y-Koordinate 70000"},
        {"no break after 30",
         lv + "\x16\r\n" + records(std::vector<std::string>(30, point(0, 1, 1))).substr(0, 210) +
             point(0, 1, 1),
         248, "30"},
        {"unknown tag", pts + "\r\n\x19\r\n", 54, "0x19"},
        {"arcs without lines", pts + "\r\n\x18\r\n" + arc(0, 1) + kEnd, 54, "ohne Linienabschnitt"},
        {"empty line section", pts + "\r\n\x17\r\n" + kEnd, 57, "leer"},
        {"line to a missing point", pts + "\r\n\x17\r\n" + line(1, 0, 2) + kEnd, 61,
         "Endpunkt 2 gibt es nicht"},
        {"arc on a missing line",
         pts + "\r\n\x17\r\n" + line(1, 0, 1) + "\r\n\x18\r\n" + arc(1, 5) + kEnd, 69,
         "Linie des Bogens 1"},
        {"arcs out of order",
         pts + "\r\n\x17\r\n" + line(1, 0, 1) + line(1, 1, 0) + "\r\n\x18\r\n" + arc(1, 5) +
             arc(0, 5) + kEnd,
         83, "folgt nicht"},
        {"other sign",
         pts + "\r\n\x17\r\n" + line(1, 0, 1) + "\r\n\x18\r\n" + t(0) + "4" + t(5) + kEnd, 72,
         "Vorzeichen"},
        {"lines twice", pts + "\r\n\x17\r\n" + line(1, 0, 1) + "\r\n\x17\r\n", 66, "0x18 oder '1'"},
        {"bytes after the end", pts + kEnd + "x", 57, "nach dem Endesatz"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        tzp::Drawing d;
        tzp::ReadError e;
        // EXPECT and not ASSERT, so that offset and reason are still reported when a file is
        // wrongly accepted.
        EXPECT_FALSE(tzp::decodeTzp(c.bytes, d, e));
        EXPECT_EQ(e.offset, c.offset) << e.reason;
        EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.reason;
    }
}

TEST(TzpFile, RefusesEveryShortenedFileWithinItsBytes) {
    std::string file = smallFile();
    // The loop stops before the full length, because the complete file is valid; even a file that
    // lacks just its last byte must be refused.
    for (std::size_t n = 0; n < file.size(); ++n) {
        tzp::Drawing d;
        tzp::ReadError e;
        ASSERT_FALSE(tzp::decodeTzp(std::string_view(file).substr(0, n), d, e)) << n;
        // An offset equal to n is allowed: it is where the reader finds that the next byte is
        // missing.
        EXPECT_LE(e.offset, n);
        EXPECT_FALSE(e.reason.empty());
    }
}

// Any byte of the file replaced by any other: the reader either refuses it
// within its bytes or gives records whose indices all hold, and such a
// drawing can be drawn.
TEST(TzpFile, DamagedBytesAreRefusedOrGiveConsistentRecords) {
    const std::string file = smallFile();
    for (std::size_t i = 0; i < file.size(); ++i) {
        // All 256 values include the byte's own, so the undamaged file passes through here as
        // well.
        for (int v = 0; v < 256; ++v) {
            std::string damaged = file;
            damaged[i] = static_cast<char>(v);
            tzp::Drawing d;
            tzp::ReadError e;
            if (!tzp::decodeTzp(damaged, d, e)) {
                ASSERT_LE(e.offset, damaged.size());
                // A refusal ends the check of this variant; the rest is for damage that still
                // reads as a valid file, such as another letter in a level name.
                continue;
            }
            for (const tzp::Point& p : d.points) ASSERT_TRUE(p.x <= 65500 && p.y <= 65500);
            for (const tzp::Line& l : d.lines)
                ASSERT_TRUE(l.from < d.points.size() && l.to < d.points.size());
            for (std::size_t k = 0; k < d.arcs.size(); ++k) {
                ASSERT_LT(d.arcs[k].line, d.lines.size());
                if (k > 0) {
                    // Strictly rising line numbers also mean that no line has two arcs.
                    ASSERT_GT(d.arcs[k].line, d.arcs[k - 1].line);
                }
            }
            ASSERT_FALSE(tzp::renderSvg(tzp::sheetOf(d)).empty());
        }
    }
}

}  // namespace
