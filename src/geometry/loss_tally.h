// What a conversion's ENTITIES section held and did not take over, counted
// per reason and, for most reasons, per name (an entity keyword, a layer, a
// line type, a block), for the report that follows a conversion.
//
// The entity reader tells the tally, as it reads them, each entity's keyword
// and the layer, line type and block names it is given; the geometry tells
// it what it passes over and why.  Each entity counts once, under one
// reason: what the converter cannot draw (a kind it has no conversion for,
// a reference to an anonymous block, a plane whose normal gives no
// direction, a mesh) comes before
// what the settings file leaves out, so that every name under a settings
// reason is one whose entities a changed settings file would bring.  A
// POLYLINE with its vertices is one entity, as is an LWPOLYLINE, counted
// under the reason of its first vertex not taken over.  Structure is no
// loss: VERTEX, SEQEND, ATTRIB, ATTDEF, VIEWPORT, and the frame vertices of
// spline-fit polylines, which CAD programs do not show either.
//
// Memory is fixed whatever the drawing: per reason, the first
// kLossNamesKept names with their counts, and one count for the entities
// under every further name.  The tally belongs to one reading of the drawing
// (the geometry holds it), so a drawing that is read again counts once.
// Callers guarantee that the entry names given stay where they are (the
// settings tables do not change while a drawing is converted).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "geometry/entity.h"
#include "settings/tables.h"

