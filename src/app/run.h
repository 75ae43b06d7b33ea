// One whole run of the converter: `dxf-tzp <projekt> [-v:<VerNum>] [-t] [-u]`,
// or `dxf-tzp -h | --help | --version`.
//
// runDxfTzp takes the command line and returns the exit code.  Every piece of
// run state (tables, counts, extents, the drawing model, streams) belongs to
// the call and is fresh for each call, so that tests and fuzzers can run the
// converter many times in one process; only the memory it lies in is kept
// for the next call of the same thread.  Files:
//   <stem>.DXF  the drawing, read;
//   <stem>.INS  the settings: read when it exists (conversion), otherwise
//               generated from the drawing (settings generation); with -u,
//               read and completed by the names of the drawing it lacks;
//               one that exists but cannot be read ends the run (message 1);
//   <stem>.TZP  the output, written in conversion mode.
// A conversion that passed over part of the drawing then says what, on
// standard error (output/loss_report.h); standard output, the files and the
// exit code are the same with or without it.
// The names are found in the folder as file_names.h says.
// Files the run writes appear only when complete; a failed run leaves them
// as they were.  Every file, scratch files included, is reached through the
// hooks' file layer: the real files, or a folder in memory (io/memory_files.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "base/messages.h"
#include "geometry/entity.h"
#include "io/file_layer.h"
#include "sections/block_replay.h"

namespace dxftzp {

// What tests and fuzzers may replace; the program uses the defaults.
struct RunHooks {
    std::FILE* console = nullptr;                 // standard output when null
    std::FILE* errors = nullptr;                  // standard error when null: the loss report
    FileLayer files = realFiles();                // where the run's files are
    std::size_t writeBudget = SIZE_MAX;           // bytes the written file may take
    uint64_t blockBudget = kMaxPlacedFromBlocks;  // entities a reading may place from blocks
    ConsoleEncoding encoding = ConsoleEncoding::Detect;  // UTF-8 on a UTF-8 terminal
    bool curveArcs = true;  // false: SPLINE and ELLIPSE as chords alone, to measure what arcs save
    // The seed of the point index's hash; none: one from the system's random
    // source, new for every run.  The output is the same for every seed.
    std::optional<uint64_t> pointIndexSeed;
    // The values of each run of a SPLINE held in memory (fit points, control
    // points, weights, knots); beyond, they go to a scratch file as they are
    // read (the output is the same; tests lower it).
    std::size_t heldSplineValues = kHeldSplineValues;
};

int runDxfTzp(int argc, const char* const* argv, const RunHooks& hooks = RunHooks{});

}  // namespace dxftzp
