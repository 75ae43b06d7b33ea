#include "sections/walk.h"

#include <string_view>

#include "dxf/numbers.h"

namespace dxftzp {

namespace {

struct SectionName {
    std::string_view keyword;
    SectionKind kind;
    const char* message;
};

// Compared in this order, each over its own length.
constexpr SectionName kSectionNames[] = {
    {"HEADER", SectionKind::Header, "  Lese HEADER\n"},
    {"TABLES", SectionKind::Tables, "  Lese TABLES\n"},
    {"BLOCKS", SectionKind::Blocks, "  Lese BLOCKS\n"},
    {"ENTITIES", SectionKind::Entities, "  Lese ENTITIES\n"},
    {"EOF", SectionKind::Eof, "  Lese EOF\n"},
};

void openSectionByName(DrawingWalk& w, const GroupPair& pair) {
    for (const SectionName& s : kSectionNames) {
        if (beginsWith(pair, s.keyword)) {
            consolePrint(*w.console, "%s", s.message);
            w.kind = s.kind;
            w.state = SectionState::InSection;
            return;
        }
    }
}

bool handleSection(DrawingWalk& w, const GroupPair& pair) {
    switch (w.kind) {
        case SectionKind::Header: return handleHeaderValue(w.extents, pair, w.maxCoordinate);
        case SectionKind::Tables: return handleTablesValue(w.symbols, *w.tables, pair, *w.console);
        case SectionKind::Blocks: return handleBlocksValue(w.symbols, *w.tables, pair, *w.console);
        case SectionKind::Entities: return handleEntityValue(*w.entities, pair);
        case SectionKind::Eof: return beginsWith(pair, "ENDSEC");
        case SectionKind::NoSection: return false;
    }
    return false;
}

}  // namespace

void dispatchValue(DrawingWalk& w, const GroupPair& pair) {
    switch (w.state) {
        case SectionState::AwaitingSection:
            if (beginsWith(pair, "SECTION")) w.state = SectionState::AwaitingSectionName;
            break;
        case SectionState::AwaitingSectionName:
            openSectionByName(w, pair);
            break;
        case SectionState::InSection:
            if (handleSection(w, pair)) w.state = SectionState::AwaitingSectionName;
            break;
    }
}

namespace {

// Whether the value line of this group code can change anything: only inside
// an open section, and there as its handler says.  Between sections every
// value line is compared with the section names.
bool valueCounts(const DrawingWalk& w, int32_t code) {
    if (w.state != SectionState::InSection) return true;
    switch (w.kind) {
        case SectionKind::Entities: return entityUsesGroup(*w.entities, code);
        case SectionKind::Header: return headerUsesGroup(code);
        case SectionKind::Tables: return tablesUseGroup(w.symbols, code);
        case SectionKind::Blocks: return blocksUseGroup(w.symbols, code);
        default: return true;
    }
}

bool inEntities(const DrawingWalk& w) {
    return w.state == SectionState::InSection && w.kind == SectionKind::Entities;
}

// dispatchValue, with the pairs of the ENTITIES section, nearly all of a
// drawing, handed straight to their handler; whether that section is still
// open afterwards.
inline bool deliver(DrawingWalk& w, bool entities, const GroupPair& pair) {
    if (entities) {
        if (!handleEntityValue(*w.entities, pair)) return true;
        w.state = SectionState::AwaitingSectionName;
        return false;
    }
    dispatchValue(w, pair);
    return inEntities(w);
}

}  // namespace

void readDxfFile(TextReader& reader, DrawingWalk& w) {
    // Lines come in pairs, a code line and a value line; a file with an odd
    // number of lines ends after a code line.  A line that lies whole in the
    // read block is read where it lies, and a value line that no handler
    // would look at is passed over without being read.  The handlers never
    // see the reader, so its place is held here, apart from it, and handed
    // back only for the lines that readAnyLine reads.  Whether the ENTITIES
    // section is open, nearly all of a drawing, is held here too: only the
    // pairs that go to dispatchValue or end the section can change it.
    LineCursor at = holdCursor(reader);
    auto readOther = [&reader, &at]() {
        releaseCursor(reader, at);
        bool read = readAnyLine(reader);
        at = holdCursor(reader);
        return read;
    };
    // The mode of the run, and with it the entity groups used, stays the same through the walk.
    const unsigned useBit = w.entities != nullptr ? entityUseBit(*w.entities) : 0;
    bool entities = inEntities(w);
    for (;;) {
        char* text;
        std::size_t span;
        int32_t code;
        if (takePlainLine(at, text, span)) {
            code = parseGroupCodeAt(text, span);
        } else {
            if (!readOther()) break;
            code = parseGroupCode(reader.line);
        }
        w.groupCode = code;
        bool counts = entities ? entityGroupUsed(useBit, code) : valueCounts(w, code);
        if (!counts) {
            if (takePlainLine(at, text, span)) continue;
            if (!readOther()) break;
            continue;
        }
        if (takePlainLine(at, text, span)) {
            // Handed on where it lies, its line end made the single "\n".
            std::size_t length = span + 1;
            if (span > 0 && text[span - 1] == '\r') {
                text[span - 1] = '\n';
                length = span;
            }
            entities = deliver(w, entities, GroupPair{code, text, length});
            continue;
        }
        if (!readOther()) break;
        entities = deliver(w, entities, GroupPair{code, reader.line, reader.length});
    }
    releaseCursor(reader, at);
}

}  // namespace dxftzp
