// Helpers of the tests that fill a drawing model: a fresh model whose line
// and arc records go to real scratch files, and those records read back from
// their start.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "model/drawing_model.h"

namespace testing_support {

struct ScratchModel {
    std::unique_ptr<dxftzp::DrawingModel> model = std::make_unique<dxftzp::DrawingModel>();
    std::unique_ptr<dxftzp::ScratchFile> lines = std::make_unique<dxftzp::ScratchFile>();
    std::unique_ptr<dxftzp::ScratchFile> arcs = std::make_unique<dxftzp::ScratchFile>();

    ScratchModel() {
        lines->file = std::tmpfile();
        arcs->file = std::tmpfile();
        model->lineScratch = lines.get();
        model->arcScratch = arcs.get();
        dxftzp::resetModel(*model);
    }

    // The records as they stand in the scratch files, from their start.
    std::vector<dxftzp::LineRecord> lineRecords() {
        dxftzp::rewindScratch(*lines);
        std::vector<dxftzp::LineRecord> out;
        for (uint32_t i = 0; i < model->lineCount; ++i)
            out.push_back(dxftzp::nextLineRecord(*model));
        return out;
    }
    std::vector<dxftzp::ArcRecord> arcRecords() {
        dxftzp::rewindScratch(*arcs);
        std::vector<dxftzp::ArcRecord> out;
        for (uint32_t i = 0; i < model->arcCount; ++i) out.push_back(dxftzp::nextArcRecord(*model));
        return out;
    }
};

}  // namespace testing_support
