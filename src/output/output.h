// The output writer: PLAN.TZP in its encoded form with the run statistics on
// the console, or, with -t, the text listing of the drawing model.
//
// Encoded file: tagged records (opening, project, frame, level list, points,
// lines, arcs, end); every number a triple; the records of a section stand 30
// to a line.  The listing gives one line per point (y before x, in drawing
// units), line and arc.  Write failures are remembered by the writer and
// reported by the caller once the file is complete.
#pragma once

#include <cstdint>

#include "base/messages.h"
#include "model/drawing_model.h"
#include "io/text_writer.h"
#include "model/mapping.h"
#include "settings/tables.h"

namespace dxftzp {

struct OutputInput {
    const char* projectName;
    Mapping mapping;  // minX, minY and scale of the conversion
    const MappingTables* tables;
    DrawingModel* model;
};

// Prints the announcement, rewinds the scratch files and writes the file.
void writeOutputFile(TextWriter& out, const OutputInput& in, bool textListing, Console& console);

void writeEncodedFile(TextWriter& out, const OutputInput& in, Console& console);
void writeTextListing(TextWriter& out, const OutputInput& in);

// The size estimate printed after an encoded run, in bytes.
uint32_t estimateFileSize(const MappingTables& tables, uint32_t points, uint32_t lines,
                          uint32_t arcs);

}  // namespace dxftzp
