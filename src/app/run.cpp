#include "app/run.h"

#include <sys/stat.h>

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

// Everything one run owns.  Large, so it lives on the heap, one per call.
struct Run {
    RunState state;
    Console console;
    const RunHooks* hooks = nullptr;
    MappingTables tables;
    DrawingModel model;
    DrawingReading reading;
    TextReader reader;
    TextWriter writer;
    OpenFile dxfFile, settingsIn, replayCopy;
    TargetFile target;  // the settings file (generation) or the TZP file (conversion)
    ScratchFile lineScratch, arcScratch;
    BlockStore blocks;  // opened only when the settings ask for the geometry of blocks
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

// Opens a file for reading; a folder of that name is no file to read, though
// the C library here opens it and only its reads fail.
std::FILE* openForReading(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    struct stat st;
    if (f != nullptr && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

std::FILE* createScratch(Run& r) {
    std::FILE* file = r.hooks->createScratch != nullptr ? r.hooks->createScratch() : std::tmpfile();
    if (file == nullptr) exitWithMessage(r.console, kMsgNoScratch);
    return file;
}

void openFiles(Run& r) {
    std::string dxfName = r.state.fileStem + ".DXF";
    r.dxfFile.file = openForReading(dxfName);
    if (r.dxfFile.file == nullptr) {
        MessageArgs m;
        m.text = dxfName.c_str();
        exitWithMessage(r.console, kMsgCannotRead, m);
    }
    std::string insName = r.state.fileStem + ".INS";
    r.settingsIn.file = openForReading(insName);
    if (r.settingsIn.file == nullptr) {
        r.state.settingsExist = false;
        if (!openTargetFile(r.target, insName)) cannotWrite(r, insName);
        return;
    }
    std::string tzpName = r.state.fileStem + ".TZP";
    if (!openTargetFile(r.target, tzpName)) cannotWrite(r, tzpName);
    r.lineScratch.file = createScratch(r);
    r.arcScratch.file = createScratch(r);
}

// The kept block definitions need a scratch file of their own.
void openBlockStore(Run& r) {
    if (r.tables.geometryCount > 0) openBlockStore(r.blocks, createScratch(r), r.tables);
}

// ---- reading the drawing ---------------------------------------------------

// A fresh reading of the drawing: in the run's mode, mapped by the header's
// extents, or by `mapping` when one is given.
void prepareWalk(Run& r, const Mapping* mapping = nullptr) {
    ReadingSetup setup{r.state.settingsExist ? kConverting : kGenerating, limitsOf(r).maxCoordinate,
                       &r.tables, &r.model, &r.console};
    if (mapping != nullptr) {
        setup.fixedMapping = true;
        setup.mapping = *mapping;
    }
    if (r.blocks.file.file != nullptr) setup.blocks = &r.blocks;
    startDrawingReading(r.reading, setup);
}

bool isRegularFile(std::FILE* f) {
    struct stat st;
    return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
}

void firstReading(Run& r) {
    prepareWalk(r);
    startReading(r.reader, r.dxfFile.file);
    // A drawing that cannot be read again (a pipe) is copied while it is read,
    // in case the conversion has to map it a second time.
    if (r.state.settingsExist && !isRegularFile(r.dxfFile.file)) {
        r.replayCopy.file = std::tmpfile();
        r.reader.tee = r.replayCopy.file;
    }
    readDxfFile(r.reader, r.reading.walk);
    r.reader.tee = nullptr;
}

// Reads the drawing again with a fixed mapping, silently.
void readAgain(Run& r, const Mapping& mapping) {
    std::FILE* source = r.replayCopy.file != nullptr ? r.replayCopy.file : r.dxfFile.file;
    if (r.reader.teeFailed || std::fseek(source, 0, SEEK_SET) != 0)
        exitWithMessage(r.console, kMsgNoScratch);
    prepareWalk(r, &mapping);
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
    if (usable && !c.mixedMappings && c.firstMapping == header && c.allInside) {
        kept = header;
        return false;
    }
    if (usable) {
        readAgain(r, header);
        if (r.reading.geometry.check.allInside) {
            kept = header;
            return false;
        }
    }
    DrawingExtents headerExtents = r.reading.walk.extents;
    kept = widenedMapping(r.reading.geometry.check, headerExtents, usable, maxCoordinate);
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
    if (r.lineScratch.failed || r.arcScratch.failed || r.blocks.file.failed)
        exitWithMessage(r.console, kMsgNoScratch);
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
        openBlockStore(r);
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

}  // namespace

namespace {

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
    std::fflush(r.console.out);
    return code;
}

}  // namespace

int runDxfTzp(int argc, const char* const* argv, const RunHooks& hooks) {
    std::FILE* out = hooks.console != nullptr ? hooks.console : stdout;
    std::unique_ptr<Run> run;
    try {
        run = std::make_unique<Run>();
    } catch (const std::bad_alloc&) {
        Console console{out, false};
        return reportMessage(console, kMsgNoMemory);
    }
    Run& r = *run;
    r.hooks = &hooks;
    r.console.out = out;
    resetTables(r.tables);
    return runWith(r, argc, argv);
}

}  // namespace dxftzp
