// What the tests of the sections share: one walk over a drawing in
// settings-generation mode, wired as the run wires it, with what it left.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sections/walk.h"
#include "test_support.h"

namespace sections_support {

using namespace dxftzp;

// One walk over a drawing in settings-generation mode, with what it left.
struct Walked {
    std::unique_ptr<MappingTables> tables = std::make_unique<MappingTables>();
    std::unique_ptr<DrawingModel> model = std::make_unique<DrawingModel>();
    std::unique_ptr<DrawingReading> reading = std::make_unique<DrawingReading>();
    DrawingWalk* walk = nullptr;
    std::string console;
    int exitCode = -1;
    std::vector<std::string> layers, lineTypes, blocks;
};

inline Walked walk(const std::string& drawing) {
    Walked w;
    resetTables(*w.tables);
    std::FILE* in = testing_support::streamOf(drawing);
    std::FILE* out = std::tmpfile();
    Console console{out, false};
    startDrawingReading(*w.reading, {kGenerating, 65500, w.tables.get(), w.model.get(), &console});
    w.walk = &w.reading->walk;
    auto reader = std::make_unique<TextReader>();
    startReading(*reader, in);
    try {
        readDxfFile(*reader, *w.walk);
    } catch (const RunExit& e) {
        w.exitCode = e.code;
    }
    std::rewind(out);
    char buffer[4096];
    w.console.assign(buffer, std::fread(buffer, 1, sizeof buffer, out));
    std::fclose(out);
    std::fclose(in);
    for (uint32_t i = 0; i < w.tables->layerCount; ++i)
        w.layers.push_back(std::to_string(w.tables->layerTable[i].level) + ":" +
                           w.tables->layerTable[i].name);
    for (uint32_t i = 0; i < w.tables->lineTypeCount; ++i)
        w.lineTypes.push_back(w.tables->lineTypeTable[i].name);
    for (uint32_t i = 0; i < w.tables->blockCount; ++i)
        w.blocks.push_back(w.tables->blockTable[i].name);
    return w;
}

using Names = std::vector<std::string>;

}  // namespace sections_support
