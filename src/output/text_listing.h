// The text listing of the drawing model (dxf-tzp -t): one line per point
// (y before x, in drawing units), line and arc, under a title per section.
//
// Callers guarantee that the scratch files stand at their start.
#pragma once

#include "io/text_writer.h"
#include "output/output_file.h"

namespace dxftzp {

void writeTextListing(TextWriter& out, const OutputInput& in);

}  // namespace dxftzp
