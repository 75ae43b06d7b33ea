// The settings file PLAN.INS in both directions.
//
// Reading (conversion mode): one record per line, its kind given by the first
// character: E (layer: level, line type, colour, name), L (line type: number,
// name), B (block: point type, name), A (block whose INSERTs are converted as
// its geometry: name), P (point type of POINT entities); every other line is
// a comment.  A number is unsigned decimal of at most three
// characters (a sign counts as one) after optional white space; the name is
// the rest of the line, without surrounding white space, cut to 31
// characters.  A record stops at its first field that does not match and
// still occupies its entry.  Numbers above the format's limits end the run
// with message 4, an entry beyond a table's capacity with message 9.
//
// Writing (settings generation): the fixed comment lines and one record per
// collected name, with proposed numbers, for the user to edit; no A records.
//
// Updating (option -u): the names of the drawing that the settings file's
// lookups do not find are appended to the file as it stands, each as a
// record that transfers nothing until the user sets its numbers.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/messages.h"
#include "io/line_reader.h"
#include "io/text_writer.h"
#include "settings/tables.h"
#include "tzp/format.h"

namespace dxftzp {

// Highest numbers a settings record may give, per output-format version.
struct VersionLimits {
    uint32_t maxLevel;
    uint32_t maxLineType;
    uint32_t maxColour;
    uint32_t maxPointType;
    uint32_t maxCoordinate;
};

constexpr VersionLimits kVersionLimits[] = {
    {99, 99, 99, 99, tzp::kCoordinateRange},  // version 0: the grid of the TZP file
    {99, 99, 99, 99, 40000},
    {99, 99, 99, 99, 40000},
};

// One settings record as read from one line.
struct SettingsRecord {
    char kind;            // 'E', 'L', 'B', 'A', 'P', or 0 for a comment
    int fieldsRead;       // numbers read, then 1 more when a name was read
    uint32_t numbers[3];  // in the order of the record's format
    std::string_view name;
};

// The settings lines that say less than a record should: an E, L, B or A
// record whose fields are not all read (a number missing or not a number,
// the name missing), a P record without its number, and a line that would
// read as an E, L, B or P record of at least one number but begins with the
// letter in lower case (a comment to the reader).  The first
// kIncompleteLinesKept are kept with their line numbers (as message 4 counts
// them) and their text without the line end; the others are counted.
constexpr std::size_t kIncompleteLinesKept = 20;

struct IncompleteLine {
    int number;
    uint16_t length;
    char text[kMaxLineChars];
};

struct IncompleteLines {
    uint32_t kept = 0;
    IncompleteLine lines[kIncompleteLinesKept];  // the first `kept` in use
    uint64_t others = 0;
};

// A record's name field as the reader takes it: without the white space around it.
std::string_view nameAsRead(std::string_view text);

// Parses one line (NUL-terminated, as read) into a record.
SettingsRecord parseSettingsLine(const char* line);

// Whether a line, parsed into `record`, belongs to IncompleteLines.
bool saysLessThanARecord(const char* line, const SettingsRecord& record);

// Reads the whole settings file into the tables, and the lines that say less
// than a record into `incomplete` when it is given.
void readSettingsFile(TextReader& reader, MappingTables& tables, const VersionLimits& limits,
                      int32_t formatVersion, Console& console,
                      IncompleteLines* incomplete = nullptr);

// Writes the proposed settings file for the collected tables.
void writeSettingsFile(TextWriter& writer, const MappingTables& tables, const char* projectName,
                       int32_t formatVersion, const VersionLimits& limits);

// The names of `drawing` (collected as settings generation collects them)
// that the lookups of `settings` do not find, each once, in their order,
// into the empty tables `added`.  Each name is taken as the reader would
// read it back from its record (nameAsRead), so that a name with blanks
// around it is not added again at every update; one that is empty so names
// nothing and is left out.
// When the settings file with them would hold more entries than a table
// takes, the run ends with message 9, as the next conversion would.
void collectNewNames(const MappingTables& settings, const MappingTables& drawing,
                     MappingTables& added, Console& console);

// Whether any name was added.
bool anyNames(const MappingTables& added);

// The settings file anew: `earlier`, the old file's text as text mode read
// it, its last line completed by a line end; then a comment and one record
// per added name, layers first, then line types, then blocks.
void writeSettingsUpdate(TextWriter& writer, std::string_view earlier, const MappingTables& added);

}  // namespace dxftzp
