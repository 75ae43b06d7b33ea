// The SVG preview: names in the legend, the geometry of arcs, level colours,
// and a rendered picture whose pixels show the segments where they belong.
#include "tzp/svg_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tzp/tzp_file.h"
#include "tzp_test_support.h"

namespace {

using namespace tzp_testing;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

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

TEST(SvgArc, RadiusAndSidesFromChordAndHeight) {
    const struct {
        double chord, height, radius;
        bool large, clockwise;
    } cases[] = {
        {2, 1, 1, false, true},                               // a half circle
        {2, -1, 1, false, false},    {8, 2, 5, false, true},  // (16 + 4) / 4
        {8, -8, 5, true, false},                              // most of the same circle
        {6, 0.5, 9.25, false, true},
    };
    for (const auto& c : cases) {
        tzp::ArcShape s = tzp::arcShape(c.chord, c.height);
        EXPECT_DOUBLE_EQ(s.radius, c.radius) << c.chord << " " << c.height;
        EXPECT_EQ(s.largeArc, c.large) << c.chord << " " << c.height;
        EXPECT_EQ(s.clockwise, c.clockwise) << c.chord << " " << c.height;
    }
}

TEST(SvgPicture, EveryLevelHasItsOwnColour) {
    std::set<std::string> colours;
    for (uint32_t level = 0; level <= 99; ++level) colours.insert(tzp::levelColour(level));
    EXPECT_EQ(colours.size(), 100u);
}

TEST(SvgPicture, LegendListsTheLevelListAndLevelsMissingFromIt) {
    tzp::Drawing d;
    d.project = "Grundri\xDF";  // not UTF-8: taken as Windows-1252
    d.frame = {65500, 65500, 65, 0};
    d.levels = {{1, 7, "WAND"},
                {2, 12,
                 "T\xDC"
                 "R & <Fenster>"}};
    d.points = {{0, 0, 0}, {0, 100, 100}};
    d.lines = {{1, 0, 1}, {9, 1, 0}};
    std::string svg = tzp::renderSvg(d);
    EXPECT_NE(svg.find("<title>Grundriß</title>"), std::string::npos);
    EXPECT_NE(svg.find("Ebene 1 · Farbe 7 · WAND"), std::string::npos);
    EXPECT_NE(svg.find("Ebene 2 · Farbe 12 · TÜR &amp; &lt;Fenster&gt;"), std::string::npos);
    EXPECT_NE(svg.find("Ebene 9 · nicht in der Ebenenliste"), std::string::npos);
    EXPECT_NE(svg.find("stroke=\"" + tzp::levelColour(9) + "\""), std::string::npos);
}

// ---- a rendered picture ------------------------------------------------------

struct Pixels {
    int width = 0, height = 0;
    std::string rgba;
    const unsigned char* at(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(rgba.data()) +
               4 * (static_cast<std::size_t>(y) * width + x);
    }
};

bool readPixels(const std::string& png, Pixels& p) {
    std::string script = std::string(DXF_TZP_SOURCE_DIR) + "/tests/tzp/png_pixels.py";
    RunResult r = shell("python3 " + shellQuoted(script) + " " + shellQuoted(png), false);
    std::size_t eol = r.console.find('\n');
    if (r.exitCode != 0 || eol == std::string::npos) return false;
    if (std::sscanf(r.console.c_str(), "%d %d", &p.width, &p.height) != 2) return false;
    p.rgba = r.console.substr(eol + 1);
    return p.rgba.size() == 4u * p.width * p.height;
}

int hexByte(const std::string& colour, int i) {
    return std::stoi(colour.substr(1 + 2 * i, 2), nullptr, 16);
}

// Some pixel near (x, y) shows `colour` over white, at least 60 % covered.
bool showsColour(const Pixels& p, double x, double y, const std::string& colour) {
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
            if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
            const unsigned char* c = p.at(px, py);
            for (double cover = 0.6; cover <= 1.0001; cover += 0.01) {
                bool close = true;
                for (int i = 0; i < 3; ++i) {
                    double expected = cover * hexByte(colour, i) + (1 - cover) * 255;
                    if (std::fabs(c[i] - expected) > 20) close = false;
                }
                if (close) return true;
            }
        }
    }
    return false;
}

bool blank(const Pixels& p, double x, double y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const unsigned char* c = p.at(static_cast<int>(x) + dx, static_cast<int>(y) + dy);
            if (c[0] < 245 || c[1] < 245 || c[2] < 245) return false;
        }
    return true;
}

