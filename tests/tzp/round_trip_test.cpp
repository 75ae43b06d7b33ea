// The round trip of both programs: a drawing converted once encoded and once
// as text listing; the reader must decode the encoded file back to exactly
// the drawing model that the listing shows, and tzp-svg must draw both forms
// as well-formed XML with an element per record, the legend's counts and
// tooltips of the records, and the same places in both pictures.  Small fixtures, and every drawing
// of the shared corpus when it is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "base/arithmetic.h"
#include "svg_reading.h"
#include "tzp/sheet.h"
#include "tzp/tzp_file.h"
#include "tzp_test_support.h"

namespace {

using namespace tzp_testing;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// ---- the text listing -------------------------------------------------------

struct Listing {
    std::vector<std::string> points, lines, arcs;
};

bool parseListing(const std::string& text, Listing& out, std::string& why) {
    std::vector<std::string> rows;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            why = "listing line without CR LF at byte " + std::to_string(pos);
            return false;
        }
        rows.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    std::vector<std::string>* section = nullptr;
    const char* const titles[] = {"* Punkte", "* Linien", "* Kreisb\x94gen"};
    std::vector<std::string>* sections[] = {&out.points, &out.lines, &out.arcs};
    std::size_t next = 0;
    for (const std::string& row : rows) {
        if (next < 3 && row == titles[next]) {
            section = sections[next++];
        } else if (section == nullptr) {
            why = "listing does not begin with its point title";
            return false;
        } else {
            section->push_back(row);
        }
    }
    if (next != 3) why = "listing lacks a section title";
    return next == 3;
}

// ---- the exact comparison ---------------------------------------------------

std::string formatted(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* pattern, ...) {
    char text[512];
    va_list list;
    va_start(list, pattern);
    std::vsnprintf(text, sizeof text, pattern, list);
    va_end(list);
    return text;
}

// Whether the converter frames the scale s with these two numbers.
bool framedAs(float s, const tzp::Frame& f) {
    double d = s, whole = std::floor(d);
    return static_cast<uint32_t>(dxftzp::trunc32(whole)) == f.scaleWhole &&
           static_cast<uint32_t>(dxftzp::trunc32((d - whole) * 65500.0)) == f.scaleFraction;
}

// The scales the converter can have used for this frame: 65500 / R in single
// precision for a whole range R, framed exactly so.
std::vector<float> candidateScales(const tzp::Frame& f) {
    std::vector<float> out;
    double low = tzp::scaleOf(f), high = low + 1 / 65500.0;
    if (!(low > 0)) return out;
    double firstRange = std::max(1.0, std::floor(65500.0 / high) - 1);
    double lastRange = std::ceil(65500.0 / low) + 1;
    if (lastRange - firstRange > 5e7) return out;  // too fine a scale to search
    for (double r = firstRange; r <= lastRange; ++r) {
        float s = static_cast<float>(65500.0 / r);
        if (framedAs(s, f) && (out.empty() || out.back() != s)) out.push_back(s);
    }
    return out;
}

std::string pointRow(std::size_t i, const tzp::Point& p, double scale, double minX, double minY) {
    return formatted("%5u %02u %02u %10.3f %10.3f", static_cast<unsigned>(i), 0u, p.type,
                     static_cast<double>(p.y) / scale + minY,
                     static_cast<double>(p.x) / scale + minX);
}

std::string arcRow(std::size_t k, const tzp::Arc& a, double scale) {
    return formatted("%5u %5u %10.3f", static_cast<unsigned>(k), a.line,
                     static_cast<double>(a.value) / scale);
}

