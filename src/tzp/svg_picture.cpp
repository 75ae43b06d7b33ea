#include "tzp/svg_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <vector>

namespace tzp {

namespace {

// ---- sizes, in pixels -------------------------------------------------------

constexpr double kMargin = 16;           // around everything
constexpr double kCaptionHeight = 28;    // the caption above the drawing
constexpr double kGap = 24;              // between the drawing and the legend
constexpr double kPadding = 10;          // inside the drawing's frame, for the symbols
constexpr double kRow = 18;              // a legend row
constexpr double kSymbolColumn = 34;     // a legend row's swatch or symbol, before its text
constexpr double kCharacterWidth = 6.6;  // of the legend's 12-pixel sans-serif, on average
constexpr double kBoldCharacterWidth = 7.4;
constexpr double kLeastLegendWidth = 150;
constexpr double kMostLegendShare = 0.4;  // of the picture's width, beside the drawing
constexpr double kMostAreaShare = 0.75;   // the drawing's height, of the picture's width
constexpr double kLeastAreaHeight = 60;   // a frame for a drawing of one place
constexpr double kVertexRadius = 1.5;
constexpr std::size_t kLeastLegendColumnRows = 8;  // below the drawing
constexpr std::size_t kMostNameCharacters = 40;    // of the layer names of a level, in tooltips

// ---- the symbols of point types ---------------------------------------------

struct Symbol {
    const char* name;
    const char* path;  // centred on 0 0, about 4 pixels each way
    bool filled;
};

const Symbol kSymbols[] = {
    {"Kreis", "M3.5 0A3.5 3.5 0 1 1 -3.5 0A3.5 3.5 0 1 1 3.5 0Z", false},
    {"Quadrat", "M-3 -3H3V3H-3Z", false},
    {"Dreieck", "M0 -4L3.6 2.5H-3.6Z", false},
    {"Kreuz", "M-4 0H4M0 -4V4", false},
    {"Schrägkreuz", "M-3.2 -3.2L3.2 3.2M-3.2 3.2L3.2 -3.2", false},
    {"Raute", "M0 -4.2L4.2 0L0 4.2L-4.2 0Z", false},
    {"Stern",
     "M0 -4.6L1.12 -1.54L4.37 -1.42L1.81 0.59L2.7 3.72L0 1.9L-2.7 3.72L-1.81 0.59L-4.37 "
     "-1.42L-1.12 -1.54Z",
     false},
    {"Dreieck abwärts", "M0 4L3.6 -2.5H-3.6Z", false},
    {"Quadrat mit Kreuz", "M-3 -3H3V3H-3ZM-3 -3L3 3M-3 3L3 -3", false},
    {"Sternchen", "M-4 0H4M-2 -3.46L2 3.46M-2 3.46L2 -3.46", false},
    {"Kreis gefüllt", "M3.2 0A3.2 3.2 0 1 1 -3.2 0A3.2 3.2 0 1 1 3.2 0Z", true},
    {"Quadrat gefüllt", "M-3 -3H3V3H-3Z", true},
    {"Dreieck gefüllt", "M0 -4L3.6 2.5H-3.6Z", true},
    {"Raute gefüllt", "M0 -4.2L4.2 0L0 4.2L-4.2 0Z", true},
};
static_assert(sizeof kSymbols / sizeof kSymbols[0] == kSymbolCount,
              "svg_picture.h counts the symbols of point types");

// ---- what the sheet holds ---------------------------------------------------

struct LevelCount {
    std::size_t straight = 0, bent = 0;
};

struct Census {
    std::vector<bool> used;                      // per point: some line record uses it
    std::map<uint32_t, LevelCount> levels;       // the levels that carry lines
    std::map<uint32_t, std::size_t> pointTypes;  // of the points that no line uses
    std::map<uint32_t, std::size_t> symbolOf;    // point type -> its symbol's position
    std::array<std::string, 256> levelLabels;    // "Ebene 3 (WAND)", per level
    std::size_t unusedPoints = 0, usedPoints = 0;
};

// The level list's names of a level, joined: for the legend and the tooltips.
std::string levelNames(const Sheet& s, uint32_t level) {
    std::string names;
    for (const LevelEntry& e : s.levels) {
        if (e.level != level) continue;
        if (!names.empty()) names += ", ";
        names += windows1252ToUtf8(e.name);
    }
    return names;
}

Census censusOf(const Sheet& s) {
    Census c;
    c.used.assign(s.points.size(), false);
    std::size_t nextArc = 0;
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
        const SheetLine& l = s.lines[i];
        c.used[l.from] = true;
        c.used[l.to] = true;
        bool bent = nextArc < s.arcs.size() && s.arcs[nextArc].line == i;
        if (bent) ++nextArc;
        LevelCount& n = c.levels[l.level];
        ++(bent ? n.bent : n.straight);
    }
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        if (c.used[i]) {
            ++c.usedPoints;
            continue;
        }
        ++c.unusedPoints;
        ++c.pointTypes[s.points[i].type];
    }
    std::size_t k = 0;
    for (const auto& t : c.pointTypes) c.symbolOf[t.first] = k++;
    for (const auto& l : c.levels) {
        std::string names = levelNames(s, l.first);
        std::string& label = c.levelLabels[l.first & 0xFF];
        label = "Ebene " + std::to_string(l.first);
        if (!names.empty()) label += " (" + shortened(names, kMostNameCharacters) + ")";
        label = xmlEscape(label);
    }
    return c;
}

