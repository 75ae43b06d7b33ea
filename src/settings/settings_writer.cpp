#include "settings/settings_file.h"

namespace dxftzp {

// Every record proposes numbers of its own: a layer's level is its position,
// its line type 001 and its colour the level; every line type is 001; every
// block 000, which transfers nothing until the user says otherwise.  A layer
// whose position lies beyond the highest level is proposed as 000, not
// transferred, so that the file stays one that the next run accepts.
void writeSettingsFile(TextWriter& w, const MappingTables& t, const char* projectName,
                       int32_t formatVersion, const VersionLimits& lim) {
    writeFormatted(w, "* Installationsdatei Projekt: %s\n* Konvertierung von ACAD-DXF nach TZP(%i)\n*\n",
                   projectName, formatVersion);
    writeFormatted(w,
                   "* Layer werden als Ebenen \xFC" "bersetzt, Maximal: %i, E 000 wird nicht "
                   "\xFC" "bertragen\n*\n",
                   static_cast<int>(lim.maxLevel));
    for (uint32_t i = 0; i < t.layerCount; ++i) {
        uint32_t level = i > lim.maxLevel ? 0 : t.layerTable[i].level;
        writeFormatted(w, "E %03u 001 %03u %s\n", level, level, t.layerTable[i].name);
    }
    writeFormatted(w,
                   "*\n* LTYPES werden als Linienarten \xFC" "bersetzt, Maximal %i, L 000 wird "
                   "nicht \xFC" "bertragen\n*\n",
                   static_cast<int>(lim.maxLineType));
    for (uint32_t i = 0; i < t.lineTypeCount; ++i)
        writeFormatted(w, "L %03u %s\n", 1u, t.lineTypeTable[i].name);
    writeText(w, "*\n* alle POINTS werden als Punktart ### \xFC" "bersetzt, P 000 wird nicht "
                 "\xFC" "bertragen\n*\n");
    writeText(w, "P 000\n");
    writeFormatted(w,
                   "*\n* BLOCKS werden als Punktarten \xFC" "bersetzt Maximal %i, B 000 wird "
                   "nicht \xFC" "bertragen\n*\n",
                   static_cast<int>(lim.maxPointType));
    for (uint32_t i = 0; i < t.blockCount; ++i)
        writeFormatted(w, "B %03u %s\n", 0u, t.blockTable[i].name);
    writeText(w, "*\n");
}

}  // namespace dxftzp
