// Reading an encoded TZP file, as dxf-tzp writes it, back into plain records.
//
// The file is a byte stream of tagged records, every line break CR LF:
//   0x1A  '='                        opening record
//   0x14  project name               project record
//   0x15  12 bytes                   frame: 65500, 65500, scale (whole, fraction in 1/65500)
//   0x19  one line per level entry   level+50, colour+50, layer name
//   0x16  7-byte point records       type+50, triple x, triple 65500 - y
//   0x17  7-byte line records        level+50, triple from, triple to (only with lines)
//   0x18  7-byte arc records         triple line index, '3' negative / '2' not, triple
//                                    magnitude (only with arcs)
//   '1'                              end record
// Each tag stands on a line of its own; the tags of the line and arc sections
// and of the end record follow a line break of their own, and the records of
// a section stand 30 to a line.  The tags, the triple and the attribute byte
// are those of tzp/format.h.
//
// The decoder is strict: it accepts exactly what the converter writes and
// names the byte where anything else begins.  It reads only inside the given
// bytes, whatever they hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tzp/format.h"

namespace tzp {

struct LevelEntry {
    uint32_t level;
    uint32_t colour;
    std::string name;  // the file's bytes: Windows-1252
};

// A point in output units, y upwards as in the drawing (the file holds 65500 - y).
struct Point {
    uint32_t type;
    uint32_t x;
    uint32_t y;
};

// A segment between two points, by their indices; bent when an arc refers to it.
struct Line {
    uint32_t level;
    uint32_t from;
    uint32_t to;
};

// The bend of line record `line`: the arc height over the chord, positive when
// the arc runs clockwise from the first point to the second (y upwards); for a
// record from a point to itself, the radius of a circle around that point.
struct Arc {
    uint32_t line;
    int32_t value;
};

struct Frame {
    uint32_t rangeX;
    uint32_t rangeY;
    uint32_t scaleWhole;
    uint32_t scaleFraction;  // in units of 1/65500
};

// Output units per drawing unit, to the frame's precision (truncated to 1/65500).
inline double scaleOf(const Frame& f) {
    return static_cast<double>(f.scaleWhole) +
           static_cast<double>(f.scaleFraction) / static_cast<double>(kCoordinateRange);
}

struct Drawing {
    std::string project;  // the file's bytes
    Frame frame{};
    std::vector<LevelEntry> levels;
    std::vector<Point> points;
    std::vector<Line> lines;
    std::vector<Arc> arcs;  // in increasing order of `line`
};

struct ReadError {
    std::size_t offset = 0;  // the byte where reading failed
    std::string reason;      // German, UTF-8
};

// The readers of this folder stop at their first fault: their cursors throw
// it as a ReadError, and each reader's entry catches it here.  Runs `read`;
// false, with `error` set to the fault, when it threw one.
bool readCatchingFault(const std::function<void()>& read, ReadError& error);

// Decodes a whole file.  False, with `error` set, when the bytes are not a
// TZP file as the converter writes it; `drawing` then holds what was read.
bool decodeTzp(std::string_view bytes, Drawing& drawing, ReadError& error);

}  // namespace tzp
