// The drawing walk: follows the sections of the drawing and hands every
// group pair of an open section to that section's handler.
//
// Between sections every value line is compared with the five section names;
// the first that a line begins with opens its section and prints its line.
// Each section recognises its own end.  Nothing here stops the run but the
// handlers' messages (a table beyond its capacity).
//
// One reading of the drawing is a DrawingReading: the walk, the entity
// reader and the geometry, wired together by startDrawingReading.  Callers
// guarantee that the tables, the model and the console given to it outlive
// the reading, and that the reading itself does not move while it is read.
#pragma once

#include <cstdint>

#include "base/messages.h"
#include "base/words.h"
#include "geometry/geometry.h"
#include "io/line_reader.h"
#include "model/drawing_model.h"
#include "model/mapping.h"
#include "sections/block_store.h"
#include "sections/entity_reader.h"
#include "sections/header.h"
#include "sections/symbols.h"
#include "settings/tables.h"
#include "tzp/format.h"

namespace dxftzp {

enum class SectionState {
    AwaitingSection,      // waiting for the first "SECTION" of the file
    AwaitingSectionName,  // between sections: waiting for a section name
    InSection,            // a section is open: waiting for its end
};

enum class SectionKind { NoSection, Header, Tables, Blocks, Entities, Eof };

// What the drawing's pairs of group code 0 say of its sections, wherever
// they stand (inside a section too): whether any begins with "SECTION", and
// whether the last that begins with "SECTION" or "ENDSEC" is a SECTION, that
// is, whether the drawing ends inside a section, with that section's name
// (the value of the pair after its SECTION, blanks trimmed, cut as the
// settings file cuts names).
struct SectionMarks {
    bool anySection = false;
    bool open = false;
    bool nameNext = false;  // the next pair, whatever its code, is the open section's name
    uint8_t nameLength = 0;
    char name[kNameChars + 1] = {};  // NUL-terminated
};

// Notes one pair of the drawing, in the order read: every pair of group
// code 0, and the one after a SECTION.
void noteSectionMarkOf(SectionMarks& marks, const GroupPair& pair);

inline bool sectionMarkWanted(const SectionMarks& marks, int32_t code) {
    return code == 0 || marks.nameNext;
}

// Whether a pair may be a SECTION or an ENDSEC, by its first four letters
// taken as one word: the keywords of entities (SEQEND, SOLID, ELLIPSE, ...)
// hardly ever begin so, and a test that nearly always fails costs the
// processor no wrong guesses, as a test of the first letter alone would.
inline bool mayMarkSection(const GroupPair& pair) {
    if (pair.code != 0 || pair.length < 6) return false;
    uint32_t head = loadWord32(pair.valueLine);
    return head == loadWord32("SECT") || head == loadWord32("ENDS");
}

// The same, for any pair.
inline void noteSectionMark(SectionMarks& marks, const GroupPair& pair) {
    if (marks.nameNext || mayMarkSection(pair)) noteSectionMarkOf(marks, pair);
}

struct DrawingWalk {
    SectionState state = SectionState::AwaitingSection;
    SectionKind kind = SectionKind::NoSection;
    DrawingExtents extents;
    SymbolCollector symbols;
    EntityReader* entities = nullptr;
    Console* console = nullptr;
    BlockStore* blocks = nullptr;  // conversion: where the wanted block definitions are kept
    SectionMarks marks;
};

struct DrawingReading {
    DrawingWalk walk;
    EntityReader entities;
    Geometry geometry;
};

// What one reading is for.  Conversion: the entities go to `model`, mapped
// by the header's extents or, when `fixedMapping`, by `mapping`; the
// vertices of lightweight polylines are held in `lightweight`, which
// conversion needs.
struct ReadingSetup {
    RunMode mode;
    uint32_t maxCoordinate;
    MappingTables* tables;
    DrawingModel* model;
    Console* console;
    bool fixedMapping = false;
    Mapping mapping{};
    LightweightVertices* lightweight = nullptr;
    BlockStore* blocks = nullptr;  // conversion with A records: kept across readings
    bool curveArcs = true;         // curves with arcs where they serve, or chords alone
    // The reading is kept whatever its points: the conversion's own mapping,
    // widened to hold them.  Otherwise a reading in which some point lands
    // off the grid is read again.
    bool keptAnyway = false;
};

// Wires a fresh reading and empties the model and the held vertices.
void startDrawingReading(DrawingReading& reading, const ReadingSetup& setup);

// Reads the whole drawing from `reader`, in its text or its binary form.
void readDxfFile(TextReader& reader, DrawingWalk& walk);

}  // namespace dxftzp
