// The SVG preview read back: its elements against the records, the legend's
// rows and counts, the tooltips, the symbols of point types, the layout at a
// chosen width, sizes that follow the picture and not the grid; the geometry
// of arcs, level colours, and a rendered picture whose pixels show the
// segments where they belong.
#include "tzp/svg_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "svg_reading.h"
#include "tzp/sheet.h"
#include "tzp/tzp_file.h"
#include "tzp_test_support.h"

namespace {

using namespace tzp_testing;
using svg_reading::Element;
using svg_reading::ofClass;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// The radius is (chord² / 4 + height²) / (2 · |height|). The arc is the large one when |height|
// exceeds half the chord, and a positive height means clockwise. Chord 8 with height 2 and chord 8
// with height -8 cut the same circle of radius 5, since the two heights add up to the diameter 10.
// At exactly half the chord, as in the first two rows, the arc does not count as large.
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
    // A set drops repeats, so 100 entries for the levels 0 to 99 mean that no two of them share a
    // colour.
    for (uint32_t level = 0; level <= 99; ++level) colours.insert(tzp::levelColour(level));
    EXPECT_EQ(colours.size(), 100u);
}

std::vector<Element> elementsOf(const std::string& svg) {
    std::vector<Element> all;
    std::string why;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // has to return the elements. The text in `why` explains a failed reading.
    EXPECT_TRUE(svg_reading::readSvg(svg, all, why)) << why;
    return all;
}

std::vector<std::string> titles(const std::vector<Element>& es) {
    std::vector<std::string> out;
    for (const Element& e : es) out.push_back(e.title);
    return out;
}

std::vector<std::string> texts(const std::vector<Element>& es) {
    std::vector<std::string> out;
    for (const Element& e : es) out.push_back(e.text);
    return out;
}

// Lines of each kind, points alone and at line ends, a level without lines
// and one missing from the level list.
tzp::Drawing smallDrawing() {
    tzp::Drawing d;
    d.project = "Grundri\xDF";  // not UTF-8: taken as Windows-1252
    d.frame = {65500, 65500, 65, 0};
    // Level 1 is listed twice with different colours and names, which the legend has to join as
    // 7/8 and WAND, MAUER. The second name holds characters that need escaping in XML, level 3 has
    // no lines, and level 9, used by a line below, is not in this list.
    d.levels = {{1, 7, "WAND"}, {2, 12, "T\xDCR & <Fenster>"}, {3, 5, "LEER"}, {1, 8, "MAUER"}};
    d.points = {{0, 0, 0},     {0, 1000, 0},  {0, 1000, 1000}, {7, 500, 500},
                {5, 200, 800}, {5, 300, 800}, {9, 400, 800},   {2, 600, 600}};
    // Each entry is level, start and end. The points 0, 1, 2, 3 and 7 are used here, which leaves
    // 4, 5 and 6 standing alone.
    d.lines = {{1, 0, 1}, {1, 1, 2}, {2, 3, 3}, {9, 2, 0}, {2, 7, 7}};
    d.arcs = {{1, 500}, {2, -100}};
    return d;
}

