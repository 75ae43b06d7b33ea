// The output writer's entry: PLAN.TZP in its encoded form with the run
// statistics on the console, or, with -t, the text listing of the drawing
// model.  It announces the file, rewinds both scratch files and hands over to
// the one writer chosen.
//
// Callers guarantee that the model's scratch files hold exactly its line and
// arc records.  Write failures are remembered by the writer and reported by
// the caller once the file is complete.
#pragma once

#include "base/messages.h"
#include "io/text_writer.h"
#include "model/drawing_model.h"
#include "model/mapping.h"
#include "settings/tables.h"

namespace dxftzp {

// What either form of the file is written from.
struct OutputInput {
    const char* projectName;
    Mapping mapping;  // minX, minY and scale of the conversion
    const MappingTables* tables;
    DrawingModel* model;
};

// Prints the announcement, rewinds the scratch files and writes the file.
// False when the encoded file cannot hold an arc: one that refers to a line
// record beyond what a triple holds (kTripleModulus and on); the caller
// ends the run, the file being of no use.
bool writeOutputFile(TextWriter& out, const OutputInput& in, bool textListing, Console& console);

}  // namespace dxftzp
