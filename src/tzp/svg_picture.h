// The preview of a decoded TZP file as an SVG picture.
//
// The picture shows the drawing with y upwards, as in the drawing: every line
// record as a segment, every bent record as a true circular arc through its
// two points with the bend's height over the chord (a record from a point to
// itself as a circle of the bend's radius), and every point as a small dot
// (whatever its point type).  Each level has its own colour; a
// legend beside the drawing lists the level list (level, colour number,
// layer name) with the colour used for each level.
//
// Inside the picture the drawing keeps the file's own coordinates: x as it
// is, and the file's y (65500 - y), which already points downwards as SVG
// wants it.  SvgLayout says where those land in pixels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tzp/tzp_file.h"

namespace tzp {

struct SvgLayout {
    // The part of the grid shown, in output units with the file's y (downwards).
    double viewX, viewY, viewWidth, viewHeight;
    // Where it stands in the picture, in pixels: pixel = offset + unit * pixelsPerUnit.
    double offsetX, offsetY, pixelsPerUnit;
    double pictureWidth, pictureHeight;  // in pixels, the legend included

    // The pixel position of a point given in output units, y upwards.
    double pixelX(double x) const { return offsetX + x * pixelsPerUnit; }
    double pixelY(double y) const { return offsetY + (kCoordinateRange - y) * pixelsPerUnit; }
};

// Both take a drawing as decodeTzp gives it: every index refers to a record.
SvgLayout layoutFor(const Drawing& drawing);

// The whole picture, UTF-8.
std::string renderSvg(const Drawing& drawing);

// The colour of a level's segments, "#rrggbb".
std::string levelColour(uint32_t level);

// A circular arc from its chord and the signed height over it (see Arc).
struct ArcShape {
    double radius;
    bool largeArc;   // more than half a circle
    bool clockwise;  // from the first point to the second, y upwards
};
ArcShape arcShape(double chord, double height);

// Windows-1252 bytes as UTF-8; bytes that stand for no character there and
// control characters become U+FFFD.
std::string windows1252ToUtf8(std::string_view bytes);

// The text with & < > " ' written as XML character references.
std::string xmlEscape(std::string_view utf8);

}  // namespace tzp
