// The encoded TZP file: tagged records (opening, project, frame, level list,
// points, lines, arcs, end), every number a triple, the records of a section
// 30 to a line (tzp/format.h), and the run statistics on the console.
//
// Callers guarantee that the scratch files stand at their start.  A value
// that the file cannot hold (a data byte that would be a line break) fails
// the writer like a write that did not go through.
#pragma once

#include <cstdint>

#include "base/messages.h"
#include "io/text_writer.h"
#include "output/output_file.h"
#include "settings/tables.h"

namespace dxftzp {

// False when an arc refers to a line record at kTripleModulus or beyond,
// whose index no triple holds (the file is written to its end all the same).
bool writeEncodedFile(TextWriter& out, const OutputInput& in, Console& console);

// The size estimate printed after an encoded run, in bytes.
uint64_t estimateFileSize(const MappingTables& tables, uint64_t points, uint64_t lines,
                          uint64_t arcs);

}  // namespace dxftzp