// The first row of the points and arcs that this scale does not reproduce,
// or nothing when it reproduces them all.
std::optional<std::string> mismatchAt(const tzp::Drawing& d, const Listing& l, float s) {
    double scale = s, minX = 0, minY = 0;
    if (!d.points.empty()) {
        // The minima are whole numbers: the listing's first point gives them.
        double y0 = 0, x0 = 0;
        unsigned i = 0, reserved = 0, type = 0;
        if (std::sscanf(l.points[0].c_str(), "%u %u %u %lf %lf", &i, &reserved, &type, &y0, &x0) !=
            5)
            return "point row 0 unreadable: " + l.points[0];
        minX = std::nearbyint(x0 - d.points[0].x / scale);
        minY = std::nearbyint(y0 - d.points[0].y / scale);
    }
    for (std::size_t i = 0; i < d.points.size(); ++i) {
        std::string row = pointRow(i, d.points[i], scale, minX, minY);
        if (row != l.points[i])
            return "point " + std::to_string(i) + ": decoded \"" + row + "\", listed \"" +
                   l.points[i] + "\"";
    }
    for (std::size_t k = 0; k < d.arcs.size(); ++k) {
        std::string row = arcRow(k, d.arcs[k], scale);
        if (row != l.arcs[k])
            return "arc " + std::to_string(k) + ": decoded \"" + row + "\", listed \"" + l.arcs[k] +
                   "\"";
    }
    return std::nullopt;
}

// The E records of the settings file: level, colour, name as the reader keeps it.
std::vector<tzp::LevelEntry> levelsOf(const std::string& settings) {
    std::vector<tzp::LevelEntry> out;
    std::size_t pos = 0;
    while (pos < settings.size()) {
        std::size_t end = settings.find("\r\n", pos);
        std::string row = settings.substr(pos, end - pos);
        pos = end + 2;
        if (row.compare(0, 2, "E ") != 0) continue;
        unsigned level = 0, type = 0, colour = 0;
        std::sscanf(row.c_str() + 1, "%3u %3u %3u", &level, &type, &colour);
        std::string name = row.substr(14);
        auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (!name.empty() && blank(name.back())) name.pop_back();
        std::size_t first = 0;
        while (first < name.size() && blank(name[first])) ++first;
        out.push_back(tzp::LevelEntry{level, colour, name.substr(first, 31)});
    }
    return out;
}

// The whole check of one converted drawing.
void expectSameModel(const Conversion& c, const std::string& project) {
    tzp::Drawing d;
    tzp::ReadError error;
    ASSERT_TRUE(tzp::decodeTzp(c.encoded, d, error))
        << "byte " << error.offset << ": " << error.reason;
    Listing l;
    std::string why;
    ASSERT_TRUE(parseListing(c.listing, l, why)) << why;

    EXPECT_EQ(d.project, project);
    EXPECT_EQ(d.frame.rangeX, 65500u);
    EXPECT_EQ(d.frame.rangeY, 65500u);

    std::vector<tzp::LevelEntry> levels = levelsOf(c.settings);
    ASSERT_EQ(d.levels.size(), levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(d.levels[i].level, levels[i].level) << "level entry " << i;
        EXPECT_EQ(d.levels[i].colour, levels[i].colour) << "level entry " << i;
        EXPECT_EQ(d.levels[i].name, levels[i].name) << "level entry " << i;
    }

    ASSERT_EQ(d.points.size(), l.points.size());
    ASSERT_EQ(d.lines.size(), l.lines.size());
    ASSERT_EQ(d.arcs.size(), l.arcs.size());
    for (std::size_t k = 0; k < l.lines.size(); ++k) {
        unsigned index = 0, level = 0, type = 0, from = 0, to = 0;
        ASSERT_EQ(
            std::sscanf(l.lines[k].c_str(), "%u %u %u %u %u", &index, &level, &type, &from, &to), 5)
            << l.lines[k];
        EXPECT_EQ(index, k);
        EXPECT_NE(type, 0u) << "line " << k << " has no line type";
        EXPECT_EQ(d.lines[k].level, level) << "line " << k;
        EXPECT_EQ(d.lines[k].from, from) << "line " << k;
        EXPECT_EQ(d.lines[k].to, to) << "line " << k;
    }

    if (d.points.empty() && d.arcs.empty()) return;  // nothing shows the scale
    std::vector<float> scales = candidateScales(d.frame);
    ASSERT_FALSE(scales.empty()) << "no scale frames as " << d.frame.scaleWhole << " + "
                                 << d.frame.scaleFraction << "/65500";
    std::string firstMismatch;
    for (float s : scales) {
        std::optional<std::string> mismatch = mismatchAt(d, l, s);
        if (!mismatch) return;  // this scale reproduces every point and arc exactly
        if (firstMismatch.empty()) firstMismatch = *mismatch;
    }
    ADD_FAILURE() << "no scale of the frame reproduces the listing (" << scales.size()
                  << " tried); with the first, " << firstMismatch;
}

