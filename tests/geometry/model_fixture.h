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
    // The records as they stand in the scratch files, from their start.
    std::vector<LineRecord> lineRecords() {
        rewindScratch(*lines);
        std::vector<LineRecord> out;
        for (uint32_t i = 0; i < model->lineCount; ++i) out.push_back(nextLineRecord(*model));
        return out;
    }
    std::vector<ArcRecord> arcRecords() {
        rewindScratch(*arcs);
        std::vector<ArcRecord> out;
        for (uint32_t i = 0; i < model->arcCount; ++i) out.push_back(nextArcRecord(*model));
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
