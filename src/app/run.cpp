#include "app/run.h"

#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "base/messages.h"
#include "model/drawing_model.h"
#include "io/scratch_file.h"
#include "io/target_file.h"
#include "io/line_reader.h"
#include "io/text_writer.h"
#include "sections/walk.h"
#include "sections/entity_reader.h"
#include "geometry/geometry.h"
#include "output/output.h"
#include "settings/settings_file.h"
#include "settings/tables.h"

namespace dxftzp {

namespace {

constexpr std::size_t kStemChars = 9;

struct RunState {
    std::string projectName;
    std::string fileStem;
    int32_t formatVersion = 0;
    bool textListing = false;
    bool settingsExist = true;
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
    DrawingModel& model;  // empty at the start of the run, see RunMemory
    DrawingWalk walk;
    EntityReader entities;
    Geometry geometry;
    TextReader reader;
    TextWriter writer;
    OpenFile dxfFile, settingsIn, replayCopy;
    TargetFile target;  // the settings file (generation) or the TZP file (conversion)
    ScratchFile lineScratch, arcScratch;
};

const VersionLimits& limitsOf(const Run& r) { return kVersionLimits[r.state.formatVersion]; }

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
    } else if (a.substr(0, 2) == "-t") {
        r.state.textListing = true;
    } else {
        MessageArgs m;
        m.text = arg;
        exitWithMessage(r.console, kMsgUnknownOption, m);
    }
}

// The cut to 9 characters applies to the name after the last "/" only.
std::string fileStemOf(const std::string& projectName) {
    std::size_t slash = projectName.rfind('/');
    std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    return projectName.substr(0, base) + projectName.substr(base, kStemChars);
}

[[noreturn]] void cannotWrite(Run& r, const std::string& name) {
    MessageArgs m;
    m.text = name.c_str();
    exitWithMessage(r.console, kMsgCannotWrite, m);
}

// ---- opening the files -----------------------------------------------------

void openFiles(Run& r) {
    const FileLayer& files = r.hooks->files;
    std::string dxfName = r.state.fileStem + ".DXF";
    r.dxfFile.file = files.openForReading(files.context, dxfName);
    if (r.dxfFile.file == nullptr) {
        MessageArgs m;
        m.text = dxfName.c_str();
        exitWithMessage(r.console, kMsgCannotRead, m);
    }
    std::string insName = r.state.fileStem + ".INS";
    r.settingsIn.file = files.openForReading(files.context, insName);
    if (r.settingsIn.file == nullptr) {
        r.state.settingsExist = false;
        if (!openTargetFile(r.target, insName, files)) cannotWrite(r, insName);
        return;
    }
    std::string tzpName = r.state.fileStem + ".TZP";
    if (!openTargetFile(r.target, tzpName, files)) cannotWrite(r, tzpName);
    r.lineScratch.file = files.createScratch(files.context);
    if (r.lineScratch.file == nullptr) exitWithMessage(r.console, kMsgNoScratch);
    r.arcScratch.file = files.createScratch(files.context);
    if (r.arcScratch.file == nullptr) exitWithMessage(r.console, kMsgNoScratch);
}

// ---- reading the drawing ---------------------------------------------------

void prepareWalk(Run& r) {
    bool generating = !r.state.settingsExist;
    uint32_t maxCoordinate = limitsOf(r).maxCoordinate;
    r.walk = DrawingWalk{};
    r.walk.maxCoordinate = maxCoordinate;
    r.walk.extents = initialExtents(maxCoordinate);
    r.walk.symbols.collect = generating;
    r.walk.tables = &r.tables;
    r.walk.console = &r.console;
    r.walk.entities = &r.entities;
    r.entities = EntityReader{};
    r.entities.convert = !generating;
    r.entities.collectNames = generating;
    r.entities.tables = &r.tables;
    r.entities.geometry = &r.geometry;
    r.entities.console = &r.console;
    bool fixed = r.geometry.fixedMapping;
    Mapping mapping = r.geometry.mapping;
    r.geometry = Geometry{};
    r.geometry.model = &r.model;
    r.geometry.extents = &r.walk.extents;
    r.geometry.fixedMapping = fixed;
    r.geometry.mapping = mapping;
    r.geometry.pointTypeForPoints = r.tables.pointTypeForPoints;
    r.geometry.maxCoordinate = maxCoordinate;
    resetModel(r.model);
}

void firstReading(Run& r) {
    prepareWalk(r);
    startReading(r.reader, r.dxfFile.file);
    // A drawing that cannot be read again (a pipe) is copied while it is read,
    // in case the conversion has to map it a second time.
    const FileLayer& files = r.hooks->files;
    if (r.state.settingsExist && !files.readsAgain(files.context, r.dxfFile.file)) {
        r.replayCopy.file = files.createScratch(files.context);
        r.reader.tee = r.replayCopy.file;
    }
    readDxfFile(r.reader, r.walk);
    r.reader.tee = nullptr;
}