// ---- the pictures of both forms --------------------------------------------

using svg_reading::Element;

struct Picture {
    std::vector<Element> all;
    std::vector<const Element*> lines;  // the line records' elements, in the picture's order
    std::vector<const Element*> points;
};

// tzp-svg's picture of `file` (in `dir`), read back; well-formed XML when xmllint is there.
bool pictureOf(const std::string& dir, const std::string& file, const std::string& content,
               Picture& p) {
    writeFile(dir + "/" + file + ".TZP", content);
    RunResult r = runPreviewIn(dir, file + ".TZP");
    EXPECT_EQ(r.exitCode, 0) << r.console;
    std::string svgName = dir + "/" + file + ".svg";
    if (!haveProgram("xmllint")) {
        std::printf("xmllint missing (Debian: libxml2-utils): pictures not checked as XML\n");
    } else {
        RunResult lint = shell("xmllint --noout " + shellQuoted(svgName));
        EXPECT_EQ(lint.exitCode, 0) << lint.console.substr(0, 2000);
    }
    std::string why;
    if (!svg_reading::readSvg(readFile(svgName), p.all, why)) {
        ADD_FAILURE() << file << ": " << why;
        return false;
    }
    for (const Element& e : p.all) {
        std::string c = e["class"];
        if (c == "linie" || c == "bogen" || c == "kreis") p.lines.push_back(&e);
        if (c == "punkt") p.points.push_back(&e);
    }
    return true;
}

// The numbers of an attribute's text ("M1 2A3 3 0 0 1 4 5" gives 1 2 3 3 0 0 1 4 5).
std::vector<double> numbersIn(const std::string& text) {
    std::vector<double> out;
    const char* p = text.c_str();
    while (*p != '\0') {
        char* end = nullptr;
        double v = std::strtod(p, &end);
        if (end == p) {
            ++p;
            continue;
        }
        out.push_back(v);
        p = end;
    }
    return out;
}

// Where an element puts its line on the picture: the two ends, or the centre.
std::vector<double> placeOf(const Element& e) {
    if (e.name == "circle") return {e.number("cx"), e.number("cy")};
    std::vector<double> n = numbersIn(e["d"]);
    if (n.size() == 9) return {n[0], n[1], n[7], n[8]};  // M x y A r r 0 large sweep x y
    if (e["class"] == "kreis") return {n[0], n[1]};      // a circle of radius 0: a dot
    return n;
}

