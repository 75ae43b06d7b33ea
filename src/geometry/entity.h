// The entity being collected from the ENTITIES section, shared by the entity
// reader (which fills it) and the geometry (which converts it).
#pragma once

#include <cstdint>

namespace dxftzp {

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
    SequenceEnd = 21,
};

// Not cleared between entities: a field keeps its value until a group writes it.
struct CurrentEntity {
    EntityKind kind = EntityKind::None;
    uint8_t level = 0;
    uint8_t typeNumber = 0;  // line type for segments, point type for an INSERT
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double radius = 0;
    double bulge = 0;
    bool hasBulge = false;
    double startAngle = 0, endAngle = 0;  // radians
    uint32_t flags = 0;
};

}  // namespace dxftzp