TEST(SvgPicture, RenderedSegmentsArcsAndCirclesStandWhereTheDrawingHasThem) {
    if (!haveProgram("rsvg-convert") || !haveProgram("python3"))
        GTEST_SKIP() << "rsvg-convert or python3 missing (Debian: librsvg2-bin)";
    TempDir dir;
    writeFile(dir.file("PLAN.DXF"), dxfDrawing(line("A", 100, 100, 900, 100) +
                                               arc("A", 500, 500, 200, 0, 180) +  // the upper half
                                               circle("B", 250, 750, 100)));
    Conversion c = convertTwice(dir.path, "PLAN");
    ASSERT_TRUE(c.ok) << c.failure;
    writeFile(dir.file("PLAN.TZP"), c.encoded);
    RunResult r = runPreviewIn(dir.path, "PLAN.TZP");
    ASSERT_EQ(r.exitCode, 0) << r.console;
    RunResult render = shell("rsvg-convert -f png -o " + shellQuoted(dir.file("PLAN.png")) + " " +
                             shellQuoted(dir.file("PLAN.svg")));
    ASSERT_EQ(render.exitCode, 0) << render.console;
    Pixels px;
    ASSERT_TRUE(readPixels(dir.file("PLAN.png"), px));

    tzp::Drawing d;
    tzp::ReadError e;
    ASSERT_TRUE(tzp::decodeTzp(c.encoded, d, e)) << e.reason;
    ASSERT_EQ(d.lines.size(), 3u);
    ASSERT_EQ(d.arcs.size(), 2u);
    tzp::SvgLayout l = tzp::layoutFor(d);
    EXPECT_EQ(px.width, static_cast<int>(l.pictureWidth));
    EXPECT_EQ(px.height, static_cast<int>(l.pictureHeight));

    // The segment, and nothing a little above it.
    const tzp::Line& seg = d.lines[0];
    const tzp::Point &s1 = d.points[seg.from], &s2 = d.points[seg.to];
    double midX = (s1.x + s2.x) / 2.0, midY = (s1.y + s2.y) / 2.0;
    std::string lineColour = tzp::levelColour(seg.level);
    EXPECT_TRUE(showsColour(px, l.pixelX(midX), l.pixelY(midY), lineColour));
    EXPECT_TRUE(blank(px, l.pixelX(midX), l.pixelY(midY) - 15));

    // The half circle bulges upwards, not downwards.
    const tzp::Line& bent = d.lines[d.arcs[0].line];
    const tzp::Point &a1 = d.points[bent.from], &a2 = d.points[bent.to];
    double chordX = (a1.x + a2.x) / 2.0, chordY = (a1.y + a2.y) / 2.0;
    double height = std::fabs(static_cast<double>(d.arcs[0].value));
    EXPECT_GT(d.arcs[0].value, 0);  // clockwise from the end point to the start point
    EXPECT_TRUE(
        showsColour(px, l.pixelX(chordX), l.pixelY(chordY + height), tzp::levelColour(bent.level)));
    EXPECT_TRUE(blank(px, l.pixelX(chordX), l.pixelY(chordY - height)));

    // The circle around its centre, hollow.
    const tzp::Line& round = d.lines[d.arcs[1].line];
    ASSERT_EQ(round.from, round.to);
    const tzp::Point& centre = d.points[round.from];
    double radius = d.arcs[1].value;
    std::string circleColour = tzp::levelColour(round.level);
    EXPECT_NE(circleColour, lineColour);
    EXPECT_TRUE(showsColour(px, l.pixelX(centre.x), l.pixelY(centre.y + radius), circleColour));
    EXPECT_TRUE(showsColour(px, l.pixelX(centre.x - radius), l.pixelY(centre.y), circleColour));
    EXPECT_TRUE(blank(px, l.pixelX(centre.x + radius / 2), l.pixelY(centre.y + radius / 2)));
}

// A drawing whose points all coincide still shows its point: a dot of a
// radius that the picture writes as more than 0, dark where the point is.
TEST(SvgPicture, ADrawingOfOnePlaceShowsItsPoint) {
    const struct {
        const char* name;
        std::vector<tzp::Point> points;
        std::vector<tzp::Line> lines;
    } cases[] = {
        {"one point", {{5, 32749, 32749}}, {}},
        {"many references at one place", {{5, 0, 65500}}, {{1, 0, 0}, {2, 0, 0}, {1, 0, 0}}},
        {"two points one unit apart", {{5, 100, 100}, {5, 101, 100}}, {{1, 0, 1}}},
    };
    const bool canRender = haveProgram("rsvg-convert") && haveProgram("python3");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tzp::Drawing d;
        d.project = "PUNKT";
        d.frame = {65500, 65500, 65, 0};
        d.points = c.points;
        d.lines = c.lines;
        std::string svg = tzp::renderSvg(d);
        const std::string dotsBegin = "<path fill=\"#444\" d=\"M";
        std::size_t dots = svg.find(dotsBegin);
        ASSERT_NE(dots, std::string::npos);
        std::size_t radius = svg.find('a', dots + dotsBegin.size()) + 1;  // "a<r> <r> 0 1 0 ..."
        EXPECT_GT(std::stod(svg.substr(radius, svg.find(' ', radius) - radius)), 0.0);
        if (!canRender) continue;
        TempDir dir;
        writeFile(dir.file("P.svg"), svg);
        ASSERT_EQ(shell("rsvg-convert -f png -o " + shellQuoted(dir.file("P.png")) + " " +
                        shellQuoted(dir.file("P.svg")))
                      .exitCode,
                  0);
        Pixels px;
        ASSERT_TRUE(readPixels(dir.file("P.png"), px));
        tzp::SvgLayout l = tzp::layoutFor(d);
        for (const tzp::Point& p : c.points)
            EXPECT_TRUE(showsColour(px, l.pixelX(p.x), l.pixelY(p.y), "#444444")) << p.x;
    }
}

}  // namespace
