#include "app/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "base/messages.h"
#include "geometry/curve_entities.h"
#include "io/file_names.h"
#include "io/line_reader.h"
#include "io/scratch_file.h"
#include "io/target_file.h"
#include "io/text_writer.h"
#include "model/drawing_model.h"
#include "output/loss_report.h"
#include "output/output_file.h"
#include "sections/walk.h"
#include "settings/settings_file.h"
#include "settings/tables.h"
#include "tzp/format.h"

namespace dxftzp {

namespace {

struct RunState {
    std::string projectName;
    std::string fileStem;
    int32_t formatVersion = 0;
    bool textListing = false;
    bool settingsExist = true;
    bool update = false;       // -u: the settings file gets the drawing's new names
    std::string settingsName;  // the settings file's name in its folder
    std::string drawingName;   // the drawing's name in its folder
};

struct OpenFile {
    std::FILE* file = nullptr;
    ~OpenFile() {
        if (file != nullptr) std::fclose(file);
    }
};

// Everything one run owns.  Large, so it lives on the heap (see RunMemory);
// built without zeroing its buffers, which are written before they are read.
struct Run {
    explicit Run(DrawingModel& drawingModel) : model(drawingModel) {}
    RunState state;
    Console console;
    const RunHooks* hooks = nullptr;
    MappingTables tables;
    MappingTables drawingNames, newNames;  // an update: the drawing's names, those the file lacks
    IncompleteLines incomplete;            // the settings lines the report names
    DrawingModel& model;                   // empty at the start of the run, see RunMemory
    DrawingReading reading;
    TextReader reader;
    TextWriter writer;
    OpenFile dxfFile, settingsIn, replayCopy, settingsCopy;
    TargetFile target;  // the settings file (generation) or the TZP file (conversion)
    ScratchFile lineScratch, arcScratch;
    LightweightVertices lightweight;  // its spill file the third scratch file
    SplineSpill splineSpill;          // its files made when a SPLINE first needs them
    BlockStore blocks;  // opened only when the settings ask for the geometry of blocks
};

const VersionLimits& limitsOf(const Run& r) {
    return kVersionLimits[r.state.formatVersion];
}

// With -u and a settings file, the run updates it instead of converting.
bool updating(const Run& r) {
    return r.state.update && r.state.settingsExist;
}

// ---- command line ----------------------------------------------------------

void parseOption(Run& r, const char* arg) {
    std::string_view a(arg);
    if (a.substr(0, 3) == "-v:") {
        r.state.formatVersion = static_cast<signed char>(arg[3]) - '0';
        if (r.state.formatVersion != 0) {
            MessageArgs m;
            m.text = arg;
            m.number = r.state.formatVersion;
            exitWithMessage(r.console, kMsgBadVersion, m);
        }
    } else if (a == "-u") {
        r.state.update = true;
    } else if (a.substr(0, 2) == "-t") {
        r.state.textListing = true;
    } else {
        MessageArgs m;
        m.text = arg;
        exitWithMessage(r.console, kMsgUnknownOption, m);
    }
}

[[noreturn]] void cannotWrite(Run& r, const std::string& name) {
    MessageArgs m;
    m.text = name.c_str();
    exitWithMessage(r.console, kMsgCannotWrite, m);
}

[[noreturn]] void cannotRead(Run& r, const std::string& name) {
    MessageArgs m;
    m.text = name.c_str();
    exitWithMessage(r.console, kMsgCannotRead, m);
}

// ---- opening the files -----------------------------------------------------

std::FILE* createScratch(Run& r) {
    const FileLayer& layer = r.hooks->files;
    std::FILE* file = layer.createScratch(layer.context);
    if (file == nullptr) exitWithMessage(r.console, kMsgNoScratch);
    return file;
}

void openFiles(Run& r) {
    const FileLayer& layer = r.hooks->files;
    ProjectFiles files = findProjectFiles(
        r.state.projectName, layer.listFolder(layer.context, folderOf(r.state.projectName)));
    r.state.projectName = files.projectName;
    r.state.fileStem = files.fileStem;
    const std::string& dxfName = files.dxfName;
    r.state.drawingName = dxfName;
    r.dxfFile.file = layer.openForReading(layer.context, dxfName);
    if (r.dxfFile.file == nullptr) cannotRead(r, dxfName);
    const std::string& insName = files.insName;
    r.settingsIn.file = layer.openForReading(layer.context, insName);
    r.state.settingsName = insName;
    // A settings file that is there but cannot be read holds the user's
    // settings all the same: it is never taken for missing and replaced.
    if (r.settingsIn.file == nullptr && files.insFound) cannotRead(r, insName);
    if (r.settingsIn.file == nullptr) {
        r.state.settingsExist = false;
        if (!openTargetFile(r.target, insName, layer)) cannotWrite(r, insName);
        return;
    }
    if (updating(r)) return;  // the settings file is written at the end, if at all
    const std::string& tzpName = files.tzpName;
    if (!openTargetFile(r.target, tzpName, layer)) cannotWrite(r, tzpName);
    r.lineScratch.file = createScratch(r);
    r.arcScratch.file = createScratch(r);
    r.lightweight.spill.file = createScratch(r);
    r.splineSpill.create = layer.createScratch;
    r.splineSpill.context = layer.context;
    r.splineSpill.heldLimit = std::max<std::size_t>(2, r.hooks->heldSplineValues);
}

// The kept block definitions need a scratch file of their own.
void openBlockStore(Run& r) {
    if (r.tables.geometryCount > 0)
        openBlockStore(r.blocks, createScratch(r), r.tables, r.hooks->blockBudget);
}

// ---- reading the drawing ---------------------------------------------------

// A fresh reading of the drawing: in the run's mode (an update collects the
// drawing's names as generation does, into tables of their own), mapped by
// the header's extents, or by `mapping` when one is given.
void prepareWalk(Run& r, const Mapping* mapping = nullptr, bool kept = false) {
    bool generating = !r.state.settingsExist || updating(r);
    MappingTables& names = updating(r) ? r.drawingNames : r.tables;
    ReadingSetup setup{generating ? kGenerating : kConverting, limitsOf(r).maxCoordinate, &names,
                       &r.model, &r.console};
    if (mapping != nullptr) {
        setup.fixedMapping = true;
        setup.mapping = *mapping;
    }
    setup.lightweight = &r.lightweight;
    setup.splineSpill = &r.splineSpill;
    setup.curveArcs = r.hooks->curveArcs;
    setup.keptAnyway = kept;
    if (r.blocks.file.file != nullptr) setup.blocks = &r.blocks;
    startDrawingReading(r.reading, setup);
}

void firstReading(Run& r) {
    prepareWalk(r);
    startReading(r.reader, r.dxfFile.file);
    // A drawing that cannot be read again (a pipe) is copied while it is read,
    // in case the conversion has to map it a second time.
    const FileLayer& layer = r.hooks->files;
    if (r.state.settingsExist && !updating(r) && !layer.readsAgain(layer.context, r.dxfFile.file)) {
        r.replayCopy.file = createScratch(r);
        r.reader.tee = r.replayCopy.file;
    }
    readDxfFile(r.reader, r.reading.walk);
    r.reader.tee = nullptr;
}

// A file that holds no section is no drawing; one that ends inside a
// section is only part of one (an interrupted copy).  Either ends the run
// before anything is written.  A drawing whose last section is closed reads
// as it is, with or without its final EOF.
void refuseIncompleteDrawing(Run& r) {
    const SectionMarks& marks = r.reading.walk.marks;
    MessageArgs m;
    m.text = r.state.drawingName.c_str();
    if (!marks.anySection) exitWithMessage(r.console, kMsgNotADrawing, m);
    if (marks.open) {
        m.detail = marks.name;
        exitWithMessage(r.console, kMsgCutOff, m);
    }
}

// Reads the drawing again with a fixed mapping, silently; `kept` when this
// reading is the conversion's whatever its points.
void readAgain(Run& r, const Mapping& mapping, bool kept) {
    std::FILE* source = r.replayCopy.file != nullptr ? r.replayCopy.file : r.dxfFile.file;
    if (r.reader.teeFailed || std::fseek(source, 0, SEEK_SET) != 0)
        exitWithMessage(r.console, kMsgNoScratch);
    prepareWalk(r, &mapping, kept);
    startReading(r.reader, source);
    r.console.muted = true;
    readDxfFile(r.reader, r.reading.walk);
    r.console.muted = false;
}

// ---- the extents of the conversion -----------------------------------------

// Decides the mapping of the conversion, reading the drawing again when the
// first reading's mapping is not the one to keep.  True when widened.
bool settleExtents(Run& r, Mapping& kept) {
    const DrawingExtents& e = r.reading.walk.extents;
    Mapping header{e.minX, e.minY, e.scale};
    bool usable = headerUsable(e);
    const ExtentsCheck& c = r.reading.geometry.check;
    uint32_t maxCoordinate = limitsOf(r).maxCoordinate;
    if (!c.mapped) {
        // Nothing was mapped: the model is empty whatever the mapping.
        kept = usable ? header : widenedMapping(c, e, false, maxCoordinate);
        return !usable;
    }
    // Read with the header's mapping throughout, the first reading is what
    // a reading with it fixed would be.
    bool headerThroughout = usable && !c.mixedMappings && c.firstMapping == header;
    if (headerThroughout && c.allInside) {
        kept = header;
        return false;
    }
    if (usable && !headerThroughout) {
        readAgain(r, header, false);
        if (r.reading.geometry.check.allInside) {
            kept = header;
            return false;
        }
    }
    DrawingExtents headerExtents = r.reading.walk.extents;
    kept = widenedMapping(r.reading.geometry.check, headerExtents, usable, maxCoordinate);
    readAgain(r, kept, true);
    return true;
}

// ---- the two ends of a run -------------------------------------------------

void finishWrittenFile(Run& r) {
    if (!flushWriter(r.writer) || !commitTargetFile(r.target)) cannotWrite(r, r.target.target);
}

void printSettingsRequest(Run& r) {
    consolePrint(r.console,
                 "Schreibe Installationsdatei %s.INS\n\xFC"
                 "berpr\xFC"
                 "fen Sie die "
                 "Einstellungen und starten Sie DXF-TZP erneut!",
                 r.state.projectName.c_str());
}

void generateSettings(Run& r) {
    printSettingsRequest(r);
    writeSettingsFile(r.writer, r.tables, r.state.projectName.c_str(), r.state.formatVersion,
                      limitsOf(r));
    finishWrittenFile(r);
}

// An update: the names the settings file lacks are appended to it; when
// there are none, it stays untouched.
void updateSettings(Run& r) {
    MappingTables& added = r.newNames;
    collectNewNames(r.tables, r.drawingNames, added, r.console);
    if (!anyNames(added)) {
        consolePrint(r.console, "Installationsdatei %s.INS ist aktuell\n",
                     r.state.projectName.c_str());
        return;
    }
    std::string earlier;
    if (r.reader.teeFailed || std::fseek(r.settingsCopy.file, 0, SEEK_SET) != 0 ||
        !readWholeText(r.settingsCopy.file, earlier))
        exitWithMessage(r.console, kMsgNoScratch);
    if (!openTargetFile(r.target, r.state.settingsName, r.hooks->files))
        cannotWrite(r, r.state.settingsName);
    startWriting(r.writer, r.target.file);
    r.writer.budget = r.hooks->writeBudget;
    printSettingsRequest(r);
    writeSettingsUpdate(r.writer, earlier, added);
    finishWrittenFile(r);
}

// Whether two streams show in one place: both on terminals, or one file.
bool oneDestination(std::FILE* a, std::FILE* b) {
    if (a == nullptr || b == nullptr) return false;
    if (::isatty(fileno(a)) != 0 && ::isatty(fileno(b)) != 0) return true;
    struct stat sa, sb;
    return fstat(fileno(a), &sa) == 0 && fstat(fileno(b), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// What the kept reading passed over, on the run's standard error once the
// console's own output is out, so that where both show it follows below on
// a line of its own.
void reportLosses(Run& r) {
    std::string text = lossReport(r.reading.geometry.losses) + incompleteLinesReport(r.incomplete);
    if (text.empty()) return;
    std::FILE* errors = r.hooks->errors != nullptr ? r.hooks->errors : stderr;
    endConsole(r.console);  // in UTF-8 mode the line end the run ends with anyway
    if (r.console.out != nullptr) std::fflush(r.console.out);
    if (r.console.last != '\n' && oneDestination(r.console.out, errors)) text.insert(0, "\n");
    std::fwrite(text.data(), 1, text.size(), errors);
    std::fflush(errors);
}

void convert(Run& r) {
    Mapping mapping{};
    bool widened = settleExtents(r, mapping);
    if (r.model.overflow) {
        MessageArgs m;
        m.count = kPointCapacity;
        exitWithMessage(r.console, kMsgTooManyPoints, m);
    }
    if (widened) consolePrint(r.console, "  Zeichnungsgrenzen neu bestimmt\n");
    OutputInput in{r.state.projectName.c_str(), mapping, &r.tables, &r.model};
    bool arcsStored = writeOutputFile(r.writer, in, r.state.textListing, r.console);
    if (r.lineScratch.failed || r.arcScratch.failed || r.lightweight.spill.failed ||
        r.blocks.file.failed || splineSpillFailed(r.splineSpill))
        exitWithMessage(r.console, kMsgNoScratch);
    if (!arcsStored) {
        MessageArgs m;
        m.count = tzp::kTripleModulus - 1;
        exitWithMessage(r.console, kMsgTooManyLinesBeforeArc, m);
    }
    finishWrittenFile(r);
    reportLosses(r);
}

// `-h`, `--help` and `--version` as the only argument answer and end the run.
bool answeredQuestion(Run& r, int argc, const char* const* argv) {
    if (argc != 2) return false;
    std::string_view a(argv[1]);
    if (a == "-h" || a == "--help") {
        printHelp(r.console);
        return true;
    }
    if (a == "--version") {
        consolePrint(r.console, "dxf-tzp %s\n", DXF_TZP_VERSION);
        return true;
    }
    return false;
}

void runPhases(Run& r, int argc, const char* const* argv) {
    if (answeredQuestion(r, argc, argv)) return;
    consolePrint(r.console, "\n");
    if (argc < 2) exitWithMessage(r.console, kMsgUsage);
    r.state.projectName = argv[1];
    for (int i = 2; i < argc; ++i) parseOption(r, argv[i]);
    openFiles(r);
    startWriting(r.writer, r.target.file);
    r.writer.budget = r.hooks->writeBudget;
    if (r.state.settingsExist) {
        consolePrint(r.console, "Lese Installationsdatei %s.INS\n", r.state.projectName.c_str());
        startReading(r.reader, r.settingsIn.file);
        if (updating(r)) {
            // The file is rewritten from what was read, so the bytes read are kept.
            r.settingsCopy.file = createScratch(r);
            r.reader.tee = r.settingsCopy.file;
        }
        readSettingsFile(r.reader, r.tables, limitsOf(r), r.state.formatVersion, r.console,
                         &r.incomplete);
        r.reader.tee = nullptr;
        if (!updating(r)) {
            openBlockStore(r);
            r.model.lineScratch = &r.lineScratch;
            r.model.arcScratch = &r.arcScratch;
        }
    }
    consolePrint(r.console, "Lese DXF-Datei %s.DXF\n", r.state.projectName.c_str());
    firstReading(r);
    refuseIncompleteDrawing(r);
    if (updating(r)) {
        updateSettings(r);
    } else if (r.state.settingsExist) {
        convert(r);
    } else {
        generateSettings(r);
    }
}

// ---- the memory of a run ---------------------------------------------------

// A run has about 2.5 MB: the drawing model (1.8 MB), the tables and the
// buffers of its streams, of which a small drawing uses little.  New memory
// is not zeroed (the model is built empty, its index from zero pages, and
// the Run's buffers are written before they are read), so that a run faults
// in only the pages it uses.  The memory is kept from one run to the next of
// the same thread: fresh memory for every run, faulted in page by page, costs
// more than the reading of a small drawing, and tests and fuzzers run the
// converter many thousand times.  The model in it is empty between runs (it
// is emptied as each reading begins, see resetModel, and once more when the
// run ends); the Run itself is built anew in it for each run.
struct RunMemory {
    RunMemory() {}  // writes nothing of `run`
    DrawingModel model;
    alignas(Run) unsigned char run[sizeof(Run)];
};

thread_local std::unique_ptr<RunMemory> keptMemory;

// One run, built in the kept memory (or in new memory, the first time or when
// a run of the thread is still going on) and destroyed with the scope.
struct PlacedRun {
    std::unique_ptr<RunMemory> memory;
    Run* run;
    PlacedRun()
        : memory(keptMemory != nullptr ? std::move(keptMemory) : std::make_unique<RunMemory>()),
          run(new (memory->run) Run(memory->model)) {}
    PlacedRun(const PlacedRun&) = delete;
    PlacedRun& operator=(const PlacedRun&) = delete;
    ~PlacedRun() {
        run->~Run();
        memory->model.lineScratch = memory->model.arcScratch = nullptr;  // they were the run's
        resetModel(memory->model);
        keptMemory = std::move(memory);
    }
};

bool consoleInUtf8(const RunHooks& hooks, std::FILE* out) {
    return hooks.encoding == ConsoleEncoding::Utf8 ||
           (hooks.encoding == ConsoleEncoding::Detect && terminalTakesUtf8(out));
}

int runWith(Run& r, int argc, const char* const* argv) {
    int code = 0;
    try {
        runPhases(r, argc, argv);
    } catch (const RunExit& exit) {
        code = exit.code;
    } catch (const std::bad_alloc&) {
        // What the run wrote so far is removed with it, as for every message.
        code = reportMessage(r.console, kMsgNoMemory);
    }
    endConsole(r.console);
    std::fflush(r.console.out);
    return code;
}

}  // namespace

int runDxfTzp(int argc, const char* const* argv, const RunHooks& hooks) {
    std::FILE* out = hooks.console != nullptr ? hooks.console : stdout;
    std::optional<PlacedRun> placed;
    try {
        placed.emplace();
    } catch (const std::bad_alloc&) {
        Console console;
        console.out = out;
        console.utf8 = consoleInUtf8(hooks, out);
        int code = reportMessage(console, kMsgNoMemory);
        endConsole(console);
        return code;
    }
    Run& r = *placed->run;
    seedPointIndex(r.model, hooks.pointIndexSeed ? *hooks.pointIndexSeed : randomSeed());
    r.hooks = &hooks;
    r.console.out = out;
    r.console.utf8 = consoleInUtf8(hooks, out);
    resetTables(r.tables);
    resetTables(r.drawingNames);
    resetTables(r.newNames);
    return runWith(r, argc, argv);
}

}  // namespace dxftzp
