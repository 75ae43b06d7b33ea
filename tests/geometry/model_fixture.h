// Helpers of the geometry's tests: a drawing model on real scratch files that
// entities are finished into under a fixed mapping, and entities of level 1
// at a point.
#pragma once

#include <cstdint>

#include "geometry/geometry.h"
#include "model/scratch_model.h"

namespace model_fixture {

using namespace dxftzp;

struct ModelFixture : testing_support::ScratchModel {
    Geometry geometry;

    explicit ModelFixture(Mapping mapping) {
        geometry.model = model.get();
        geometry.fixedMapping = true;
        geometry.mapping = mapping;
    }
    void finish(const CurrentEntity& e) { finishEntity(geometry, e); }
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