// ---- the legend's rows ------------------------------------------------------

enum class RowKind { Heading, Level, PointType, Vertices, Note, Gap };

struct Row {
    RowKind kind;
    uint32_t key = 0;    // the level or point type
    std::string text;    // UTF-8, not escaped; shortened where the column is too narrow
    std::string counts;  // UTF-8, after the text, never shortened
};

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string levelCounts(const LevelCount& n) {
    std::string counts;
    if (n.straight > 0) counts = counted(n.straight, "Linie", "Linien");
    if (n.bent > 0) counts += (counts.empty() ? "" : ", ") + counted(n.bent, "Bogen", "Bögen");
    return " — " + counts;
}

std::string levelRowText(const Sheet& s, uint32_t level) {
    std::string text = "Ebene " + std::to_string(level);
    if (s.form == SheetForm::Encoded) {
        std::string colours, names = levelNames(s, level);
        for (const LevelEntry& e : s.levels)
            if (e.level == level)
                colours += (colours.empty() ? "" : "/") + std::to_string(e.colour);
        if (colours.empty())
            text += " · nicht in der Ebenenliste";
        else
            text += " · Farbe " + colours + " · " + names;
    }
    return text;
}

std::vector<Row> legendRows(const Sheet& s, const Census& c, const SvgOptions& o) {
    std::vector<Row> rows;
    rows.push_back({RowKind::Heading, 0, "Ebenen", ""});
    for (const auto& l : c.levels)
        rows.push_back({RowKind::Level, l.first, levelRowText(s, l.first), levelCounts(l.second)});
    if (c.levels.empty()) rows.push_back({RowKind::Note, 0, "(keine Linien)", ""});
    rows.push_back({RowKind::Gap, 0, "", ""});
    rows.push_back({RowKind::Heading, 0, "Punktarten der einzelnen Punkte", ""});
    for (const auto& t : c.pointTypes)
        rows.push_back({RowKind::PointType, t.first, "Punktart " + std::to_string(t.first),
                        " — " + counted(t.second, "Punkt", "Punkte")});
    if (c.pointTypes.empty()) rows.push_back({RowKind::Note, 0, "(keine)", ""});
    if (o.vertices) {
        rows.push_back({RowKind::Gap, 0, "", ""});
        rows.push_back({RowKind::Vertices, 0, "Punkte der Linien",
                        " — " + counted(c.usedPoints, "Punkt", "Punkte")});
    }
    return rows;
}

