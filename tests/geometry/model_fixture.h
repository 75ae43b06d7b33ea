// Helpers of the geometry's tests: a drawing model on real scratch files that
// entities are finished into under a fixed mapping, its line and arc records
// read back from the start, and entities of level 1 at a point.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "geometry/geometry.h"

namespace model_fixture {

using namespace dxftzp;

struct ModelFixture {
    std::unique_ptr<DrawingModel> model = std::make_unique<DrawingModel>();
    std::unique_ptr<ScratchFile> lines = std::make_unique<ScratchFile>();
    std::unique_ptr<ScratchFile> arcs = std::make_unique<ScratchFile>();
    Geometry geometry;

    explicit ModelFixture(Mapping mapping) {
        lines->file = std::tmpfile();
        arcs->file = std::tmpfile();
        model->lineScratch = lines.get();
        model->arcScratch = arcs.get();
        resetModel(*model);
        geometry.model = model.get();
        geometry.fixedMapping = true;
        geometry.mapping = mapping;
    }
    void finish(const CurrentEntity& e) { finishEntity(geometry, e); }
    std::vector<LineRecord> lineRecords() {
        return recordsOf<kLineRecordSize>(*lines, model->lineCount, decodeLineRecord);
    }
    std::vector<ArcRecord> arcRecords() {
        return recordsOf<kArcRecordSize>(*arcs, model->arcCount, decodeArcRecord);
    }

    // The records of a scratch file, read back from its start.
    template <std::size_t Size, typename Record>
    static std::vector<Record> recordsOf(ScratchFile& file, uint32_t count,
                                         Record (*decode)(const unsigned char*)) {
        rewindScratch(file);
        std::vector<Record> out;
        for (uint32_t i = 0; i < count; ++i) {
            unsigned char raw[Size];
            readScratch(file, raw, sizeof raw);
            out.push_back(decode(raw));
        }
        return out;
    }
};

// An entity of this kind on level 1 with its first point at (x, y).
inline CurrentEntity entity(EntityKind kind, double x, double y, uint8_t typeNumber = 1) {
    CurrentEntity e;
    e.kind = kind;
    e.level = 1;
    e.typeNumber = typeNumber;
    e.x1 = x;
    e.y1 = y;
    return e;
}

}  // namespace model_fixture