// Reads the drawing again with a fixed mapping, silently.
void readAgain(Run& r, const Mapping& mapping) {
    std::FILE* source = r.replayCopy.file != nullptr ? r.replayCopy.file : r.dxfFile.file;
    if (r.reader.teeFailed || std::fseek(source, 0, SEEK_SET) != 0)
        exitWithMessage(r.console, kMsgNoScratch);
    r.geometry.fixedMapping = true;
    r.geometry.mapping = mapping;
    prepareWalk(r);
    startReading(r.reader, source);
    r.console.muted = true;
    readDxfFile(r.reader, r.walk);
    r.console.muted = false;
}

// ---- the extents of the conversion -----------------------------------------

// Decides the mapping of the conversion, reading the drawing again when the
// first reading's mapping is not the one to keep.  True when widened.
bool settleExtents(Run& r, Mapping& kept) {
    const DrawingExtents& e = r.walk.extents;
    Mapping header{e.minX, e.minY, e.scale};
    bool usable = headerUsable(e);
    const ExtentsCheck& c = r.geometry.check;
    if (!c.mapped) {
        // Nothing was mapped: the model is empty whatever the mapping.
        kept = usable ? header : widenedMapping(c, e, false, r.walk.maxCoordinate);
        return !usable;
    }
    if (usable && !c.mixedMappings && c.firstMapping == header && c.allInside) {
        kept = header;
        return false;
    }
    if (usable) {
        readAgain(r, header);
        if (r.geometry.check.allInside) {
            kept = header;
            return false;
        }
    }
    DrawingExtents headerExtents = r.walk.extents;
    kept = widenedMapping(r.geometry.check, headerExtents, usable, r.walk.maxCoordinate);
    readAgain(r, kept);
    return true;
}

// ---- the two ends of a run -------------------------------------------------

void finishWrittenFile(Run& r) {
    if (!flushWriter(r.writer) || !commitTargetFile(r.target)) cannotWrite(r, r.target.target);
}

void generateSettings(Run& r) {
    consolePrint(r.console,
                 "Schreibe Installationsdatei %s.INS\n\xFC" "berpr\xFC" "fen Sie die "
                 "Einstellungen und starten Sie DXF-TZP erneut!",
                 r.state.projectName.c_str());
    writeSettingsFile(r.writer, r.tables, r.state.projectName.c_str(), r.state.formatVersion,
                      limitsOf(r));
    finishWrittenFile(r);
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
    writeOutputFile(r.writer, in, r.state.textListing, r.console);
    if (r.lineScratch.failed || r.arcScratch.failed) exitWithMessage(r.console, kMsgNoScratch);
    finishWrittenFile(r);
}

void runPhases(Run& r, int argc, const char* const* argv) {
    consolePrint(r.console, "\n");
    if (argc < 2) exitWithMessage(r.console, kMsgUsage);
    r.state.projectName = argv[1];
    for (int i = 2; i < argc; ++i) parseOption(r, argv[i]);
    r.state.fileStem = fileStemOf(r.state.projectName);
    openFiles(r);
    startWriting(r.writer, r.target.file);
    r.writer.budget = r.hooks->writeBudget;
    if (r.state.settingsExist) {
        consolePrint(r.console, "Lese Installationsdatei %s.INS\n", r.state.projectName.c_str());
        startReading(r.reader, r.settingsIn.file);
        readSettingsFile(r.reader, r.tables, limitsOf(r), r.state.formatVersion, r.console);
        r.model.lineScratch = &r.lineScratch;
        r.model.arcScratch = &r.arcScratch;
    }
    consolePrint(r.console, "Lese DXF-Datei %s.DXF\n", r.state.projectName.c_str());
    firstReading(r);
    if (r.state.settingsExist) {
        convert(r);
    } else {
        generateSettings(r);
    }
}

// ---- the memory of a run ---------------------------------------------------

// A run touches about 2 MB: the drawing model (1.8 MB), the tables and the
// buffers of its streams.  That memory is kept from one run to the next of
// the same thread: fresh memory for every run, faulted in page by page, costs
// more than the reading of a small drawing, and tests and fuzzers run the
// converter many thousand times.  The model in it is empty between runs (it
// is emptied as each reading begins, see resetModel, and once more when the
// run ends); the Run itself is built anew in it for each run.
struct RunMemory {
    DrawingModel model{};  // zeroed when the memory is new: empty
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

}  // namespace

int runDxfTzp(int argc, const char* const* argv, const RunHooks& hooks) {
    PlacedRun placed;
    Run& r = *placed.run;
    r.hooks = &hooks;
    r.console.out = hooks.console != nullptr ? hooks.console : stdout;
    resetTables(r.tables);
    int code = 0;
    try {
        runPhases(r, argc, argv);
    } catch (const RunExit& exit) {
        code = exit.code;
    }
    std::fflush(r.console.out);
    return code;
}

}  // namespace dxftzp