double indentOf(const Row& r) {
    return r.kind == RowKind::Heading || r.kind == RowKind::Note ? 0 : kSymbolColumn;
}

double characterWidthOf(const Row& r) {
    return r.kind == RowKind::Heading ? kBoldCharacterWidth : kCharacterWidth;
}

double rowWidth(const Row& r) {
    return indentOf(r) + characterWidthOf(r) *
                             static_cast<double>(characterCount(r.text) + characterCount(r.counts));
}

// ---- geometry ---------------------------------------------------------------

struct Box {
    bool empty = true;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    void add(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        if (empty) {
            minX = maxX = x;
            minY = maxY = y;
            empty = false;
            return;
        }
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
};

// The arc of a bent record with distinct points, in coordinates whose y
// points downwards (the picture's).
struct PlacedArc {
    ArcShape shape;
    double normalX, normalY;  // from the chord towards the arc
    double centreX, centreY;  // of its circle
};

// False when the two points coincide: no chord, no arc through them.
bool placeArc(double x1, double y1, double x2, double y2, double height, PlacedArc& p) {
    double dx = x2 - x1, dy = y2 - y1;
    double chord = std::sqrt(dx * dx + dy * dy);
    if (!(chord > 0)) return false;
    p.shape = arcShape(chord, height);
    // Clockwise with y upwards looks clockwise on the screen too, so a
    // clockwise arc bulges to the left of the chord's direction as seen on
    // the screen: (dy, -dx) with y downwards.
    p.normalX = dy / chord, p.normalY = -dx / chord;
    if (!p.shape.clockwise) p.normalX = -p.normalX, p.normalY = -p.normalY;
    double towardsCentre = std::fabs(height) - p.shape.radius;
    p.centreX = (x1 + x2) / 2 + p.normalX * towardsCentre;
    p.centreY = (y1 + y2) / 2 + p.normalY * towardsCentre;
    return true;
}

// The sheet's extent with y downwards: every point, and what arcs and circles reach.
Box boundsOf(const Sheet& s) {
    Box box;
    for (const SheetPoint& p : s.points) box.add(p.x, -p.y);
    for (const SheetArc& arc : s.arcs) {
        const SheetLine& l = s.lines[arc.line];
        const SheetPoint& a = s.points[l.from];
        const SheetPoint& b = s.points[l.to];
        double h = std::fabs(arc.value);
        PlacedArc p;
        if (l.from == l.to) {
            box.add(a.x - h, -a.y - h);
            box.add(a.x + h, -a.y + h);
        } else if (arc.value != 0 && placeArc(a.x, -a.y, b.x, -b.y, arc.value, p)) {
            if (p.shape.largeArc) {
                box.add(p.centreX - p.shape.radius, p.centreY - p.shape.radius);
                box.add(p.centreX + p.shape.radius, p.centreY + p.shape.radius);
            } else {  // within the chord's rectangle of the arc's height
                box.add(a.x + p.normalX * h, -a.y + p.normalY * h);
                box.add(b.x + p.normalX * h, -b.y + p.normalY * h);
            }
        }
    }
    return box;
}

// ---- layout -----------------------------------------------------------------

// Pixels per unit that fit the box into the room; a box of one place takes 1.
double fittingScale(const Box& box, double width, double height) {
    double w = box.maxX - box.minX, h = box.maxY - box.minY;
    double s = std::numeric_limits<double>::infinity();
    if (w > 0) s = std::min(s, std::max(width - 2 * kPadding, 1.0) / w);
    if (h > 0) s = std::min(s, std::max(height - 2 * kPadding, 1.0) / h);
    return std::isfinite(s) ? s : 1;
}

// The drawing fills the room's width or its height, centred in the other.
void placeDrawing(SvgLayout& l, const Box& box, double x, double y, double width,
                  double mostHeight) {
    l.scale = fittingScale(box, width, mostHeight);
    double drawnWidth = (box.maxX - box.minX) * l.scale,
           drawnHeight = (box.maxY - box.minY) * l.scale;
    l.areaX = x, l.areaY = y, l.areaWidth = width;
    l.areaHeight = std::max(drawnHeight + 2 * kPadding, kLeastAreaHeight);
    l.offsetX = x + (width - drawnWidth) / 2 - box.minX * l.scale;
    l.offsetY = y + (l.areaHeight - drawnHeight) / 2 - box.minY * l.scale;
}

struct RowPlace {
    std::size_t column, row;
    bool shown;  // a gap between sections is not
};

// Where each legend row stands: beside the drawing all in one column, a gap
// between the sections; below it each section in columns of its own, as few
// rows tall as the columns allow (one list cut into columns when there are
// more sections than columns).
std::vector<RowPlace> placeRows(const std::vector<Row>& rows, std::size_t columns,
                                std::size_t& tallest) {
    std::vector<RowPlace> places(rows.size(), RowPlace{0, 0, true});
    std::vector<std::size_t> sections(1, 0);
    for (const Row& r : rows) {
        if (r.kind == RowKind::Gap)
            sections.push_back(0);
        else
            ++sections.back();
    }
    std::size_t longest = *std::max_element(sections.begin(), sections.end());
    auto columnsAt = [&](std::size_t height) {
        std::size_t n = 0;
        for (std::size_t len : sections) n += (len + height - 1) / height;
        return n;
    };
    if (columns <= 1 || longest == 0 || columnsAt(longest) > columns) {
        tallest = (rows.size() + std::max<std::size_t>(columns, 1) - 1) /
                  std::max<std::size_t>(columns, 1);
        for (std::size_t i = 0; i < rows.size(); ++i) places[i] = {i / tallest, i % tallest, true};
        return places;
    }
    // A short section stays in one column, its heading above its rows.
    tallest = std::min<std::size_t>(longest, kLeastLegendColumnRows);
    while (columnsAt(tallest) > columns) ++tallest;
    std::size_t column = 0, k = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == RowKind::Gap) {
            places[i].shown = false;
            column += (k + tallest - 1) / tallest;
            k = 0;
            continue;
        }
        places[i] = {column + k / tallest, k % tallest, true};
        ++k;
    }
    return places;
}