TEST(SvgPicture, ElementsLegendAndTooltipsFollowTheRecords) {
    std::vector<Element> all = elementsOf(tzp::renderSvg(tzp::sheetOf(smallDrawing())));
    // A line record that carries an arc is drawn and counted as the arc alone, so the records 1
    // and 2 are absent here. The title row counts the same way: 5 records less 2 arcs give 3
    // Linien.
    EXPECT_EQ(titles(ofClass(all, "linie")),
              (std::vector<std::string>{"Linie 0 · Ebene 1 (WAND, MAUER) · Punkte 0 – 1",
                                        "Linie 4 · Ebene 2 (TÜR & <Fenster>) · Punkte 7 – 7",
                                        "Linie 3 · Ebene 9 · Punkte 2 – 0"}));  // by level
    EXPECT_EQ(titles(ofClass(all, "bogen")),
              (std::vector<std::string>{
                  "Bogen auf Linie 1 · Ebene 1 (WAND, MAUER) · Punkte 1 – 2 · Höhe 500"}));
    // The tooltip shows the value as recorded, with its minus sign, even though it is a radius.
    EXPECT_EQ(titles(ofClass(all, "kreis")),
              (std::vector<std::string>{
                  "Kreis auf Linie 2 · Ebene 2 (TÜR & <Fenster>) · Punkte 3 – 3 · Radius -100"}));
    // Only the points that no line uses, each as its point type's symbol.
    std::vector<Element> points = ofClass(all, "punkt");
    EXPECT_EQ(titles(points), (std::vector<std::string>{"Punkt 4 · Punktart 5 · x 200, y 800",
                                                        "Punkt 5 · Punktart 5 · x 300, y 800",
                                                        "Punkt 6 · Punktart 9 · x 400, y 800"}));
    // The symbol's id is the point type after "pa", so a point of type 5 has to refer to #pa5. The
    // type is taken from the tooltip, which ties the two together.
    for (const Element& p : points)
        EXPECT_EQ(p["xlink:href"],
                  "#pa" + std::to_string(svg_reading::numberAfter(p.title, "Punktart ")));
    EXPECT_TRUE(ofClass(all, "eckpunkt").empty());
    // The levels that carry lines, with their counts; level 3 carries none.
    EXPECT_EQ(texts(ofClass(all, "legende-ebene")),
              (std::vector<std::string>{"Ebene 1 · Farbe 7/8 · WAND, MAUER — 1 Linie, 1 Bogen",
                                        "Ebene 2 · Farbe 12 · TÜR & <Fenster> — 1 Linie, 1 Bogen",
                                        "Ebene 9 · nicht in der Ebenenliste — 1 Linie"}));
    EXPECT_EQ(texts(ofClass(all, "legende-punktart")),
              (std::vector<std::string>{"Punktart 5 — 2 Punkte", "Punktart 9 — 1 Punkt"}));
    EXPECT_EQ(texts(ofClass(all, "titel")),
              (std::vector<std::string>{
                  "Grundriß — 8 Punkte (3 einzeln), 3 Linien, 2 Bögen, Maßstab 65.000"}));
    // Element 0 is the root, and the picture's own title comes directly after it. The project
    // name's byte DF has to arrive as ß.
    EXPECT_EQ(all[1].name, "title");
    EXPECT_EQ(all[1].text, "Grundriß");
    // Each level's group has its colour.
    for (const Element& g : ofClass(all, "linien-ebene"))
        if (g.name == "g") {
            EXPECT_FALSE(g["stroke"].empty());
        }
}

TEST(SvgPicture, VerticesOnRequest) {
    tzp::SvgOptions o;
    o.vertices = true;
    std::vector<Element> all = elementsOf(tzp::renderSvg(tzp::sheetOf(smallDrawing()), o));
    EXPECT_EQ(titles(ofClass(all, "eckpunkt")),
              (std::vector<std::string>{
                  "Punkt 0 · Punktart 0 · x 0, y 0", "Punkt 1 · Punktart 0 · x 1000, y 0",
                  "Punkt 2 · Punktart 0 · x 1000, y 1000", "Punkt 3 · Punktart 7 · x 500, y 500",
                  "Punkt 7 · Punktart 2 · x 600, y 600"}));
    // The points standing alone stay the same three; the option adds to the picture and takes
    // nothing away.
    EXPECT_EQ(ofClass(all, "punkt").size(), 3u);
    EXPECT_EQ(texts(ofClass(all, "legende-eckpunkte")),
              (std::vector<std::string>{"Punkte der Linien — 5 Punkte"}));
}

