#include "sections/walk.h"

#include <memory>
#include <string_view>

#include "base/chars.h"
#include "dxf/binary_groups.h"
#include "dxf/group_reader.h"

namespace dxftzp {

void startDrawingReading(DrawingReading& d, const ReadingSetup& s) {
    d.walk = DrawingWalk{};
    d.walk.extents = initialExtents(s.maxCoordinate);
    d.walk.symbols.collect = s.mode == kGenerating;
    d.walk.symbols.tables = s.tables;
    d.walk.symbols.console = s.console;
    d.walk.console = s.console;
    d.walk.entities = &d.entities;
    d.walk.blocks = s.blocks;
    d.entities = EntityReader{};
    d.entities.mode = s.mode;
    d.entities.tables = s.tables;
    d.entities.geometry = &d.geometry;
    d.entities.console = s.console;
    d.entities.blocks = s.blocks;
    if (s.blocks != nullptr) beginBlockReading(*s.blocks);
    d.geometry = Geometry{};
    d.geometry.model = s.model;
    d.geometry.extents = &d.walk.extents;
    d.geometry.fixedMapping = s.fixedMapping;
    d.geometry.mapping = s.mapping;
    d.geometry.pointTypeForPoints = s.tables->pointTypeForPoints;
    d.geometry.maxCoordinate = s.maxCoordinate;
    d.geometry.lightweight = s.lightweight;
    d.geometry.curveArcs = s.curveArcs;
    d.geometry.keptAnyway = s.keptAnyway;
    if (s.lightweight != nullptr) resetLightweightVertices(*s.lightweight);
    resetModel(*s.model);
}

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

bool inEntities(const DrawingWalk& w) {
    return w.state == SectionState::InSection && w.kind == SectionKind::Entities;
}

// A pair of every section but ENTITIES, whose pairs go straight to their
// handler (deliver); true when it ended the section.
bool handleOtherSection(DrawingWalk& w, const GroupPair& pair) {
    switch (w.kind) {
        case SectionKind::Header:
            return handleHeaderValue(w.extents, pair);
        case SectionKind::Tables:
            return handleTablesValue(w.symbols, pair);
        case SectionKind::Blocks:
            if (w.blocks != nullptr) collectBlocksValue(*w.blocks, pair);
            return handleBlocksValue(w.symbols, pair);
        case SectionKind::Eof:
            return beginsWith(pair, "ENDSEC");
        case SectionKind::Entities:
        case SectionKind::NoSection:
            return false;
    }
    return false;
}

// Whether the value line of this group code can change anything outside the
// ENTITIES section: inside another section as its handler says; between
// sections every value line is compared with the section names.
bool otherValueCounts(const DrawingWalk& w, int32_t code) {
    if (w.state != SectionState::InSection) return true;
    switch (w.kind) {
        case SectionKind::Header:
            return kHeaderGroups.uses(kAllModes, code);
        case SectionKind::Tables:
            return tablesUseGroup(w.symbols, code);
        case SectionKind::Blocks:
            return blocksUseGroup(w.symbols, code) ||
                   (w.blocks != nullptr && blockStoreUses(*w.blocks, code));
        default:
            return true;
    }
}

// Hands one pair to its section; whether the ENTITIES section is open
// afterwards.  The pairs of that section, nearly all of a drawing, go
// straight to the entity reader.
inline bool deliver(DrawingWalk& w, bool entitiesOpen, const GroupPair& pair) {
    if (entitiesOpen) {
        if (!handleEntityValue(*w.entities, pair)) return true;
        w.state = SectionState::AwaitingSectionName;
        return false;
    }
    switch (w.state) {
        case SectionState::AwaitingSection:
            if (beginsWith(pair, "SECTION")) w.state = SectionState::AwaitingSectionName;
            break;
        case SectionState::AwaitingSectionName:
            openSectionByName(w, pair);
            break;
        case SectionState::InSection:
            if (handleOtherSection(w, pair)) w.state = SectionState::AwaitingSectionName;
            break;
    }
    return inEntities(w);
}

}  // namespace

void noteSectionMarkOf(SectionMarks& m, const GroupPair& pair) {
    if (m.nameNext) {
        m.nameNext = false;
        std::string_view name = pair.value();
        while (!name.empty() && isBlank(name.front())) name.remove_prefix(1);
        while (!name.empty() && isBlank(name.back())) name.remove_suffix(1);
        name = name.substr(0, kNameChars);
        m.nameLength = static_cast<uint8_t>(name.size());
        name.copy(m.name, name.size());
        m.name[name.size()] = '\0';
    }
    if (pair.code != 0) return;
    if (beginsWith(pair, "SECTION")) {
        m.anySection = m.open = m.nameNext = true;
        m.nameLength = 0;
        m.name[0] = '\0';
    } else if (beginsWith(pair, "ENDSEC")) {
        m.open = false;
    }
}

namespace {

// Hands every pair of `groups` to its section: the same walk over the pairs
// of the text form and of the binary form.
template <class Groups>
void walkPairs(Groups& groups, DrawingWalk& w) {
    // `direct`: the ENTITIES section is open and no section's name is
    // awaited, so that a pair's code alone says whether it is read, and only
    // a pair that mayMarkSection can mark a section.  Held in a local, with
    // the run's mode, so that both stay in registers: nearly every pair of a
    // drawing takes this way, and only such a pair, or one that ends the
    // section, can change it.
    const unsigned mode = w.entities->mode;
    bool direct = inEntities(w) && !w.marks.nameNext;
    auto wanted = [&w, &direct, mode](int32_t code) {
        if (direct) return entityGroupUsed(mode, code);
        if (sectionMarkWanted(w.marks, code)) return true;
        return inEntities(w) ? entityGroupUsed(mode, code) : otherValueCounts(w, code);
    };
    GroupPair pair;
    while (nextPair(groups, wanted, pair)) {
        if (direct && !mayMarkSection(pair)) {
            // Its code was accepted for the ENTITIES section just now.
            if (handleUsedEntityValue(*w.entities, pair)) {
                w.state = SectionState::AwaitingSectionName;
                direct = false;
            }
            continue;
        }
        bool open = direct || inEntities(w);
        noteSectionMark(w.marks, pair);
        direct = deliver(w, open, pair) && !w.marks.nameNext;
    }
}

// The binary form, in a function of its own: the loops over its pairs stay
// out of the text form's, which the compiler then lays out as before.
[[gnu::noinline]] void readBinaryPairs(TextReader& reader, DrawingWalk& w) {
    auto texts = std::make_unique<DoubleTexts>();
    BinaryGroupReader groups = startBinaryGroups(reader, *texts);
    if (groups.wideCodes) {
        BinaryGroups<true> wide{groups};
        walkPairs(wide, w);
    } else {
        BinaryGroups<false> narrow{groups};
        walkPairs(narrow, w);
    }
    finishBinaryGroups(groups);
}

}  // namespace

void readDxfFile(TextReader& reader, DrawingWalk& w) {
    if (startsBinaryForm(reader)) return readBinaryPairs(reader, w);
    GroupReader groups = startGroups(reader);
    walkPairs(groups, w);
    finishGroups(groups);
}

}  // namespace dxftzp