SvgLayout layoutBeside(const Box& box, double width, double legendWidth,
                       const std::vector<Row>& rows) {
    SvgLayout l{};
    double room = width - 2 * kMargin - kGap - legendWidth;
    placeDrawing(l, box, kMargin, kMargin + kCaptionHeight, room, kMostAreaShare * width);
    l.legendBelow = false;
    l.legendX = width - kMargin - legendWidth;
    l.legendY = l.areaY;
    l.legendColumnWidth = legendWidth;
    l.legendColumns = 1;
    placeRows(rows, 1, l.legendRowsPerColumn);
    l.pictureWidth = width;
    l.pictureHeight = std::ceil(
        l.areaY + std::max(l.areaHeight, kRow * static_cast<double>(l.legendRowsPerColumn)) +
        kMargin);
    return l;
}

SvgLayout layoutBelow(const Box& box, double width, double legendWidth,
                      const std::vector<Row>& rows) {
    SvgLayout l{};
    double room = width - 2 * kMargin;
    placeDrawing(l, box, kMargin, kMargin + kCaptionHeight, room, kMostAreaShare * width);
    l.legendBelow = true;
    l.legendX = kMargin;
    l.legendY = l.areaY + l.areaHeight + kGap / 2;
    l.legendColumnWidth = legendWidth;
    l.legendColumns =
        std::max<std::size_t>(1, static_cast<std::size_t>((room + kGap) / (legendWidth + kGap)));
    placeRows(rows, l.legendColumns, l.legendRowsPerColumn);
    l.pictureWidth = width;
    l.pictureHeight =
        std::ceil(l.legendY + kRow * static_cast<double>(l.legendRowsPerColumn) + kMargin);
    return l;
}