// Every element of a line record and every point against the records: its
// kind, level, line type (listing) and point type, and the legend's counts.
void expectPictureOfRecords(const Picture& p, const tzp::Drawing& d,
                            const std::vector<unsigned>* lineTypes) {
    std::vector<bool> used(d.points.size(), false);
    std::map<uint32_t, std::pair<long, long>> perLevel;  // straight, bent
    std::vector<bool> bent(d.lines.size(), false);
    for (const tzp::Arc& a : d.arcs) bent[a.line] = true;
    for (std::size_t k = 0; k < d.lines.size(); ++k) {
        used[d.lines[k].from] = used[d.lines[k].to] = true;
        auto& n = perLevel[d.lines[k].level];
        ++(bent[k] ? n.second : n.first);
    }
    ASSERT_EQ(p.lines.size(), d.lines.size());
    std::vector<bool> seen(d.lines.size(), false);
    for (const Element* e : p.lines) {
        long k = svg_reading::numberAfter(e->title, "Linie ");
        ASSERT_TRUE(k >= 0 && static_cast<std::size_t>(k) < d.lines.size()) << e->title;
        EXPECT_FALSE(seen[k]) << e->title;
        seen[k] = true;
        const tzp::Line& l = d.lines[k];
        EXPECT_EQ(svg_reading::numberAfter(e->title, "Ebene "), l.level) << e->title;
        EXPECT_EQ((*e)["class"] != "linie", bent[k]) << e->title;
        EXPECT_EQ((*e)["class"] == "kreis", bent[k] && l.from == l.to) << e->title;
        if (lineTypes != nullptr)
            EXPECT_EQ(svg_reading::numberAfter(e->title, "Linienart "), (*lineTypes)[k])
                << e->title;
        else
            EXPECT_EQ(e->title.find("Linienart"), std::string::npos) << e->title;
    }
    std::map<uint32_t, long> perType;
    for (std::size_t i = 0; i < d.points.size(); ++i)
        if (!used[i]) ++perType[d.points[i].type];
    long alone = 0;
    for (const auto& t : perType) alone += t.second;
    ASSERT_EQ(static_cast<long>(p.points.size()), alone);
    for (const Element* e : p.points) {
        long i = svg_reading::numberAfter(e->title, "Punkt ");
        ASSERT_TRUE(i >= 0 && static_cast<std::size_t>(i) < d.points.size()) << e->title;
        EXPECT_FALSE(used[i]) << e->title;
        EXPECT_EQ(svg_reading::numberAfter(e->title, "Punktart "), d.points[i].type) << e->title;
    }
    // The legend: every level that carries lines, every point type of the points alone.
    std::map<uint32_t, std::pair<long, long>> legendLevels;
    std::map<uint32_t, long> legendTypes;
    for (const Element& e : svg_reading::ofClass(p.all, "legende-ebene")) {
        std::string counts = e.text.substr(e.text.rfind("— "));
        legendLevels[svg_reading::numberAfter(e.text, "Ebene ")] = {
            svg_reading::countBefore(counts, "Linie"),
            svg_reading::countBefore(counts, "Bogen") + svg_reading::countBefore(counts, "Bögen")};
    }
    for (const Element& e : svg_reading::ofClass(p.all, "legende-punktart"))
        legendTypes[svg_reading::numberAfter(e.text, "Punktart ")] =
            svg_reading::countBefore(e.text.substr(e.text.rfind("— ")), "Punkt");
    EXPECT_EQ(legendLevels, perLevel);
    EXPECT_EQ(legendTypes, perType);
}

// The places of the elements, as x y pairs, scaled to the part of the
// picture that they take: the two forms have legends of their own widths.
std::vector<double> normalisedPlaces(const std::vector<const Element*>& es) {
    std::vector<double> all;
    for (const Element* e : es) {
        std::vector<double> p =
            e->name == "use" ? std::vector<double>{e->number("x"), e->number("y")} : placeOf(*e);
        all.insert(all.end(), p.begin(), p.end());
    }
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (std::size_t i = 0; i + 1 < all.size(); i += 2) {
        minX = std::min(minX, all[i]), maxX = std::max(maxX, all[i]);
        minY = std::min(minY, all[i + 1]), maxY = std::max(maxY, all[i + 1]);
    }
    double span = std::max({maxX - minX, maxY - minY, 1e-9});
    for (std::size_t i = 0; i + 1 < all.size(); i += 2)
        all[i] = (all[i] - minX) / span, all[i + 1] = (all[i + 1] - minY) / span;
    return all;
}

// Both forms give the same picture: the same elements in the same places, to
// a tenth of a pixel in a thousand and the listing's three decimals (a
// drawing a twentieth of a unit across is coarser in its listing).
void expectSamePictures(const Picture& encoded, const Picture& listed, double tolerance) {
    ASSERT_EQ(encoded.lines.size(), listed.lines.size());
    ASSERT_EQ(encoded.points.size(), listed.points.size());
    std::vector<const Element*> a = encoded.lines, b = listed.lines;
    a.insert(a.end(), encoded.points.begin(), encoded.points.end());
    b.insert(b.end(), listed.points.begin(), listed.points.end());
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ((*a[i])["class"], (*b[i])["class"]) << a[i]->title;
    std::vector<double> pa = normalisedPlaces(a), pb = normalisedPlaces(b);
    ASSERT_EQ(pa.size(), pb.size());
    for (std::size_t k = 0; k < pa.size(); ++k)
        ASSERT_NEAR(pa[k], pb[k], tolerance) << "number " << k;
}