// Each point type of the picture has its own symbol; once the symbols run
// out, they come again with the point type's number beside them.
TEST(SvgPicture, PointTypesTakeDistinctSymbolsThenNumbers) {
    tzp::Drawing d;
    d.frame = {65500, 65500, 1, 0};
    const uint32_t kTypes = tzp::kSymbolCount + 6;
    // The types are added in descending order, from 90 downwards, so that ascending symbols below
    // can only come from sorting. The subtraction is unsigned and stays in range as long as
    // kSymbolCount is at most 85.
    for (uint32_t t = 0; t < kTypes; ++t) d.points.push_back({90 - t, 100 * t, 0});
    // A second point of type 90 must share the first one's symbol and raise only its count, which
    // the last legend row shows as 2 Punkte.
    d.points.push_back({90, 0, 100});
    std::vector<Element> all = elementsOf(tzp::renderSvg(tzp::sheetOf(d)));
    std::vector<Element> symbols = ofClass(all, "symbol");
    ASSERT_EQ(symbols.size(), kTypes);
    std::set<std::string> shapes;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        // Ascending point types take the symbols in their order.
        const Element& g = symbols[i];
        // The lowest type is 90 - kTypes + 1. With 10 symbols, for example, kTypes would be 16 and
        // the ids would run from pa75 to pa90.
        EXPECT_EQ(g["id"], "pa" + std::to_string(90 - kTypes + 1 + i));
        std::string shape;
        std::string number;
        for (std::size_t k = 0; k < all.size(); ++k) {
            // Only direct children of this symbol count. The root has a negative parent, so that
            // test has to come before the index is used.
            if (all[k].parent < 0 || all[static_cast<std::size_t>(all[k].parent)]["id"] != g["id"])
                continue;
            // Outline and fill together make the shape, so the same outline once filled and once
            // hollow counts as two symbols.
            if (all[k].name == "path") shape = all[k]["d"] + all[k]["fill"];
            if (all[k].name == "text") number = all[k].text;
        }
        if (i < tzp::kSymbolCount) {
            // The second member of insert's result is false when the shape was in the set already.
            EXPECT_TRUE(shapes.insert(shape).second) << "symbol " << i << " repeats";
            EXPECT_EQ(number, "") << i;
        } else {
            // From here on the outlines may repeat, and the number beside them is what tells the
            // types apart.
            EXPECT_EQ(number, std::to_string(90 - kTypes + 1 + i)) << i;
        }
    }
    std::vector<std::string> rows = texts(ofClass(all, "legende-punktart"));
    ASSERT_EQ(rows.size(), kTypes);
    EXPECT_EQ(rows.back(), "Punktart 90 — 2 Punkte");
}

// A drawing 131 times larger on the grid gives the same picture: line
// widths, symbols and every position follow the picture, not the grid.
TEST(SvgPicture, SizesFollowThePictureNotTheGrid) {
    tzp::Drawing small = smallDrawing(), large = smallDrawing();
    // The small coordinates are half of the originals and the large ones 131 halves, so the ratio
    // is exactly 131: 500 becomes 250 and 32750. This needs even numbers in smallDrawing, because
    // an odd one would be rounded differently in the two copies.
    for (tzp::Point& p : small.points) p.x /= 2, p.y /= 2;  // 500 units across
    for (tzp::Arc& a : small.arcs) a.value /= 2;
    // Multiplying comes first: 1000 · 131 / 2 is 65500, whereas 131 / 2 on its own would be cut to
    // 65.
    for (tzp::Point& p : large.points) p.x = p.x * 131 / 2, p.y = p.y * 131 / 2;  // 65500
    for (tzp::Arc& a : large.arcs) a.value = a.value * 131 / 2;
    std::vector<Element> a = elementsOf(tzp::renderSvg(tzp::sheetOf(small)));
    std::vector<Element> b = elementsOf(tzp::renderSvg(tzp::sheetOf(large)));
    // The loop below pairs elements by position, so different counts have to end the test here.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name == "title" || a[i]["class"] == "titel") continue;  // coordinates, scale
        EXPECT_EQ(a[i].name, b[i].name) << i;
        // The attributes hold positions, widths and references, so equal attributes mean an equal
        // picture.
        EXPECT_EQ(a[i].attributes, b[i].attributes) << i << " " << a[i].name;
    }
    for (const Element& e : a)
        if (e["class"] == "zeichnung") {
            EXPECT_EQ(e["stroke-width"], "1");
        }
}