double legendWidthFor(const std::vector<Row>& rows, double width) {
    double widest = 0;
    for (const Row& r : rows) widest = std::max(widest, rowWidth(r));
    return std::min(std::max(widest, kLeastLegendWidth), kMostLegendShare * (width - 2 * kMargin));
}

// The share of the picture that the drawing itself covers.
double drawnShare(const SvgLayout& l, const Box& box) {
    double w = std::max((box.maxX - box.minX) * l.scale, 1.0);
    double h = std::max((box.maxY - box.minY) * l.scale, 1.0);
    return w * h / (l.pictureWidth * l.pictureHeight);
}

SvgLayout layoutOf(const Box& drawn, const std::vector<Row>& rows, const SvgOptions& o) {
    Box box = drawn;
    if (box.empty) box.add(0, 0);
    double width = std::min(std::max(o.width, kMinimumWidth), kMaximumWidth);
    double legendWidth = legendWidthFor(rows, width);
    SvgLayout beside = layoutBeside(box, width, legendWidth, rows);
    SvgLayout below = layoutBelow(box, width, legendWidth, rows);
    return drawnShare(below, box) > drawnShare(beside, box) ? below : beside;
}

// ---- writing ----------------------------------------------------------------

struct Writer {
    std::string out;
    Writer& operator<<(const std::string& s) {
        out += s;
        return *this;
    }
    Writer& operator<<(const char* s) {
        out += s;
        return *this;
    }
    Writer& operator<<(double v) {
        appendNumber(out, v);
        return *this;
    }
    Writer& operator<<(std::size_t n) {
        out += std::to_string(n);
        return *this;
    }
};

// A coordinate of the sheet for a tooltip: whole output units, or the
// listing's drawing units to its three decimals.
std::string sheetNumber(const Sheet& s, double v) {
    char text[64];
    std::snprintf(text, sizeof text, s.form == SheetForm::Encoded ? "%.0f" : "%.3f", v);
    return text;
}

std::string symbolId(uint32_t pointType) {
    return "pa" + std::to_string(pointType);
}

void writeSymbols(Writer& w, const Census& c) {
    w << "<defs>\n";
    for (const auto& t : c.symbolOf) {
        const Symbol& sym = kSymbols[t.second % kSymbolCount];
        w << "<g id=\"" << symbolId(t.first) << "\" class=\"symbol\"><path d=\"" << sym.path
          << (sym.filled ? "\" fill=\"#000\" stroke=\"none\"/>"
                         : "\" fill=\"none\" stroke=\"#000\" stroke-width=\"1.2\"/>");
        if (t.second >= kSymbolCount)
            w << "<text x=\"5\" y=\"3.5\" font-family=\"sans-serif\" font-size=\"9\" "
                 "fill=\"#000\">"
              << std::to_string(t.first) << "</text>";
        w << "</g>\n";
    }
    w << "</defs>\n";
}

std::string captionOf(const Sheet& s, const Census& c, const SvgOptions& o) {
    std::string name = o.name.empty() ? typedText(s.project) : o.name;
    std::string text = name + (s.form == SheetForm::Listing ? " (Textausgabe)" : "") + " — " +
                       counted(s.points.size(), "Punkt", "Punkte") + " (" +
                       std::to_string(c.unusedPoints) + " einzeln), " +
                       counted(s.lines.size() - s.arcs.size(), "Linie", "Linien") + ", " +
                       counted(s.arcs.size(), "Bogen", "Bögen");
    if (s.form == SheetForm::Encoded) {
        char scale[32];
        std::snprintf(scale, sizeof scale, "%.3f", s.scale);
        text += std::string(", Maßstab ") + scale;
    } else {
        text += ", Zeichnungseinheiten";
    }
    return text;
}

