#include "tzp/svg_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace tzp {

namespace {

constexpr double kAreaPixels = 1000;  // the drawing's larger side
constexpr double kMargin = 20;        // around everything, pixels
constexpr double kTitleHeight = 30;   // above the drawing
constexpr double kLegendGap = 30;     // between drawing and legend
constexpr double kLegendWidth = 420;
constexpr double kLegendRow = 20;
constexpr double kStrokePixels = 1.5;
constexpr double kDotPixels = 1.6;  // radius of a point
constexpr double kMaxAspect = 4;    // a flatter drawing gets room above and below
// The least side of the part shown, in output units.  A drawing whose points
// all coincide has no extent of its own; shown over less than this, a dot's
// radius in output units would be written as 0 and the point not drawn.
constexpr double kMinimumSpan = 10;

// Shortest form of a number with at most three decimals.
std::string num(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v);
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::string num(uint32_t v) {
    return std::to_string(v);
}

// A factor or offset of the drawing's transform, to full precision.
std::string exact(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// Picture coordinates of a point: x, and the file's y, downwards.
double pictureY(uint32_t y) {
    return static_cast<double>(kCoordinateRange - y);
}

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

// The arc of a bent record with distinct points, in picture coordinates.
struct PlacedArc {
    double x1, y1, x2, y2;
    ArcShape shape;
    double apexX, apexY;      // the middle of the arc
    double centreX, centreY;  // of its circle
};

PlacedArc placeArc(const Point& a, const Point& b, int32_t value) {
    PlacedArc p;
    p.x1 = a.x, p.y1 = pictureY(a.y), p.x2 = b.x, p.y2 = pictureY(b.y);
    double dx = p.x2 - p.x1, dy = p.y2 - p.y1;
    double chord = std::sqrt(dx * dx + dy * dy);
    double height = value;
    p.shape = arcShape(chord, height);
    // The chord's normal that points to the arc: clockwise with y upwards is
    // clockwise on the screen too, so a clockwise arc bulges to the left of
    // the chord's direction as seen on the screen, i.e. (dy, -dx) in picture
    // coordinates.
    double nx = dy / chord, ny = -dx / chord;
    if (!p.shape.clockwise) nx = -nx, ny = -ny;
    double mx = (p.x1 + p.x2) / 2, my = (p.y1 + p.y2) / 2;
    double h = std::fabs(height);
    p.apexX = mx + nx * h, p.apexY = my + ny * h;
    double towardsCentre = h - p.shape.radius;  // from the chord's middle, along the normal
    p.centreX = mx + nx * towardsCentre, p.centreY = my + ny * towardsCentre;
    return p;
}

Box boundsOf(const Drawing& d) {
    Box box;
    for (const Point& p : d.points) box.add(p.x, pictureY(p.y));
    for (const Arc& arc : d.arcs) {
        const Line& l = d.lines[arc.line];
        const Point& a = d.points[l.from];
        const Point& b = d.points[l.to];
        double r = std::fabs(static_cast<double>(arc.value));
        if (l.from == l.to) {
            box.add(a.x - r, pictureY(a.y) - r);
            box.add(a.x + r, pictureY(a.y) + r);
        } else if (arc.value != 0) {
            PlacedArc p = placeArc(a, b, arc.value);
            box.add(p.apexX, p.apexY);
            if (p.shape.largeArc) {
                box.add(p.centreX - p.shape.radius, p.centreY - p.shape.radius);
                box.add(p.centreX + p.shape.radius, p.centreY + p.shape.radius);
            }
        }
    }
    return box;
}

// Levels that line records use but the level list does not name.
std::set<uint32_t> unlistedLevels(const Drawing& d) {
    std::set<uint32_t> listed, unlisted;
    for (const LevelEntry& e : d.levels) listed.insert(e.level);
    for (const Line& l : d.lines)
        if (listed.count(l.level) == 0) unlisted.insert(l.level);
    return unlisted;
}

std::size_t legendRows(const Drawing& d) {
    std::size_t rows = 1 + d.levels.size() + unlistedLevels(d).size();  // "Ebenen" and entries
    if (d.levels.empty() && unlistedLevels(d).empty()) ++rows;          // "(keine)"
    return rows + 3;  // a gap, "Punkte" and the dot
}

void appendUtf8(std::string& out, uint32_t cp);

// A character that XML 1.0 allows and that shows as something.
bool isShownCharacter(uint32_t cp) {
    if (cp < 0x20) return cp == '\t';
    if (cp == 0x7F || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return false;
    return cp <= 0x10FFFF;
}

// Decodes UTF-8 strictly (no overlong forms, no surrogates); false when the bytes are not UTF-8.
bool decodeUtf8(std::string_view s, std::string& out) {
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
        if (s.size() - i - 1 < n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        appendUtf8(out, isShownCharacter(cp) ? cp : 0xFFFD);
        i += n + 1;
    }
    return true;
}

// The project name as typed: UTF-8 when it is valid UTF-8, otherwise Windows-1252.
std::string projectText(std::string_view bytes) {
    std::string text;
    if (decodeUtf8(bytes, text)) return text;
    return windows1252ToUtf8(bytes);
}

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

}  // namespace

ArcShape arcShape(double chord, double height) {
    double h = std::fabs(height);
    ArcShape s;
    s.radius = h > 0 ? (chord * chord / 4 + h * h) / (2 * h) : 0;
    s.largeArc = h > chord / 2;
    s.clockwise = height > 0;
    return s;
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
        if (cp == 0 || (c < 0x20 && c != '\t') || c == 0x7F) cp = 0xFFFD;
        appendUtf8(out, cp);
    }
    return out;
}

std::string xmlEscape(std::string_view s) {
    std::string out;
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

SvgLayout layoutFor(const Drawing& d) {
    Box box = boundsOf(d);
    if (box.empty) box.add(0, 0), box.add(kCoordinateRange, kCoordinateRange);
    double w = box.maxX - box.minX, h = box.maxY - box.minY;
    double span = std::max({w, h, kMinimumSpan});
    double margin = span * 0.03;
    // Room around the drawing, and above and below (or beside) a flat one.
    double viewW = std::max(w, span / kMaxAspect) + 2 * margin;
    double viewH = std::max(h, span / kMaxAspect) + 2 * margin;
    SvgLayout l;
    l.viewX = box.minX - (viewW - w) / 2;
    l.viewY = box.minY - (viewH - h) / 2;
    l.viewWidth = viewW;
    l.viewHeight = viewH;
    l.pixelsPerUnit = kAreaPixels / std::max(viewW, viewH);
    double areaX = kMargin, areaY = kMargin + kTitleHeight;
    l.offsetX = areaX - l.viewX * l.pixelsPerUnit;
    l.offsetY = areaY - l.viewY * l.pixelsPerUnit;
    double areaW = viewW * l.pixelsPerUnit, areaH = viewH * l.pixelsPerUnit;
    l.pictureWidth = std::ceil(areaX + areaW + kLegendGap + kLegendWidth + kMargin);
    double legendBottom = areaY + kLegendRow * static_cast<double>(legendRows(d) + 1);
    l.pictureHeight = std::ceil(std::max(areaY + areaH, legendBottom) + kMargin);
    return l;
}

namespace {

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
};

void writeLegend(Writer& w, const Drawing& d, const SvgLayout& l) {
    double x = l.offsetX + (l.viewX + l.viewWidth) * l.pixelsPerUnit + kLegendGap;
    double y = kMargin + kTitleHeight;
    auto row = [&]() {
        y += kLegendRow;
        return y;
    };
    w << "<g font-family=\"sans-serif\" font-size=\"13\" fill=\"#222\">\n";
    w << "<text x=\"" << num(x) << "\" y=\"" << num(row())
      << "\" font-weight=\"bold\">Ebenen</text>\n";
    auto levelRow = [&](uint32_t level, const std::string& text) {
        double ry = row();
        w << "<line x1=\"" << num(x) << "\" y1=\"" << num(ry - 4) << "\" x2=\"" << num(x + 24)
          << "\" y2=\"" << num(ry - 4) << "\" stroke=\"" << levelColour(level)
          << "\" stroke-width=\"3\"/>";
        w << "<text x=\"" << num(x + 32) << "\" y=\"" << num(ry) << "\">" << text << "</text>\n";
    };
    for (const LevelEntry& e : d.levels)
        levelRow(e.level, "Ebene " + num(e.level) + " · Farbe " + num(e.colour) + " · " +
                              xmlEscape(windows1252ToUtf8(e.name)));
    for (uint32_t level : unlistedLevels(d))
        levelRow(level, "Ebene " + num(level) + " · nicht in der Ebenenliste");
    if (d.levels.empty() && unlistedLevels(d).empty())
        w << "<text x=\"" << num(x) << "\" y=\"" << num(row()) << "\">(keine)</text>\n";
    row();
    w << "<text x=\"" << num(x) << "\" y=\"" << num(row())
      << "\" font-weight=\"bold\">Punkte</text>\n";
    double ry = row();
    w << "<circle cx=\"" << num(x + 12) << "\" cy=\"" << num(ry - 4) << "\" r=\"" << num(kDotPixels)
      << "\" fill=\"#444\"/><text x=\"" << num(x + 32) << "\" y=\"" << num(ry)
      << "\">Punkt</text>\n";
    w << "</g>\n";
}

// The picture's frame: its size, title, the caption with the counts and the
// scale, and the outline of the drawing's area.
void writeFrame(Writer& w, const Drawing& d, const SvgLayout& l) {
    std::string title = xmlEscape(projectText(d.project));
    w << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    w << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << num(l.pictureWidth)
      << "\" height=\"" << num(l.pictureHeight) << "\" viewBox=\"0 0 " << num(l.pictureWidth) << " "
      << num(l.pictureHeight) << "\">\n";
    w << "<title>" << title << "</title>\n";
    w << "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    std::size_t straight = d.lines.size() - d.arcs.size();
    w << "<text x=\"" << num(kMargin) << "\" y=\"" << num(kMargin + 14)
      << "\" font-family=\"sans-serif\" font-size=\"16\" fill=\"#222\">" << title << " — "
      << std::to_string(d.points.size()) << " Punkte, " << std::to_string(straight) << " Linien, "
      << std::to_string(d.arcs.size()) << " Bögen, Maßstab " << num(scaleOf(d.frame))
      << "</text>\n";
    w << "<rect x=\"" << num(l.offsetX + l.viewX * l.pixelsPerUnit) << "\" y=\""
      << num(l.offsetY + l.viewY * l.pixelsPerUnit) << "\" width=\""
      << num(l.viewWidth * l.pixelsPerUnit) << "\" height=\"" << num(l.viewHeight * l.pixelsPerUnit)
      << "\" fill=\"none\" stroke=\"#ccc\"/>\n";
}

// Every line record as a segment or true arc, a record from a point to
// itself with a bend as a circle; one group per level, in level order, so
// that each level's colour is set once.
void writeSegments(Writer& w, const Drawing& d, double unit) {
    std::map<uint32_t, std::string> paths, circles;
    std::size_t nextArc = 0;
    for (std::size_t i = 0; i < d.lines.size(); ++i) {
        const Line& line = d.lines[i];
        const Point& a = d.points[line.from];
        const Point& b = d.points[line.to];
        const Arc* arc = nullptr;
        if (nextArc < d.arcs.size() && d.arcs[nextArc].line == i) arc = &d.arcs[nextArc++];
        std::string& path = paths[line.level];
        if (line.from == line.to) {
            if (arc != nullptr && arc->value != 0)
                circles[line.level] += "<circle cx=\"" + num(a.x) + "\" cy=\"" +
                                       num(kCoordinateRange - a.y) + "\" r=\"" +
                                       num(std::fabs(static_cast<double>(arc->value))) + "\"/>";
            continue;  // a segment of no length: its point shows it
        }
        path += "M" + num(a.x) + " " + num(kCoordinateRange - a.y);
        if (arc != nullptr && arc->value != 0) {
            PlacedArc p = placeArc(a, b, arc->value);
            path += "A" + num(p.shape.radius) + " " + num(p.shape.radius) + " 0 " +
                    (p.shape.largeArc ? "1 " : "0 ") + (p.shape.clockwise ? "1 " : "0 ");
        } else {
            path += "L";
        }
        path += num(b.x) + " " + num(kCoordinateRange - b.y);
    }
    std::set<uint32_t> levels;
    for (const auto& p : paths) levels.insert(p.first);
    for (uint32_t level : levels) {
        w << "<g stroke=\"" << levelColour(level) << "\" stroke-width=\""
          << num(kStrokePixels * unit)
          << "\" fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">";
        if (!paths[level].empty()) w << "<path d=\"" << paths[level] << "\"/>";
        w << circles[level] << "</g>\n";
    }
}

// Every point as a small dot of a fixed size in pixels, all in one path.
void writePointDots(Writer& w, const Drawing& d, double unit) {
    std::string dots;
    double r = kDotPixels * unit;
    for (const Point& p : d.points) {
        double x = p.x, y = pictureY(p.y);
        dots += "M" + num(x - r) + " " + num(y) + "a" + num(r) + " " + num(r) + " 0 1 0 " +
                num(2 * r) + " 0a" + num(r) + " " + num(r) + " 0 1 0 " + num(-2 * r) + " 0z";
    }
    if (!dots.empty()) w << "<path fill=\"#444\" d=\"" << dots << "\"/>\n";
}

}  // namespace

std::string renderSvg(const Drawing& d) {
    SvgLayout l = layoutFor(d);
    double unit = 1 / l.pixelsPerUnit;  // one pixel in output units
    Writer w;
    writeFrame(w, d, l);
    // The drawing, in output units with the file's y.
    w << "<g transform=\"matrix(" << exact(l.pixelsPerUnit) << " 0 0 " << exact(l.pixelsPerUnit)
      << " " << exact(l.offsetX) << " " << exact(l.offsetY) << ")\">\n";
    writeSegments(w, d, unit);
    writePointDots(w, d, unit);
    w << "</g>\n";
    writeLegend(w, d, l);
    w << "</svg>\n";
    return w.out;
}

}  // namespace tzp
