// The drawing walk: reads the drawing line by line, pairs each group code
// line (odd line numbers) with the value line after it, follows the sections
// and hands every pair of an open section to that section's handler.
//
// Between sections every value line is compared with the five section names;
// the first that a line begins with opens its section and prints its line.
// Each section recognises its own end.  Nothing here stops the run.
#pragma once

#include <cstdint>

#include "base/messages.h"
#include "io/line_reader.h"
#include "sections/header.h"
#include "sections/symbols.h"
#include "sections/entity_reader.h"
#include "settings/tables.h"
#include "tzp/format.h"

namespace dxftzp {

enum class SectionState {
    AwaitingSection,      // waiting for the first "SECTION" of the file
    AwaitingSectionName,  // between sections: waiting for a section name
    InSection,            // a section is open: waiting for its end
};

enum class SectionKind { NoSection, Header, Tables, Blocks, Entities, Eof };

struct DrawingWalk {
    SectionState state = SectionState::AwaitingSection;
    SectionKind kind = SectionKind::NoSection;
    int32_t groupCode = 0;
    uint32_t maxCoordinate = tzp::kCoordinateRange;
    DrawingExtents extents;
    SymbolCollector symbols;
    EntityReader* entities = nullptr;
    MappingTables* tables = nullptr;
    Console* console = nullptr;
};

// Reads the whole drawing from `reader`.
void readDxfFile(TextReader& reader, DrawingWalk& walk);

// Dispatches one value line with the current group code.
void dispatchValue(DrawingWalk& walk, const GroupPair& pair);

}  // namespace dxftzp