void writeFrame(Writer& w, const Sheet& s, const Census& c, const SvgLayout& l,
                const SvgOptions& o) {
    std::string name = xmlEscape(o.name.empty() ? typedText(s.project) : o.name);
    w << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "version=\"1.1\" width=\""
      << l.pictureWidth << "\" height=\"" << l.pictureHeight << "\" viewBox=\"0 0 "
      << l.pictureWidth << " " << l.pictureHeight << "\">\n";
    w << "<title>" << name << "</title>\n";
    // Lines stay hairlines when the picture is zoomed.
    w << "<style>.zeichnung path,.zeichnung circle{vector-effect:non-scaling-stroke}</style>\n";
    writeSymbols(w, c);
    w << "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    w << "<text class=\"titel\" x=\"" << kMargin << "\" y=\"" << kMargin + 14
      << "\" font-family=\"sans-serif\" font-size=\"15\" fill=\"#222\">"
      << xmlEscape(captionOf(s, c, o)) << "</text>\n";
    w << "<rect class=\"rahmen\" x=\"" << l.areaX << "\" y=\"" << l.areaY << "\" width=\""
      << l.areaWidth << "\" height=\"" << l.areaHeight << "\" fill=\"none\" stroke=\"#ccc\"/>\n";
}

// One line record: a segment, an arc or a circle, with its tooltip.
void writeLine(std::string& out, const Sheet& s, const Census& c, const SvgLayout& l,
               std::size_t index, const SheetArc* arc) {
    const SheetLine& line = s.lines[index];
    const SheetPoint& a = s.points[line.from];
    const SheetPoint& b = s.points[line.to];
    double x1 = l.pixelX(a.x), y1 = l.pixelY(a.y), x2 = l.pixelX(b.x), y2 = l.pixelY(b.y);
    double bend = arc != nullptr ? arc->value : 0;
    // The element's class is the record's kind; a bend of 0, or two points
    // that the listing's decimals put in one place, draw what it comes to.
    const char* what = arc == nullptr ? "Linie" : line.from == line.to ? "Kreis" : "Bogen";
    PlacedArc p;
    if (what[0] == 'K' && bend != 0) {
        out += "<circle class=\"kreis\" cx=\"";
        appendNumber(out, x1);
        out += "\" cy=\"";
        appendNumber(out, y1);
        out += "\" r=\"";
        appendNumber(out, std::fabs(bend) * l.scale);
        out += "\">";
    } else if (what[0] == 'B' && bend != 0 && placeArc(x1, y1, x2, y2, bend * l.scale, p)) {
        out += "<path class=\"bogen\" d=\"M";
        appendNumber(out, x1), out += ' ', appendNumber(out, y1);
        out += 'A';
        appendNumber(out, p.shape.radius), out += ' ', appendNumber(out, p.shape.radius);
        out += p.shape.largeArc ? " 0 1 " : " 0 0 ";
        out += p.shape.clockwise ? "1 " : "0 ";
        appendNumber(out, x2), out += ' ', appendNumber(out, y2);
        out += "\">";
    } else {  // a segment; from a point to itself, a dot of the line's width
        out += what[0] == 'L'   ? "<path class=\"linie\" d=\"M"
               : what[0] == 'K' ? "<path class=\"kreis\" d=\"M"
                                : "<path class=\"bogen\" d=\"M";
        appendNumber(out, x1), out += ' ', appendNumber(out, y1);
        out += 'L';
        appendNumber(out, x2), out += ' ', appendNumber(out, y2);
        out += "\">";
    }
    out += "<title>";
    if (what[0] != 'L') out += what, out += " auf ";
    out += "Linie " + std::to_string(index) + " · " + c.levelLabels[line.level & 0xFF];
    if (s.hasLineTypes()) out += " · Linienart " + std::to_string(line.lineType);
    out += " · Punkte " + std::to_string(line.from) + " – " + std::to_string(line.to);
    if (arc != nullptr)
        out += std::string(what[0] == 'K' ? " · Radius " : " · Höhe ") + sheetNumber(s, arc->value);
    out += what[0] == 'K' && bend != 0 ? "</title></circle>" : "</title></path>";
}

