// The entity being collected from the ENTITIES section, shared by the entity
// reader (which fills it) and the geometry (which converts it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "geometry/curves.h"
#include "io/scratch_file.h"

namespace dxftzp {

// 3.1415926535 / 180: the angle factor of the drawing's degrees.
constexpr double kDegreesToRadians = 0.017453292519444445;

enum class EntityKind : uint8_t {
    None = 0,
    Point = 1,
    Circle = 2,
    Text = 3,
    Shape = 4,
    Polyline = 5,
    Viewport = 6,
    Insert = 7,
    Vertex = 8,
    AttributeDefinition = 9,
    Line = 11,
    Solid = 12,
    Trace = 13,
    Face = 14,
    Dimension = 15,
    Arc = 16,
    LightweightPolyline = 17,
    Spline = 18,
    Ellipse = 19,
    SequenceEnd = 21,
};

// How an INSERT places its block: its own groups, reset when an INSERT is
// recognised, so that an absent group means its default.
struct InsertGroups {
    double xScale = 1, yScale = 1, zScale = 1;  // 41, 42, 43
    double rotation = 0;                       // 50, degrees
    uint32_t columns = 1, rows = 1;            // 70, 71: the array, each at least 1
    double columnSpacing = 0, rowSpacing = 0;  // 44, 45
    int32_t definition = -1;                   // the kept definition its group 2 names; -1: none
};

// An ELLIPSE's own numbers, reset when an ELLIPSE is recognised, so that an
// absent group means its default: the full ellipse of a circle.
struct EllipseGroups {
    double ratio = 1;                         // 40, minor / major
    double startParameter = 0;                // 41, radians
    double endParameter = 6.283185307179586;  // 42
};

// The groups of a SPLINE, each run in the order read (beyond a size, only its
// last values: SplineSpill holds the others): a group 40 adds a knot,
// 41 a weight, 10 a control point (its 20 gives the point's y, its 30 its z,
// kept in controlZ, which grows with the points), 11 a fit point (21, 31:
// fitZ); 12/22/32 and 13/23/33 are the directions at its ends.  Its flags are
// the entity's own group 70 (1 closed, 2 periodic, 4 rational).  Emptied when
// a SPLINE is recognised, its storage kept, so that memory follows the
// largest spline of the drawing.
struct SplineGroups {
    uint32_t degree = 3;  // 71
    std::vector<double> knots, weights;
    std::vector<CurvePoint> controlPoints, fitPoints;
    std::vector<double> controlZ, fitZ;  // one for each point of the run
    bool hasStartTangent = false, hasEndTangent = false;
    CurvePoint startTangent, endTangent;
    double startTangentZ = 0, endTangentZ = 0;
};

// The runs of the SPLINE being read beyond those held: once its reader holds
// `heldLimit` values of a run (fit points, control points, weights, knots),
// all but the last (which a later group may still complete, or repeat when
// its own value does not parse) go to the run's scratch file (points as x,
// y, z, values as one double; 8 bytes each), and at its end the rest of the
// runs the curve uses follow, so that a spline of any length takes bounded
// memory; `rows` and `solution` are the interpolation's work files for fit
// points.  The files are made by `create` when first needed; a file that
// could not be made or written is marked failed, which the run reports at
// its end.  One for the run: a SPLINE is finished before the next entity is
// read, in a block too.
constexpr std::size_t kHeldSplineValues = std::size_t{1} << 14;

struct SpillRun {
    ScratchFile file;
    uint64_t count = 0;  // in `file`, before those held
};

struct SplineSpill {
    std::size_t heldLimit = kHeldSplineValues;  // at least 2
    std::FILE* (*create)(void* context) = nullptr;
    void* context = nullptr;
    SpillRun fit, control, weights, knots;
    ScratchFile rows, solution;
    bool complete = false;  // the held values followed them at the spline's end
};

// Not cleared between entities: a field keeps its value until a group writes
// it.  Only the plane's normal and elevation, the entity's own flags and its
// space start afresh at every group 0, since they belong to the one entity
// that gives them.
struct CurrentEntity {
    EntityKind kind = EntityKind::None;
    uint8_t level = 0;
    uint8_t typeNumber = 0;  // line type for segments, point type for an INSERT
    // The line type as groups 8 and 6 left it, and that of the layer group 8
    // named: what an INSERT hands on to the entities of its block, whose
    // point type took typeNumber.
    uint8_t lineType = 0;
    uint8_t layerLineType = 0;
    InsertGroups insert;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double radius = 0;
    double bulge = 0;
    bool hasBulge = false;
    double startAngle = 0, endAngle = 0;  // radians
    uint32_t flags = 0;
    // The normal of the plane the entity is drawn in (its extrusion
    // direction, groups 210, 220, 230); (0, 0, 1) is the drawing's own plane.
    double normalX = 0, normalY = 0, normalZ = 1;
    // The elevation of its plane: the z of its point (30), an LWPOLYLINE's 38;
    // the z of a LINE's, a POINT's, a VERTEX's or an ELLIPSE's point (30);
    // that of a LINE's second point and of an ELLIPSE's major axis (31).
    double z1 = 0, z2 = 0;
    uint32_t ownFlags = 0;  // the group 70 read in this entity, 0 without one
    bool paperSpace = false;  // its own group 67 read as 1: the sheet, not the model
    EllipseGroups ellipse;
    const SplineGroups* spline = nullptr;  // a SPLINE's groups, where its reader keeps them
};

}  // namespace dxftzp
