// One whole run of the converter: `dxf-tzp <projekt> [-v:<VerNum>] [-t]`.
//
// runDxfTzp takes the command line and returns the exit code.  Every piece of
// run state (tables, counts, extents, the drawing model, streams) belongs to
// the call and is fresh for each call, so that tests and fuzzers can run the
// converter many times in one process; only the memory it lies in is kept
// for the next call of the same thread.  Files:
//   <stem>.DXF  the drawing, read;
//   <stem>.INS  the settings: read when it exists (conversion), otherwise
//               generated from the drawing (settings generation);
//   <stem>.TZP  the output, written in conversion mode.
// Files the run writes appear only when complete; a failed run leaves them
// as they were.  Every file, scratch files included, is reached through the
// hooks' file layer: the real files, or a folder in memory (io/memory_files.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "io/file_layer.h"

namespace dxftzp {

// What tests and fuzzers may replace; the program uses the defaults.
struct RunHooks {
    std::FILE* console = nullptr;          // standard output when null
    FileLayer files = realFiles();         // where the run's files are
    std::size_t writeBudget = SIZE_MAX;    // bytes the written file may take
};

int runDxfTzp(int argc, const char* const* argv, const RunHooks& hooks = RunHooks{});

}  // namespace dxftzp