// Every line record, one group per level in level order, so that each
// level's colour is set once.
void writeLines(Writer& w, const Sheet& s, const Census& c, const SvgLayout& l) {
    std::array<std::string, 256> groups;
    std::size_t nextArc = 0;
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
        const SheetArc* arc = nullptr;
        if (nextArc < s.arcs.size() && s.arcs[nextArc].line == i) arc = &s.arcs[nextArc++];
        std::string& group = groups[s.lines[i].level & 0xFF];
        writeLine(group, s, c, l, i, arc);
        group += '\n';
    }
    w << "<g class=\"zeichnung\" fill=\"none\" stroke-width=\"1\" stroke-linecap=\"round\" "
         "stroke-linejoin=\"round\">\n";
    for (const auto& level : c.levels) {
        w << "<g class=\"linien-ebene\" stroke=\"" << levelColour(level.first) << "\">\n"
          << groups[level.first & 0xFF] << "</g>\n";
    }
    w << "</g>\n";
}

std::string pointTitle(const Sheet& s, std::size_t i) {
    const SheetPoint& p = s.points[i];
    return "<title>Punkt " + std::to_string(i) + " · Punktart " + std::to_string(p.type) + " · x " +
           sheetNumber(s, p.x) + ", y " + sheetNumber(s, p.y) + "</title>";
}

// The points that no line uses, as their symbols; with `vertices` also the
// points of lines, as small dots.
void writePoints(Writer& w, const Sheet& s, const Census& c, const SvgLayout& l, bool vertices) {
    if (vertices && c.usedPoints > 0) {
        w << "<g class=\"eckpunkte\" fill=\"#555\">\n";
        for (std::size_t i = 0; i < s.points.size(); ++i) {
            if (!c.used[i]) continue;
            w << "<circle class=\"eckpunkt\" cx=\"" << l.pixelX(s.points[i].x) << "\" cy=\""
              << l.pixelY(s.points[i].y) << "\" r=\"" << kVertexRadius << "\">" << pointTitle(s, i)
              << "</circle>\n";
        }
        w << "</g>\n";
    }
    w << "<g class=\"punkte\">\n";
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        if (c.used[i]) continue;
        w << "<use class=\"punkt\" xlink:href=\"#" << symbolId(s.points[i].type) << "\" x=\""
          << l.pixelX(s.points[i].x) << "\" y=\"" << l.pixelY(s.points[i].y) << "\">"
          << pointTitle(s, i) << "</use>\n";
    }
    w << "</g>\n";
}

