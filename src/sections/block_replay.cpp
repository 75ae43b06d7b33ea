/*
 * Converts an INSERT by feeding the stored pairs of its block definition to a new entity reader,
 * once per cell of the array. replayInsert checks depth, recursion and plane, then the budget, and
 * points the shared geometry at a new placement for each cell before replayCell runs the pairs. An
 * INSERT inside the block can lead back into replayInsert, where the chain of ReplayFrames tells
 * how deep it stands and which blocks are open. The geometry's state is saved before the cells and
 * put back after them.
 */
#include "sections/block_replay.h"

#include <algorithm>

#include "base/messages.h"
#include "geometry/placement.h"
#include "sections/block_store.h"

namespace dxftzp {

namespace {

// The last entity of a definition is finished as by its "ENDBLK".
constexpr char kEndOfBlock[] = "ENDBLK\n";

// The plane the INSERT lies in; false for a tilted one whose normal gives no
// axes, which cannot be placed.
bool insertPlaneOf(const CurrentEntity& insert, InsertPlane& plane) {
    // An upright or mirrored plane needs no axes. For a tilted one the view is computed only to
    // learn whether the normal gives any, and is then dropped.
    switch (planeOf(insert)) {
        case Plane::Up:
            plane = InsertPlane::Up;
            return true;
        case Plane::Mirrored:
            plane = InsertPlane::Mirrored;
            return true;
        case Plane::Tilted:
            break;
    }
    Placement view;
    plane = InsertPlane::Tilted;
    return topViewOfEntity(insert, view);
}

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool replayedAlready(const ReplayFrame* frame, int32_t definition) {
    // Walks from the innermost replay outwards, so indirect recursion is caught as well: with A
    // holding B and B holding A, the inner A is found two frames up.
    for (; frame != nullptr; frame = frame->outer)
        if (frame->definition == definition) return true;
    return false;
}

void replayCell(EntityReader& reader, BlockStore& store, const BlockDefinition& definition,
                const ReplayFrame& frame) {
    // A reader of its own keeps the outer reader's current entity apart, while tables, geometry,
    // console and store are shared.
    EntityReader inner;
    inner.mode = kConverting;
    inner.tables = reader.tables;
    inner.geometry = reader.geometry;
    inner.console = reader.console;
    inner.blocks = &store;
    inner.frame = &frame;
    StoredPairs pairs = storedPairsOf(definition);
    GroupPair pair;
    while (nextStoredPair(store, pairs, pair)) handleEntityValue(inner, pair);
    handleEntityValue(inner, GroupPair{0, kEndOfBlock, sizeof kEndOfBlock - 1});
}

// Message 13 unless `cells` placements of a definition's own entities fit
// in what is left of the reading's budget (never less than nothing: every
// count is checked before it is added).
void checkBudget(EntityReader& reader, const BlockStore& store, uint64_t entities, uint64_t cells) {
    const uint64_t left = store.budget - store.placed;
    // Dividing avoids a product of cells and entities that could overflow. With 10 left and 3
    // entities, 10 / 3 gives 3, so 3 cells pass and 4 end the run. The caller has already returned
    // for a definition without entities, so the divisor is not zero.
    if (cells > left / entities) {
        MessageArgs m;
        m.count = static_cast<unsigned>(std::min<uint64_t>(store.budget, UINT32_MAX));
        exitWithMessage(*reader.console, kMsgTooManyFromBlocks, m);
    }
}

}  // namespace

void replayInsert(EntityReader& reader, const CurrentEntity& insert) {
    int32_t id = insert.insert.definition;
    int depth = reader.frame != nullptr ? reader.frame->depth + 1 : 1;
    InsertPlane plane;
    if (depth > kMaxBlockDepth || replayedAlready(reader.frame, id) ||
        !insertPlaneOf(insert, plane))
        return;
    BlockStore& store = *reader.blocks;
    Geometry& g = *reader.geometry;
    const BlockDefinition definition = store.definitions[static_cast<std::size_t>(id)];
    const ReplayFrame frame{reader.frame,   id, depth, insert.level, insert.layerLineType,
                            insert.lineType};
    // A nested INSERT builds on the placement of the cell around it; at the outermost level a
    // default Placement stands in.
    const Placement outer = g.placement != nullptr ? g.placement->placement : Placement{};
    PlacementState* outside = g.placement;
    const PolylineState outsidePolyline = g.polyline;
    const PlacementState outsideTilted = g.tiltedPolyline;
    const uint32_t columns = insert.insert.columns, rows = insert.insert.rows;  // at least 1
    // Noted before the test for an empty definition, so a block without entities still appears in
    // the report.
    notePlacedBlock(g.losses, definition.name);
    if (definition.entities == 0) return;
    checkBudget(reader, store, definition.entities, uint64_t{columns} * rows);
    for (uint32_t row = 0; row < rows; ++row) {
        for (uint32_t column = 0; column < columns; ++column) {
            PlacementState cell;
            cell.placement = insertPlacement(outer, insert, definition.baseX, definition.baseY,
                                             definition.baseZ, plane, column, row);
            g.placement = &cell;
            g.polyline = PolylineState{};
            checkBudget(reader, store, definition.entities, 1);  // nested ones took their share
            store.placed += definition.entities;
            replayCell(reader, store, definition, frame);
        }
    }
    // g.placement still points at the last cell, a local of the loop that is gone by now, so it
    // must be reset before the geometry is used again.
    g.placement = outside;
    g.polyline = outsidePolyline;
    g.tiltedPolyline = outsideTilted;
}

void inheritLayer(const ReplayFrame& frame, const GroupPair& pair, CurrentEntity& e) {
    if (withoutLineEnd(pair) != "0") return;
    // Both inherit functions write typeNumber, so the one called later decides the line type.
    e.level = frame.level;
    e.typeNumber = frame.layerLineType;
}

void inheritLineType(const ReplayFrame& frame, const GroupPair& pair, CurrentEntity& e) {
    std::string_view name = withoutLineEnd(pair);
    constexpr std::string_view kByBlock = "BYBLOCK";
    if (name.size() != kByBlock.size()) return;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (upperAscii(name[i]) != kByBlock[i]) return;
    e.typeNumber = frame.lineType;
}

}  // namespace dxftzp