void expectPictures(const std::string& dir, const Conversion& c) {
    tzp::Drawing d;
    tzp::ReadError error;
    ASSERT_TRUE(tzp::decodeTzp(c.encoded, d, error));
    Listing l;
    std::string why;
    ASSERT_TRUE(parseListing(c.listing, l, why)) << why;
    std::vector<unsigned> lineTypes;
    for (const std::string& row : l.lines) {
        unsigned index = 0, level = 0, type = 0;
        std::sscanf(row.c_str(), "%u %u %u", &index, &level, &type);
        lineTypes.push_back(type);
    }
    Picture encoded, listed;
    ASSERT_TRUE(pictureOf(dir, "ENCODED", c.encoded, encoded));
    ASSERT_TRUE(pictureOf(dir, "LISTED", c.listing, listed));
    {
        SCOPED_TRACE("encoded");
        expectPictureOfRecords(encoded, d, nullptr);
    }
    {
        SCOPED_TRACE("listing");
        expectPictureOfRecords(listed, d, &lineTypes);
    }
    tzp::Sheet sheet;
    ASSERT_TRUE(tzp::decodeListing(c.listing, sheet, error)) << error.reason;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const tzp::SheetPoint& p : sheet.points) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    double span = std::max({maxX - minX, maxY - minY, 1e-3});
    expectSamePictures(encoded, listed, 1e-4 + 0.0011 / span);
}

void roundTrip(const std::string& dxf, const std::string& name = "PLAN") {
    TempDir dir;
    writeFile(dir.file(name + ".DXF"), dxf);
    Conversion c = convertTwice(dir.path, name);
    ASSERT_TRUE(c.ok) << c.failure;
    {
        SCOPED_TRACE("model");
        expectSameModel(c, name);
    }
    SCOPED_TRACE("pictures");
    expectPictures(dir.path, c);
}

// ---- fixtures ---------------------------------------------------------------

TEST(RoundTrip, EveryKindOfEntity) {
    const std::string walls = "WAND", furniture =
                                          "M\xD6"
                                          "BEL & <K\xFC"
                                          "che>";
    std::string e;
    e +=
        line(walls, 0, 0, 1000, 0) + line(walls, 1000, 0, 1000, 700) + line(walls, 1000, 700, 0, 0);
    e += circle(furniture, 300, 400, 120);
    e += arc(walls, 600, 300, 100, 0, 90);    // a quarter, counter-clockwise
    e += arc(walls, 600, 300, 150, 300, 60);  // through 0 degrees
    e += arc(walls, 200, 200, 80, 90, 30);    // most of a circle
    e += polyline(furniture, {{100, 600, 0.5}, {300, 600, -1}, {300, 800, 0}}, false);
    e += polyline(walls, {{700, 700, 0}, {900, 700, 0}, {900, 900, -0.4}}, true);  // bent closing
    e += lwpolyline(furniture, {{50, 50, 0.25}, {150, 50, 0}, {150, 150, 0}}, true);
    e += point("0", 500, 500) + point("0", 1000, 0);  // one new, one on a segment's end
    e += insert(walls, "TUER", 640, 300);
    roundTrip(dxfDrawing(e, 1000, "TUER"));
}

TEST(RoundTrip, EmptyAndPointsOnlyDrawings) {
    roundTrip(dxfDrawing(""));
    roundTrip(dxfDrawing(point("0", 10, 10) + point("0", 990, 990)));
    roundTrip(dxfDrawing(line("A", 1, 1, 2, 2)));  // lines without arcs
}

// Sections of 29, 30, 31, 60 and 61 records: the line breaks after every 30th
// record and the empty line after a multiple of 30.
TEST(RoundTrip, RecordCountsAroundTheLineBreaks) {
    for (int n : {29, 30, 31, 60, 61}) {
        SCOPED_TRACE(n);
        std::vector<Vertex> ring;
        for (int i = 0; i < n; ++i) {
            double a = 2 * M_PI * i / n;
            ring.push_back({500 + 400 * std::cos(a), 500 + 400 * std::sin(a), i % 2 ? 0.1 : -0.1});
        }
        roundTrip(dxfDrawing(polyline("RING", ring, true)));  // n points, lines and arcs
    }
}

TEST(RoundTrip, LargeAndSmallScales) {
    // 65500 units over 2 drawing units, and over two million.
    roundTrip(dxfDrawing(line("A", 0, 0, 1, 1) + arc("A", 0.5, 0.5, 0.25, 0, 180), 1));
    roundTrip(dxfDrawing(line("A", 0, 0, 2e6, 1e6) + circle("A", 1e6, 1e6, 3e5), 2e6));
}

// ---- the corpus -------------------------------------------------------------

