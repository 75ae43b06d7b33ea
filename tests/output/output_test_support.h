// Helpers of the tests of the output writers: a drawing model with its
// scratch files and tables, and the file and console that writing it through
// the output writer's entry gives.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

#include "model/scratch_model.h"
#include "output/output_file.h"

namespace output_testing {

using namespace dxftzp;

inline std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

// A model of `points` points and `lineCount` line records, the first `arcCount` of them bent.
struct Model : testing_support::ScratchModel {
    std::unique_ptr<MappingTables> tables = std::make_unique<MappingTables>();
    Model(uint32_t points, uint32_t lineCount, uint32_t arcCount) {
        resetTables(*tables);
        for (uint32_t i = 0; i < points; ++i) {
            bool isNew;
            findOrAppendPoint(*model, i, 0, isNew);
        }
        for (uint32_t i = 0; i < lineCount; ++i) {
            if (i < arcCount) appendArcRecord(*model, ArcRecord{i, -120});
            appendLineRecord(*model, LineRecord{1, 1, 0, points > 1 ? 1u : 0u});
        }
    }
    void addLayer(const char* name, uint32_t level, uint32_t colour) {
        LayerEntry& e = tables->layerTable[tables->layerCount++];
        setEntryName(e.name, name);
        e.level = level;
        e.colour = colour;
    }
};

struct Written {
    std::string file;
    std::string console;
};

inline Written write(Model& m, float scale, bool textListing, const char* project = "PLAN") {
    std::FILE* out = std::tmpfile();
    std::FILE* con = std::tmpfile();
    Console console{con, false};
    auto w = std::make_unique<TextWriter>();
    startWriting(*w, out);
    OutputInput in{project, Mapping{-1, -1, scale}, m.tables.get(), m.model.get()};
    writeOutputFile(*w, in, textListing, console);
    flushWriter(*w);
    Written result;
    char buffer[1 << 16];
    std::rewind(out);
    result.file.assign(buffer, std::fread(buffer, 1, sizeof buffer, out));
    std::rewind(con);
    result.console.assign(buffer, std::fread(buffer, 1, sizeof buffer, con));
    std::fclose(out);
    std::fclose(con);
    return result;
}

}  // namespace output_testing
