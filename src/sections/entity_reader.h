// The entity reader: collects each entity of the ENTITIES section from its
// group pairs and, at the next group 0, hands it to the geometry.
//
// Keywords are tried in a fixed order, each over its own length, so "LINE"
// comes after "POLYLINE"; a keyword matches only where it ends, at the line
// end, a blank or any other character than a letter, digit or "_": "ARC" and
// "ARC " are arcs, ARC_DIMENSION and ARCALIGNEDTEXT are entities of their own.
// Group 8 gives the level and the layer's line type, group 6 a line type of
// its own, group 2 a block's point type (an anonymous "*" block drops the
// entity); coordinates, radius, bulge, angles (degrees), flags and the
// normal and elevation of the entity's plane are read into the current
// entity, which keeps every field until a group writes it, but for the
// normal, the elevation and the entity's own flags, which start afresh at
// each group 0, as does its space (group 67: 1 is paper space, whose
// entities the geometry passes over).  A lightweight polyline
// finishes a vertex at each of its group 10 and at its end.  An INSERT also
// reads how it places its block (41, 42, 43, 44, 45, 50, 70, 71); one that names
// a kept block definition replays it once finished (sections/block_replay.h).
// A SPLINE and an ELLIPSE give some codes meanings of their own: a SPLINE's
// 10/20, 11/21, 40 and 41 each add one more control point, fit point, knot
// or weight to the reader's SplineGroups (the values of a run beyond those it
// holds go on to the run's scratch files, geometry/entity.h SplineSpill), 71 is its
// degree, 12/22 and 13/23 its end directions (72, 73 and 74, the counts,
// only size the storage);
// an ELLIPSE's 11/21 is the end of its major axis relative to its centre
// 10/20, 40 its axis ratio, 41/42 its parameters.  Those groups leave the
// fields that other entities keep from entity to entity as they were.
// In conversion mode each keyword and each layer, line-type and block name
// read also goes to the geometry's tally of losses.  In settings generation
// nothing is converted; instead layer and line type names that the tables
// lack are added to them.
#pragma once

#include "base/messages.h"
#include "dxf/group_pair.h"
#include "dxf/group_table.h"
#include "geometry/entity.h"
#include "geometry/geometry.h"
#include "settings/tables.h"

namespace dxftzp {

struct BlockStore;
struct ReplayFrame;

struct EntityReader {
    CurrentEntity entity;
    RunMode mode = kGenerating;  // conversion: finished entities go to the geometry;
                                 // generation: unknown names are added to the tables
    bool vertexPending = false;  // a lightweight polyline's vertex awaits its end
    MappingTables* tables = nullptr;
    Geometry* geometry = nullptr;
    Console* console = nullptr;
    BlockStore* blocks = nullptr;        // conversion: the kept block definitions, if any
    const ReplayFrame* frame = nullptr;  // the block being replayed; null in the ENTITIES section
    SplineGroups spline;                 // the groups of the SPLINE being read
};

// The groups of the ENTITIES section: 0, 2, 6 and 8 in both modes, and in
// conversion mode the numbers 10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33,
// 38, 40, 41, 42, 43, 44, 45, 50, 51, 67, 70, 71, 72, 73, 74, 210, 220 and 230.
extern const GroupTable<EntityReader> kEntityGroups;

inline bool entityGroupUsed(unsigned mode, int32_t code) {
    return kEntityGroups.uses(mode, code);
}

// Handles one pair of the ENTITIES section; true when it ended the section.
inline bool handleEntityValue(EntityReader& reader, const GroupPair& pair) {
    return kEntityGroups.handle(reader.mode, reader, pair);
}

// The same, for a pair whose code entityGroupUsed has accepted in the
// reader's mode.
inline bool handleUsedEntityValue(EntityReader& reader, const GroupPair& pair) {
    return kEntityGroups.handleUsed(reader, pair);
}

// The kind that a keyword line names (None when none matches).
EntityKind recogniseKeyword(const GroupPair& pair);

}  // namespace dxftzp