// The picture has the width asked for; the drawing fills the width or the
// height of its frame, with the legend below a flat drawing and beside a
// tall one, everything inside the picture.
TEST(SvgPicture, DrawingFitsThePictureOfTheChosenWidth) {
    const struct {
        const char* name;
        uint32_t w, h;
        int width, expectedWidth;
        int below;  // 1 below, 0 beside, -1 either
    } cases[] = {
        {"flat", 60000, 8000, 1200, 1200, 1},
        {"tall", 8000, 60000, 1200, 1200, 0},
        {"square", 30000, 30000, 1200, 1200, -1},
        {"flat, narrow", 60000, 8000, 300, 300, 1},
        {"tall, wide", 8000, 60000, 5000, 5000, 0},
        {"below the least", 100, 100, 10, 300, -1},
        {"above the most", 100, 100, 1000000, 100000, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tzp::Drawing d = smallDrawing();
        // smallDrawing spans 0 to 1000 both ways, so this stretches it to exactly w by h: for
        // 60000 by 8000 the point (1000, 1000) becomes (60000, 8000).
        for (tzp::Point& p : d.points) p.x = p.x * c.w / 1000, p.y = p.y * c.h / 1000;
        // An arc can reach beyond its end points. Without arcs the drawing's extent is that of its
        // points, which the sizes computed below rely on.
        d.arcs.clear();
        tzp::Sheet s = tzp::sheetOf(d);
        tzp::SvgOptions o;
        o.width = c.width;
        tzp::SvgLayout l = tzp::layoutFor(s, o);
        // The asked width is held between 300 and 100000, so 10 gives 300 and 1000000 gives
        // 100000.
        EXPECT_EQ(l.pictureWidth, c.expectedWidth);
        if (c.below >= 0) {
            EXPECT_EQ(l.legendBelow, c.below == 1);
        }
        double drawnW = c.w * l.scale, drawnH = c.h * l.scale;
        // One scale serves both directions, so in general only one side can fill its area, which
        // keeps 20 pixels free in total. A 60000 by 8000 drawing in a free space 1200 wide would
        // be drawn 160 high.
        bool fillsWidth = std::fabs(drawnW - (l.areaWidth - 20)) < 0.01;
        bool fillsHeight = std::fabs(drawnH - (l.areaHeight - 20)) < 0.01;
        EXPECT_TRUE(fillsWidth || fillsHeight) << drawnW << " x " << drawnH;
        std::vector<Element> all = elementsOf(tzp::renderSvg(s, o));
        EXPECT_EQ(all[0]["width"], tzp::number(l.pictureWidth));
        // Equal width and viewBox sizes make one drawing unit one pixel, so the coordinates
        // checked below can be compared with the layout directly.
        EXPECT_EQ(all[0]["viewBox"],
                  "0 0 " + tzp::number(l.pictureWidth) + " " + tzp::number(l.pictureHeight));
        for (const Element& e : all) {
            for (const char* a : {"x", "cx", "x1", "x2"})
                if (!e[a].empty() && e.name != "text") {
                    EXPECT_TRUE(e.number(a) >= 0 && e.number(a) <= l.pictureWidth) << e.name;
                }
            for (const char* a : {"y", "cy", "y1", "y2"})
                if (!e[a].empty()) {
                    EXPECT_TRUE(e.number(a) >= 0 && e.number(a) <= l.pictureHeight) << e.name;
                }
        }
        for (const Element& e : ofClass(all, "legende-ebene"))
            if (e.name == "text") {
                // Estimates 6.6 pixels for each character, so a row of 50 needs 330. Characters
                // are counted and not bytes, since Ü and the middle dot take two bytes each in
                // UTF-8.
                EXPECT_LE(e.number("x") + static_cast<double>(tzp::characterCount(e.text)) * 6.6,
                          l.pictureWidth + 1)
                    << e.text;
            }
    }
}

// ---- a rendered picture ------------------------------------------------------

struct Pixels {
    int width = 0, height = 0;
    std::string rgba;
    // Pixels lie row by row from the top, four bytes each: in a picture 100 wide, (3, 2) starts at
    // byte 812. The range is not checked, so callers keep x and y inside the picture. The cast to
    // unsigned matters because a plain char may be signed and would give -1 for 255.
    const unsigned char* at(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(rgba.data()) +
               4 * (static_cast<std::size_t>(y) * width + x);
    }
};

// Runs the script, which prints width and height on one line and then the raw pixel bytes. On
// false, `p` may be partly filled and must not be used.
bool readPixels(const std::string& png, Pixels& p) {
    std::string script = std::string(DXF_TZP_SOURCE_DIR) + "/tests/tzp/png_pixels.py";
    RunResult r = shell("python3 " + shellQuoted(script) + " " + shellQuoted(png), false);
    // Only the first line end separates the sizes from the pixels; later bytes of value 10 are
    // colour values.
    std::size_t eol = r.console.find('\n');
    if (r.exitCode != 0 || eol == std::string::npos) return false;
    if (std::sscanf(r.console.c_str(), "%d %d", &p.width, &p.height) != 2) return false;
    p.rgba = r.console.substr(eol + 1);
    // Exactly four bytes per pixel, so a picture of 2 by 1 needs 8. Output that is cut or has
    // extra text in it fails here, and `at` can rely on the size.
    return p.rgba.size() == 4u * p.width * p.height;
}

// Expects a colour as # and six hex digits, with i from 0 to 2 for red, green and blue: for
// #1a2b3c, i = 1 reads "2b" and gives 43.
int hexByte(const std::string& colour, int i) {
    return std::stoi(colour.substr(1 + 2 * i, 2), nullptr, 16);
}

// Some pixel near (x, y) shows `colour` over white, at least 60 % covered.
bool showsColour(const Pixels& p, double x, double y, const std::string& colour) {
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            // The cast cuts off the fraction, and the two pixels on each side make up for that and
            // for thin lines whose edges are smoothed.
            int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
            if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
            const unsigned char* c = p.at(px, py);
            // Tries each coverage from 60 to 100 percent. The limit lies slightly above 1 because
            // adding 0.01 repeatedly collects rounding errors and could miss the last step.
            for (double cover = 0.6; cover <= 1.0001; cover += 0.01) {
                bool close = true;
                for (int i = 0; i < 3; ++i) {
                    // Mixes the colour with the white ground: a channel of 0 at 60 percent
                    // coverage gives 102. All three channels have to lie within 20 of their values
                    // at the same coverage, so a grey or another hue of like brightness is not
                    // enough.
                    double expected = cover * hexByte(colour, i) + (1 - cover) * 255;
                    if (std::fabs(c[i] - expected) > 20) close = false;
                }
                if (close) return true;
            }
        }
    }
    return false;
}