namespace dxftzp {

// Every reason: its name here, the label of its line in the report
// (Windows-1252, like every text of the program), and how its entities are
// counted: ByName per name, Total all together.  The report lists the
// reasons in this order, those the converter cannot draw before those of
// the settings file.  A new reason is one more line here.
#define DXFTZP_LOSS_REASONS(REASON)                                                   \
    REASON(Kind, "Nicht umgesetzte Objektarten", ByName)                              \
    REASON(AnonymousBlock,                                                            \
           "Einf\xFCgungen unbenannter Bl\xF6"                                        \
           "cke (*)",                                                                 \
           Total)                                                                     \
    REASON(PaperSpace, "Im Papierbereich", ByName)                                    \
    REASON(NoPlane, "Ebene ohne Richtung (210/220/230)", ByName)                      \
    REASON(Mesh,                                                                      \
           "Polygon- und Polyfl\xE4"                                                  \
           "chennetze (POLYLINE)",                                                    \
           Total)                                                                     \
    REASON(MalformedCurve, "Fehlerhafte Kurven", ByName)                              \
    REASON(OffGrid,                                                                   \
           "Au\xDF"                                                                   \
           "erhalb des Zahlenbereichs",                                               \
           ByName)                                                                    \
    REASON(LayerMissing, "In der Installationsdatei fehlende Layer", ByName)          \
    REASON(LayerOff, "Auf 0 gesetzte Layer", ByName)                                  \
    REASON(LineTypeMissing, "In der Installationsdatei fehlende Linientypen", ByName) \
    REASON(LineTypeOff, "Auf 0 gesetzte Linientypen", ByName)                         \
    REASON(BlockMissing,                                                              \
           "In der Installationsdatei fehlende Bl\xF6"                                \
           "cke",                                                                     \
           ByName)                                                                    \
    REASON(BlockOff,                                                                  \
           "Auf 0 gesetzte Bl\xF6"                                                    \
           "cke",                                                                     \
           ByName)                                                                    \
    REASON(PointsOff, "POINT mit Punktart 0", Total)

enum class LossReason : uint8_t {
#define DXFTZP_LOSS_REASON_NAME(name, label, counting) name,
    DXFTZP_LOSS_REASONS(DXFTZP_LOSS_REASON_NAME)
#undef DXFTZP_LOSS_REASON_NAME
};

enum class LossCounting : uint8_t { ByName, Total };

struct LossReasonInfo {
    const char* label;
    LossCounting counting;
};

constexpr LossReasonInfo kLossReasons[] = {
#define DXFTZP_LOSS_REASON_INFO(name, label, counting) {label, LossCounting::counting},
    DXFTZP_LOSS_REASONS(DXFTZP_LOSS_REASON_INFO)
#undef DXFTZP_LOSS_REASON_INFO
};
constexpr std::size_t kLossReasonCount = sizeof kLossReasons / sizeof kLossReasons[0];

constexpr std::size_t kLossNamesKept = 20;
constexpr std::size_t kLossNameBytes = kNameChars;  // as many as the settings file keeps of a name

struct LossName {
    char text[kLossNameBytes];
    uint8_t length;
    uint64_t count;
};

struct ReasonCount {
    uint64_t total;  // entities of this reason
    uint32_t namesKept;
    LossName names[kLossNamesKept];  // the first names met, in that order
    uint64_t others;                 // entities under further names
};

// A name an entity was given: its settings entry or, when the settings file
// has none, the name as the drawing spells it (cut to kLossNameBytes).
struct GivenName {
    const char* entry;  // the entry's name, NUL-terminated; null when missing
    uint8_t length;
    char missing[kLossNameBytes];
};

// Which name gave the entity's type number last (group 8, 6 or 2).
enum class TypeSource : uint8_t { None, Layer, LineType, Block };

struct LossTally {
    ReasonCount reasons[kLossReasonCount];
    ReasonCount placedBlocks;  // not a loss: INSERTs converted as their block's geometry, per block
    // The names as they stand, kept from entity to entity as its numbers are.
    GivenName layer, lineType, block;
    TypeSource typeSource;
    bool polylineCounted;          // the polyline being read has counted its loss
    bool lightweightLost;          // a vertex of the LWPOLYLINE being read was not taken over:
    LossReason lightweightReason;  // why, and under which name
    uint8_t lightweightNameLength;
    char lightweightName[kLossNameBytes];
};

// Counts one entity under a reason; `name` is ignored for a Total reason.
void countLoss(LossTally& t, LossReason reason, std::string_view name);

// From the entity reader, in conversion mode: the keyword that begins an
// entity (its line without the line end; not the section's end), and the
// names of groups 8, 6 and 2 with their entries' names (null: not in the
// settings file).  A block name beginning with "*" drops the entity.
void noteKeyword(LossTally& t, EntityKind kind, std::string_view line);
void noteLayerName(LossTally& t, const char* entry, std::string_view name);
void noteLineTypeName(LossTally& t, const char* entry, std::string_view name);
void noteBlockName(LossTally& t, const char* entry, std::string_view name, EntityKind kind);

// From the geometry: an entity whose numbers do not transfer it (an INSERT
// by its type number alone, any other by its level and type number).
void noteNotTransferred(LossTally& t, const CurrentEntity& e);
// A VERTEX not taken over: its polyline counts once.
void noteVertexNotTransferred(LossTally& t, const CurrentEntity& vertex);
// An entity passed over for a reason of its own (NoPlane, Mesh).
void notePassedOver(LossTally& t, LossReason reason, EntityKind kind);
// A vertex of the LWPOLYLINE being read that will not be taken over, and its
// end, when its plane is known: one whose normal gives no direction counts
// under NoPlane, any other under the reason of its first such vertex.
void noteHeldVertexNotTransferred(LossTally& t, const CurrentEntity& vertex);
void noteLightweightEnd(LossTally& t, bool noPlane);

// An entity of paper space, passed over: counted by its keyword when it is
// one the converter draws (the rest are counted already, or structure).  A
// polyline in paper space counts once, whatever its vertices.
void notePaperSpace(LossTally& t, EntityKind kind);

// An INSERT whose block was converted as its geometry (the A record).
void notePlacedBlock(LossTally& t, std::string_view block);

// Whether anything was counted as lost.
bool anyLoss(const LossTally& t);

// The keyword that names a kind ("" for None).
std::string_view keywordOf(EntityKind kind);

}  // namespace dxftzp