// Where an arc record draws, as a reader draws it: the circle through its two
// points with its height over the chord (positive: clockwise from the first
// point to the second, y upwards), or, from a point to itself, the circle of
// that radius about it; sampled densely.  How far the farthest sample lies
// beyond the grid 0..65500 (0 when none does).
double arcExcess(const tzp::Drawing& d, const tzp::Arc& a) {
    const tzp::Line& l = d.lines[a.line];
    double fx = d.points[l.from].x, fy = d.points[l.from].y;
    double tx = d.points[l.to].x, ty = d.points[l.to].y;
    double h = a.value, cx = fx, cy = fy, r = std::fabs(h), start = 0, sweep = 2 * M_PI;
    double dx = tx - fx, dy = ty - fy, c = std::hypot(dx, dy);
    if (c > 0) {
        if (h == 0) return 0;  // a straight segment between two points of the grid
        r = (c * c / 4 + h * h) / (2 * std::fabs(h));
        // The middle of the arc lies h to the left of the chord (right when negative).
        double nx = -dy / c, ny = dx / c;
        double mx = (fx + tx) / 2 + nx * h, my = (fy + ty) / 2 + ny * h;
        cx = mx - nx * (h > 0 ? r : -r);
        cy = my - ny * (h > 0 ? r : -r);
        start = std::atan2(fy - cy, fx - cx);
        double end = std::atan2(ty - cy, tx - cx);
        // Clockwise (the angle falling) for a positive height.
        double turn = h > 0 ? start - end : end - start;
        turn -= 2 * M_PI * std::floor(turn / (2 * M_PI));
        sweep = h > 0 ? -turn : turn;
    }
    double excess = 0;
    for (int i = 0; i <= 512; ++i) {
        double t = start + sweep * i / 512.0;
        double x = cx + r * std::cos(t), y = cy + r * std::sin(t);
        excess = std::max({excess, -x, -y, x - 65500.0, y - 65500.0});
    }
    return excess;
}

// The drawings: those of the shared corpus (real and extra) and the fuzz seeds.
std::string sharedCorpus() {
    return std::string(DXF_TZP_SOURCE_DIR) + "/../shared/corpus";
}

std::vector<std::string> corpusDrawings() {
    std::vector<std::string> names;
    const std::string folders[] = {sharedCorpus() + "/real", sharedCorpus() + "/extra",
                                   std::string(DXF_TZP_SOURCE_DIR) + "/fuzz/seeds/dxf"};
    bool shared = false;
    for (const std::string& folder : folders) {
        for (const std::string& n : testing_support::listDir(folder)) {
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".dxf") == 0) {
                names.push_back(folder + "/" + n);
                shared = shared || folder.compare(0, sharedCorpus().size(), sharedCorpus()) == 0;
            }
        }
    }
    if (!shared) names.push_back("");  // one test that says why the shared drawings are missing
    return names;
}

class CorpusRoundTrip : public testing::TestWithParam<std::string> {};

