/*
 * Walks a drawing as alternating lines, a group code and then its value, and hands each value to
 * the handler of the open section. The state, the section kind and the pending code live in the
 * DrawingWalk, so one pair's outcome decides how the next is read.
 */
#include "dxf/reader.h"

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

// A value that matches no keyword changes nothing, so the following values are tried as names too.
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

// True means the section has ended; dispatchValue then waits for the next name.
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
            // The state does not go back to AwaitingSection: the next "SECTION" value is tried as
            // a name, matches none, and the name after it opens the section.
            if (handleSection(w, pair)) w.state = SectionState::AwaitingSectionName;
            break;
    }
}

void readDxfFile(TextReader& reader, DrawingWalk& w) {
    // The line number grows here and nowhere else; its parity decides what a line is.
    for (uint64_t lineNumber = 1; readLine(reader); ++lineNumber) {
        if (lineNumber % 2 == 1) {
            w.groupCode = parseGroupCode(reader.line);
        } else {
            dispatchValue(w, GroupPair{w.groupCode, reader.line, reader.length});
        }
    }
}

}  // namespace dxftzp