// All nine pixels around the place have to be nearly white, at least 245 in each channel. There is
// no range check, so the place must lie at least one pixel inside the picture's edge.
bool blank(const Pixels& p, double x, double y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const unsigned char* c = p.at(static_cast<int>(x) + dx, static_cast<int>(y) + dy);
            if (c[0] < 245 || c[1] < 245 || c[2] < 245) return false;
        }
    return true;
}

// Some pixel within 5 pixels of (x, y) is dark: a symbol or a line's end.
bool inkNear(const Pixels& p, double x, double y) {
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx) {
            int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
            if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
            const unsigned char* c = p.at(px, py);
            // White adds up to 765; a pixel counts as dark when its three channels average less
            // than 160. The colour itself does not matter, so this serves both symbols and lines.
            if (c[0] + c[1] + c[2] < 3 * 160) return true;
        }
    return false;
}

TEST(SvgPicture, RenderedSegmentsArcsAndCirclesStandWhereTheDrawingHasThem) {
    if (!haveProgram("rsvg-convert") || !haveProgram("python3"))
        GTEST_SKIP() << "rsvg-convert or python3 missing (Debian: librsvg2-bin)";
    TempDir dir;
    // The segment lies low, the half circle has its chord from (300, 500) to (700, 500), and the
    // circle stays clear of both. This spacing keeps the places probed for white below free of the
    // other shapes.
    writeFile(dir.file("PLAN.DXF"), dxfDrawing(line("A", 100, 100, 900, 100) +
                                               arc("A", 500, 500, 200, 0, 180) +  // the upper half
                                               circle("B", 250, 750, 100)));
    // The steps build on each other's files: the DXF is converted, the result is saved as TZP, the
    // preview makes the SVG of it, and that is turned into the PNG whose pixels are read. A
    // failure on the way ends the test with that step's output.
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
    // The arc and the circle each take a line record plus an arc record that points to it, so
    // three shapes give 3 lines and 2 arcs.
    ASSERT_EQ(d.lines.size(), 3u);
    ASSERT_EQ(d.arcs.size(), 2u);
    tzp::SvgLayout l = tzp::layoutFor(tzp::sheetOf(d));
    // The preview ran without a chosen width, so its size has to match the default layout. Only
    // then do pixelX and pixelY give places in the PNG.
    EXPECT_EQ(px.width, static_cast<int>(l.pictureWidth));
    EXPECT_EQ(px.height, static_cast<int>(l.pictureHeight));

    // The segment, and nothing a little above it.
    const tzp::Line& seg = d.lines[0];
    const tzp::Point &s1 = d.points[seg.from], &s2 = d.points[seg.to];
    // Dividing by 2.0 keeps a half unit that integer division would drop.
    double midX = (s1.x + s2.x) / 2.0, midY = (s1.y + s2.y) / 2.0;
    std::string lineColour = tzp::levelColour(seg.level);
    EXPECT_TRUE(showsColour(px, l.pixelX(midX), l.pixelY(midY), lineColour));
    // Pixel rows count downwards while the drawing's y grows upwards, so subtracting 15 looks
    // above the segment.
    EXPECT_TRUE(blank(px, l.pixelX(midX), l.pixelY(midY) - 15));

    // The half circle bulges upwards, not downwards.
    const tzp::Line& bent = d.lines[d.arcs[0].line];
    const tzp::Point &a1 = d.points[bent.from], &a2 = d.points[bent.to];
    double chordX = (a1.x + a2.x) / 2.0, chordY = (a1.y + a2.y) / 2.0;
    double height = std::fabs(static_cast<double>(d.arcs[0].value));
    EXPECT_GT(d.arcs[0].value, 0);  // clockwise from the end point to the start point
    // For a bent line the value is the distance from the chord's middle to the crown, so adding it
    // to the chord's y gives the topmost point of the arc. The same distance the other way has to
    // be white.
    EXPECT_TRUE(
        showsColour(px, l.pixelX(chordX), l.pixelY(chordY + height), tzp::levelColour(bent.level)));
    EXPECT_TRUE(blank(px, l.pixelX(chordX), l.pixelY(chordY - height)));

    // The circle around its centre, hollow.
    const tzp::Line& round = d.lines[d.arcs[1].line];
    // A line record from a point to itself marks the circle, with the point as its centre and the
    // arc's value as its radius.
    ASSERT_EQ(round.from, round.to);
    const tzp::Point& centre = d.points[round.from];
    double radius = d.arcs[1].value;
    std::string circleColour = tzp::levelColour(round.level);
    // The layers A and B have to give different colours, otherwise ink of the segment's colour
    // would satisfy the circle's probes.
    EXPECT_NE(circleColour, lineColour);
    EXPECT_TRUE(showsColour(px, l.pixelX(centre.x), l.pixelY(centre.y + radius), circleColour));
    EXPECT_TRUE(showsColour(px, l.pixelX(centre.x - radius), l.pixelY(centre.y), circleColour));
    // Half a radius in both directions is about 0.71 radii from the centre, well inside the ring,
    // and avoids a mark at the centre itself.
    EXPECT_TRUE(blank(px, l.pixelX(centre.x + radius / 2), l.pixelY(centre.y + radius / 2)));
}

