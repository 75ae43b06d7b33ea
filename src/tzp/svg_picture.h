// The preview of a TZP file as an SVG picture, for checking a conversion.
//
// The picture shows the drawing with y upwards, as in the drawing, fitted to
// the picture's width and height: every line record as a hairline segment,
// every bent record as a true circular arc through its two points with the
// bend's height over the chord, a record from a point to itself with a bend
// as a circle of that radius.  Each level has its own colour.  Points that no
// line record uses (POINT entities, block references) are drawn as the symbol
// of their point type; the points of lines only on request.  Line widths and
// symbols are sized in pixels, so a drawing looks the same whatever its
// extent on the grid.  Every line, arc, circle and point carries its record
// number, level, line type (where the form holds it) and point type as a
// tooltip (<title>).  A legend beside or below the drawing lists the levels
// that carry lines, with colour and counts, and the point types of the points
// drawn, with symbol and count.
//
// Coordinates are written in pixels of the picture, which has a viewBox of
// its own size, so that it zooms cleanly; lines keep their width when zoomed.
#pragma once

#include <cstdint>
#include <string>

#include "tzp/sheet.h"
#include "tzp/svg_text.h"

namespace tzp {

struct SvgOptions {
    int width = 1200;       // the picture's width in pixels
    bool vertices = false;  // also a dot at every point that a line uses
    std::string name;       // the caption's name, UTF-8; the sheet's project when empty
};

constexpr int kMinimumWidth = 300;
constexpr int kMaximumWidth = 100000;

struct SvgLayout {
    double scale;             // pixels per sheet unit
    double offsetX, offsetY;  // pixel x = offsetX + x * scale, y = offsetY - y * scale
    double areaX, areaY, areaWidth, areaHeight;  // the drawing's frame, pixels
    bool legendBelow;
    double legendX, legendY, legendColumnWidth;
    std::size_t legendColumns, legendRowsPerColumn;  // room for so many, of the legend's rows
    double pictureWidth, pictureHeight;

    double pixelX(double x) const { return offsetX + x * scale; }
    double pixelY(double y) const { return offsetY - y * scale; }
};

// Both take a sheet as sheetOf or decodeListing gives it: every index refers
// to a record.  The width is taken within kMinimumWidth to kMaximumWidth.
SvgLayout layoutFor(const Sheet& sheet, const SvgOptions& options = {});
std::string renderSvg(const Sheet& sheet, const SvgOptions& options = {});

// The colour of a level's lines, "#rrggbb".
std::string levelColour(uint32_t level);

// The symbols of point types, in the order in which the point types of a
// picture (ascending) take them; further point types take them again, with
// their number beside.
constexpr std::size_t kSymbolCount = 14;
const char* symbolName(std::size_t index);

// A circular arc from its chord and the signed height over it (see Arc).
struct ArcShape {
    double radius;
    bool largeArc;   // more than half a circle
    bool clockwise;  // from the first point to the second, y upwards
};
ArcShape arcShape(double chord, double height);

}  // namespace tzp