// One row, its text shortened to the column's width; the counts stay whole.
void writeLegendRow(Writer& w, const Row& r, double x, double y, double columnWidth) {
    double textX = x + indentOf(r);
    auto room =
        static_cast<std::size_t>(std::max(0.0, (columnWidth - indentOf(r)) / characterWidthOf(r)));
    std::size_t characters =
        std::max<std::size_t>(8, room - std::min(room, characterCount(r.counts)));
    switch (r.kind) {
        case RowKind::Gap:
            return;
        case RowKind::Heading:
        case RowKind::Note:
            break;
        case RowKind::Level:
            w << "<line x1=\"" << x << "\" y1=\"" << y - 4 << "\" x2=\"" << x + 24 << "\" y2=\""
              << y - 4 << "\" stroke=\"" << levelColour(r.key) << "\" stroke-width=\"3\"/>";
            break;
        case RowKind::PointType:
            w << "<use xlink:href=\"#" << symbolId(r.key) << "\" x=\"" << x + 10 << "\" y=\""
              << y - 4 << "\"/>";
            break;
        case RowKind::Vertices:
            w << "<circle cx=\"" << x + 10 << "\" cy=\"" << y - 4 << "\" r=\"" << kVertexRadius
              << "\" fill=\"#555\"/>";
            break;
    }
    static const char* const kClass[] = {"legende-ueberschrift", "legende-ebene",
                                         "legende-punktart",     "legende-eckpunkte",
                                         "legende-hinweis",      ""};
    static_assert(sizeof kClass / sizeof kClass[0] == static_cast<std::size_t>(RowKind::Gap) + 1,
                  "a class for every kind of row, in the order of RowKind");
    w << "<text class=\"" << kClass[static_cast<int>(r.kind)] << "\" x=\"" << textX << "\" y=\""
      << y << "\"" << (r.kind == RowKind::Heading ? " font-weight=\"bold\"" : "") << ">"
      << xmlEscape(shortened(r.text, characters) + r.counts) << "</text>\n";
}

void writeLegend(Writer& w, const std::vector<Row>& rows, const SvgLayout& l) {
    w << "<g class=\"legende\" font-family=\"sans-serif\" font-size=\"12\" fill=\"#222\">\n";
    std::size_t tallest = 0;
    std::vector<RowPlace> places = placeRows(rows, l.legendColumns, tallest);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!places[i].shown) continue;
        double x = l.legendX + static_cast<double>(places[i].column) * (l.legendColumnWidth + kGap);
        double y = l.legendY + kRow * static_cast<double>(places[i].row + 1) - 4;
        writeLegendRow(w, rows[i], x, y, l.legendColumnWidth);
    }
    w << "</g>\n";
}

}  // namespace

ArcShape arcShape(double chord, double height) {
    double h = std::fabs(height);
    ArcShape s;
    s.radius = h > 0 ? (chord * chord / 4 + h * h) / (2 * h) : 0;
    s.largeArc = h > chord / 2;
    s.clockwise = height > 0;
    return s;
}

const char* symbolName(std::size_t index) {
    return kSymbols[index % kSymbolCount].name;
}

std::string levelColour(uint32_t level) {
    // Hues a golden angle apart, so that neighbouring levels differ clearly.
    // Levels whose hues come close again (13, 21, 34, 55 or 89 levels apart)
    // differ in lightness (level mod 3) or saturation (level / 7, odd or even).
    static const double kLightness[3] = {0.40, 0.28, 0.52};
    double hue = std::fmod(level * 137.508, 360.0) / 60.0;
    const double saturation = (level / 7) % 2 == 0 ? 0.85 : 0.6, lightness = kLightness[level % 3];
    double c = (1 - std::fabs(2 * lightness - 1)) * saturation;
    double x = c * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    double m = lightness - c / 2;
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x",
                  static_cast<unsigned>(std::lround((r + m) * 255)),
                  static_cast<unsigned>(std::lround((g + m) * 255)),
                  static_cast<unsigned>(std::lround((b + m) * 255)));
    return text;
}

SvgLayout layoutFor(const Sheet& s, const SvgOptions& o) {
    return layoutOf(boundsOf(s), legendRows(s, censusOf(s), o), o);
}

std::string renderSvg(const Sheet& s, const SvgOptions& o) {
    Census c = censusOf(s);
    std::vector<Row> rows = legendRows(s, c, o);
    SvgLayout l = layoutOf(boundsOf(s), rows, o);
    Writer w;
    w.out.reserve(4096 + 160 * (s.lines.size() + s.points.size()));
    writeFrame(w, s, c, l, o);
    writeLines(w, s, c, l);
    writePoints(w, s, c, l, o.vertices);
    writeLegend(w, rows, l);
    w << "</svg>\n";
    return std::move(w.out);
}

}  // namespace tzp