// A drawing whose points all coincide still shows them: the symbol of a
// point alone, a record from a point to itself as a dot of its line.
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
    if (!haveProgram("rsvg-convert") || !haveProgram("python3"))
        GTEST_SKIP() << "rsvg-convert or python3 missing (Debian: librsvg2-bin)";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tzp::Drawing d;
        d.project = "PUNKT";
        d.frame = {65500, 65500, 65, 0};
        d.points = c.points;
        d.lines = c.lines;
        tzp::Sheet sheet = tzp::sheetOf(d);
        TempDir dir;
        writeFile(dir.file("P.svg"), tzp::renderSvg(sheet));
        ASSERT_EQ(shell("rsvg-convert -f png -o " + shellQuoted(dir.file("P.png")) + " " +
                        shellQuoted(dir.file("P.svg")))
                      .exitCode,
                  0);
        Pixels px;
        ASSERT_TRUE(readPixels(dir.file("P.png"), px));
        tzp::SvgLayout l = tzp::layoutFor(sheet);
        // The layout comes from the same sheet and default options as the picture, so its pixel
        // places apply. A white picture fails here even though it was rendered without an error.
        for (const tzp::Point& p : c.points) EXPECT_TRUE(inkNear(px, l.pixelX(p.x), l.pixelY(p.y)));
    }
}

}  // namespace