// Every drawing converted with every layer, line type and block transferred:
// the reader gets back the listed model, and no arc leaves the grid.  A file
// the converter refuses as no drawing or as cut off is skipped.
TEST_P(CorpusRoundTrip, DecodesToTheListedModelOnTheGrid) {
    if (GetParam().empty()) GTEST_SKIP() << "no drawings in " << sharedCorpus();
    TempDir dir;
    writeFile(dir.file("DRAWING.DXF"), readFile(GetParam()));
    Conversion c = convertTwice(dir.path, "DRAWING");
    if (!c.ok && (c.exitCode == 10 || c.exitCode == 11))
        GTEST_SKIP() << "refused with message " << c.exitCode;
    ASSERT_TRUE(c.ok) << c.failure;
    {
        SCOPED_TRACE("model");
        expectSameModel(c, "DRAWING");
    }
    tzp::Drawing d;
    tzp::ReadError error;
    ASSERT_TRUE(tzp::decodeTzp(c.encoded, d, error));
    double worst = 0;
    std::size_t worstArc = 0;
    for (std::size_t k = 0; k < d.arcs.size(); ++k) {
        double e = arcExcess(d, d.arcs[k]);
        if (e > worst) worst = e, worstArc = k;
    }
    EXPECT_LE(worst, 1.0) << "arc " << worstArc << " reaches beyond the grid";
    SCOPED_TRACE("pictures");
    expectPictures(dir.path, c);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRoundTrip, testing::ValuesIn(corpusDrawings()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.empty() ? "absent" : info.param;
                             std::size_t slash = name.rfind('/', name.rfind('/') - 1);
                             if (slash != std::string::npos) name = name.substr(slash + 1);
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// ---- nothing leaves the grid --------------------------------------------------

std::string entitiesOnly(const std::string& entities) {
    return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// Values far beyond every range: each file is one the reader accepts, no arc
// leaves the grid, and what cannot be drawn there is passed over and counted.
TEST(RoundTrip, NothingLeavesTheGrid) {
    std::string torus;  // circles about the drawing's only point
    for (int r = 1; r <= 5; ++r) torus += circle("A", 0, 0, r);
    const std::string plain = line("A", 0, 0, 100, 100);
    std::string knots, control;
    for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) knots += "40\n" + num(k) + "\n";
    for (double v : {0.0, 1e99, 50.0, 100.0})
        control += "10\n" + num(v) + "\n20\n" + num(v == 100.0 ? 0.0 : v) + "\n";
    const std::string scaledBlock =
        "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n0\n20\n0\n9\n$EXTMAX\n10\n100\n20\n100\n0\nENDSEC\n"
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nKASTEN\n70\n0\n10\n0\n20\n0\n" +
        line("0", 0, 0, 100, 0) + "0\nENDBLK\n0\nENDSEC\n";
    const struct {
        const char* purpose;
        std::string dxf;
        const char* settings;  // besides the layer A
        const char* lost;      // the kind counted as out of range, "" for none
        std::size_t arcs;
    } cases[] = {
        {"a torus of circles about one point", entitiesOnly(torus), "", "", 5},
        {"a LINE to 5e9", dxfDrawing(plain + line("A", 10, 10, 5e9, 20), 100), "", "LINE", 0},
        {"an ARC of radius 1e12", dxfDrawing(plain + arc("A", 50, 50, 1e12, 0, 90), 100), "",
         "ARC", 0},
        {"an INSERT scaled 1e8",
         scaledBlock + "0\nSECTION\n2\nENTITIES\n" + plain +
             "0\nINSERT\n8\nA\n2\nKASTEN\n10\n0\n20\n0\n41\n1e8\n42\n1e8\n0\nENDSEC\n0\nEOF\n",
         "A KASTEN\r\n", "LINE", 0},
        {"an ELLIPSE of major axis 1e20",
         dxfDrawing(plain + "0\nELLIPSE\n8\nA\n10\n50\n20\n50\n11\n1e20\n21\n0\n40\n0.5\n", 100),
         "", "ELLIPSE", 0},
        {"a SPLINE with a control point at 1e99",
         dxfDrawing(plain + "0\nSPLINE\n8\nA\n70\n0\n71\n3\n" + knots + control, 100), "",
         "SPLINE", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.purpose);
        TempDir dir;
        writeFile(dir.file("PLAN.DXF"), c.dxf);
        writeFile(dir.file("PLAN.INS"), std::string("E 001 001 001 A\r\nP 000\r\n") + c.settings);
        testing_support::RunResult r = testing_support::runIn(dir.path, {"PLAN"});
        ASSERT_EQ(r.exitCode, 0) << r.console;
        tzp::Drawing d;
        tzp::ReadError error;
        ASSERT_TRUE(tzp::decodeTzp(readFile(dir.file("PLAN.TZP")), d, error))
            << "byte " << error.offset << ": " << error.reason;
        EXPECT_EQ(d.arcs.size(), c.arcs);
        for (const tzp::Arc& a : d.arcs) EXPECT_LE(arcExcess(d, a), 1.0) << "arc on line " << a.line;
        std::string counted = std::string("  Au\xC3\x9F") + "erhalb des Zahlenbereichs: " + c.lost +
                              " (1)\n";
        if (*c.lost == '\0') {
            EXPECT_EQ(r.errors.find("Zahlenbereichs"), std::string::npos) << r.errors;
        } else {
            EXPECT_NE(r.errors.find(counted), std::string::npos) << r.errors;
        }
    }
}

}  // namespace
