#include "geometry/loss_tally.h"

#include <cstring>

namespace dxftzp {

namespace {

// Kinds that no finishing step converts: every one is a loss.
bool neverConverted(EntityKind kind) {
    switch (kind) {
        case EntityKind::Text:
        case EntityKind::Shape:
        case EntityKind::Solid:
        case EntityKind::Trace:
        case EntityKind::Face:
        case EntityKind::Dimension:
            return true;
        default:
            return false;
    }
}

// Kinds that are parts of other entities or of the layout, not drawing.
bool structure(EntityKind kind) {
    switch (kind) {
        case EntityKind::Viewport:
        case EntityKind::AttributeDefinition:
        case EntityKind::Vertex:
        case EntityKind::SequenceEnd:
            return true;
        default:
            return false;
    }
}

// Keywords the reader does not know that are no drawing either: the
// attributes of an INSERT, and the end of a drawing whose ENTITIES section
// was not closed.
// A block's replayed entities end at its "ENDBLK".
bool structureKeyword(std::string_view line) {
    return line == "ATTRIB" || line == "EOF" || line == "ENDBLK";
}

std::string_view cut(std::string_view name) {
    return name.substr(0, kLossNameBytes);
}

void give(GivenName& n, const char* entry, std::string_view name) {
    n.entry = entry;
    if (entry != nullptr) return;
    name = cut(name);
    std::memcpy(n.missing, name.data(), name.size());
    n.length = static_cast<uint8_t>(name.size());
}

std::string_view nameOf(const GivenName& n) {
    if (n.entry != nullptr) return n.entry;
    return {n.missing, n.length};
}

struct LossCause {
    LossReason reason;
    std::string_view name;
};

LossCause causeBy(const GivenName& n, LossReason missing, LossReason off) {
    return {n.entry == nullptr ? missing : off, nameOf(n)};
}

// Why the entity's numbers do not transfer it: a level of 0 comes from its
// layer, a type number of 0 from the name that gave it last.  An entity read
// before any group 8 counts under a missing layer without a name.
LossCause causeOf(const LossTally& t, const CurrentEntity& e) {
    bool levelCounts = e.kind != EntityKind::Insert;
    if (levelCounts && e.level == 0)
        return causeBy(t.layer, LossReason::LayerMissing, LossReason::LayerOff);
    switch (t.typeSource) {
        case TypeSource::LineType:
            return causeBy(t.lineType, LossReason::LineTypeMissing, LossReason::LineTypeOff);
        case TypeSource::Block:
            return causeBy(t.block, LossReason::BlockMissing, LossReason::BlockOff);
        case TypeSource::None:
        case TypeSource::Layer:
            break;
    }
    return causeBy(t.layer, LossReason::LayerMissing, LossReason::LayerOff);
}

void count(LossTally& t, const LossCause& c) {
    countLoss(t, c.reason, c.name);
}

}  // namespace

namespace {

// One more entity under a name: the first kLossNamesKept names are kept.
void countName(ReasonCount& r, std::string_view name) {
    name = cut(name);
    for (uint32_t i = 0; i < r.namesKept; ++i) {
        LossName& n = r.names[i];
        if (std::string_view(n.text, n.length) == name) {
            ++n.count;
            return;
        }
    }
    if (r.namesKept == kLossNamesKept) {
        ++r.others;
        return;
    }
    LossName& n = r.names[r.namesKept++];
    std::memcpy(n.text, name.data(), name.size());
    n.length = static_cast<uint8_t>(name.size());
    n.count = 1;
}

}  // namespace

void countLoss(LossTally& t, LossReason reason, std::string_view name) {
    ReasonCount& r = t.reasons[static_cast<std::size_t>(reason)];
    ++r.total;
    if (kLossReasons[static_cast<std::size_t>(reason)].counting == LossCounting::ByName)
        countName(r, name);
}

void notePlacedBlock(LossTally& t, std::string_view block) {
    ++t.placedBlocks.total;
    countName(t.placedBlocks, block);
}

void noteKeyword(LossTally& t, EntityKind kind, std::string_view line) {
    // A polyline's loss counts once, from its POLYLINE or LWPOLYLINE to its end.
    if (kind == EntityKind::Polyline || kind == EntityKind::LightweightPolyline ||
        kind == EntityKind::SequenceEnd) {
        t.polylineCounted = false;
        t.lightweightLost = false;
    }
    if (neverConverted(kind)) {
        countLoss(t, LossReason::Kind, keywordOf(kind));
    } else if (kind == EntityKind::None && !structureKeyword(line)) {
        countLoss(t, LossReason::Kind, line);
    }
}

void noteLayerName(LossTally& t, const char* entry, std::string_view name) {
    give(t.layer, entry, name);
    t.typeSource = TypeSource::Layer;
}

void noteLineTypeName(LossTally& t, const char* entry, std::string_view name) {
    give(t.lineType, entry, name);
    t.typeSource = TypeSource::LineType;
}

void noteBlockName(LossTally& t, const char* entry, std::string_view name, EntityKind kind) {
    give(t.block, entry, name);
    t.typeSource = TypeSource::Block;
    // The reader drops the entity: a loss unless its kind is counted already or is none.
    bool dropped = !name.empty() && name[0] == '*';
    if (dropped && kind != EntityKind::None && !neverConverted(kind) && !structure(kind))
        countLoss(t, LossReason::AnonymousBlock, name);
}

void noteNotTransferred(LossTally& t, const CurrentEntity& e) {
    count(t, causeOf(t, e));
}

void noteVertexNotTransferred(LossTally& t, const CurrentEntity& vertex) {
    if (t.polylineCounted) return;
    t.polylineCounted = true;
    noteNotTransferred(t, vertex);
}

void notePassedOver(LossTally& t, LossReason reason, EntityKind kind) {
    countLoss(t, reason, keywordOf(kind));
}

void notePaperSpace(LossTally& t, EntityKind kind) {
    if (kind == EntityKind::None || neverConverted(kind) || structure(kind)) return;
    countLoss(t, LossReason::PaperSpace, keywordOf(kind));
    t.polylineCounted = true;  // the vertices of a paper-space POLYLINE count no further
    t.lightweightLost = false;
}

void noteHeldVertexNotTransferred(LossTally& t, const CurrentEntity& vertex) {
    if (t.lightweightLost) return;
    LossCause c = causeOf(t, vertex);
    t.lightweightLost = true;
    t.lightweightReason = c.reason;
    std::memcpy(t.lightweightName, c.name.data(), c.name.size());
    t.lightweightNameLength = static_cast<uint8_t>(c.name.size());
}

void noteLightweightEnd(LossTally& t, bool noPlane) {
    if (noPlane) {
        notePassedOver(t, LossReason::NoPlane, EntityKind::LightweightPolyline);
    } else if (t.lightweightLost) {
        countLoss(t, t.lightweightReason, {t.lightweightName, t.lightweightNameLength});
    }
    t.lightweightLost = false;
}

bool anyLoss(const LossTally& t) {
    for (const ReasonCount& r : t.reasons)
        if (r.total != 0) return true;
    return false;
}

std::string_view keywordOf(EntityKind kind) {
    switch (kind) {
        case EntityKind::None:
            break;
        case EntityKind::Point:
            return "POINT";
        case EntityKind::Circle:
            return "CIRCLE";
        case EntityKind::Text:
            return "TEXT";
        case EntityKind::Shape:
            return "SHAPE";
        case EntityKind::Polyline:
            return "POLYLINE";
        case EntityKind::Viewport:
            return "VIEWPORT";
        case EntityKind::Insert:
            return "INSERT";
        case EntityKind::Vertex:
            return "VERTEX";
        case EntityKind::AttributeDefinition:
            return "ATTDEF";
        case EntityKind::Line:
            return "LINE";
        case EntityKind::Solid:
            return "SOLID";
        case EntityKind::Trace:
            return "TRACE";
        case EntityKind::Face:
            return "3DFACE";
        case EntityKind::Dimension:
            return "DIMENSION";
        case EntityKind::Arc:
            return "ARC";
        case EntityKind::LightweightPolyline:
            return "LWPOLYLINE";
        case EntityKind::Spline:
            return "SPLINE";
        case EntityKind::Ellipse:
            return "ELLIPSE";
        case EntityKind::SequenceEnd:
            return "SEQEND";
    }
    return "";
}

}  // namespace dxftzp
