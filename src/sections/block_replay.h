// The replay of a kept block definition for an INSERT: its entities go
// through a fresh entity reader, as those of the ENTITIES section do, while
// the geometry places them by the INSERT, once per cell of its array.
//
// Inside the block, an entity on layer "0" takes the INSERT's level and the
// line type of the INSERT's layer; line type BYBLOCK (in any case) takes the
// INSERT's own line type.  An INSERT inside the block is converted by its own
// records again: its point by a B record, its geometry by an A record.
// Replays nest at most kMaxBlockDepth deep, and a block that is being
// replayed is not replayed again inside itself.  The polyline state of the
// geometry is the block's own while it is replayed.  Every replay goes on to
// its end, also once the point table is full, so that the extents check of
// the reading sees every point.
//
// A reading places at most kMaxPlacedFromBlocks entities from definitions
// (the store's budget, which tests may make smaller):
// each entity of a definition counts once at each placement and array cell,
// those of nested INSERTs included.  The run ends with message 13 as soon as
// the budget is sure to be exceeded: at the INSERT whose cells' own entities
// alone exceed what is left (counted one by one, the run would end inside
// it), or at the cell whose entities do.
#pragma once

#include <cstdint>

#include "dxf/group_pair.h"
#include "geometry/entity.h"
#include "sections/entity_reader.h"

namespace dxftzp {

constexpr int kMaxBlockDepth = 16;
constexpr uint64_t kMaxPlacedFromBlocks = 50000000;

// One block being replayed, and what its INSERT hands on to its entities.
struct ReplayFrame {
    const ReplayFrame* outer;  // the replay the INSERT stands in; null in the ENTITIES section
    int32_t definition;
    int depth;  // 1 for an INSERT of the ENTITIES section
    uint8_t level, layerLineType, lineType;
};

// Replays the definition that `insert` (finished just now by `reader`) names.
void replayInsert(EntityReader& reader, const CurrentEntity& insert);

// Group 8 and group 6 inside a replayed block, after their lookups.
void inheritLayer(const ReplayFrame& frame, const GroupPair& pair, CurrentEntity& entity);
void inheritLineType(const ReplayFrame& frame, const GroupPair& pair, CurrentEntity& entity);

}  // namespace dxftzp
