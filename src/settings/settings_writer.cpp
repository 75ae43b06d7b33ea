#include "settings/settings_file.h"

namespace dxftzp {

void writeSettingsFile(TextWriter& w, const MappingTables& t, const char* projectName,
                       int32_t formatVersion, const VersionLimits& lim) {
    writeFormatted(w, "* Installationsdatei Projekt: %s\n* Konvertierung von ACAD-DXF nach TZP(%i)\n*\n",
                   projectName, formatVersion);
    writeFormatted(w,
                   "* Layer werden als Ebenen \xFC" "bersetzt, Maximal: %i, E 000 wird nicht "
                   "\xFC" "bertragen\n*\n",
                   static_cast<int>(lim.maxLevel));
    for (uint32_t i = 0; i < t.layerCount; ++i) {
        const LayerEntry& e = t.layerTable[i];
        writeFormatted(w, "E %03u 001 %03u ", e.level, e.level);
        writeText(w, e.name);
        writeChar(w, '\n');
    }
    writeFormatted(w,
                   "*\n* LTYPES werden als Linienarten \xFC" "bersetzt, Maximal %i, L 000 wird "
                   "nicht \xFC" "bertragen\n*\n",
                   static_cast<int>(lim.maxLineType));
    for (uint32_t i = 0; i < t.lineTypeCount; ++i) {
        writeFormatted(w, "L %03u ", 1u);
        writeText(w, t.lineTypeTable[i].name);
        writeChar(w, '\n');
    }
    writeText(w, "*\n* alle POINTS werden als Punktart ### \xFC" "bersetzt, P 000 wird nicht "
                 "\xFC" "bertragen\n*\n");
    writeText(w, "P 000\n");
    writeFormatted(w,
                   "*\n* BLOCKS werden als Punktarten \xFC" "bersetzt Maximal %i, B 000 wird "
                   "nicht \xFC" "bertragen\n*\n",
                   static_cast<int>(lim.maxPointType));
    for (uint32_t i = 0; i < t.blockCount; ++i) {
        writeFormatted(w, "B %03u ", 0u);
        writeText(w, t.blockTable[i].name);
        writeChar(w, '\n');
    }
    writeText(w, "*\n");
}

}  // namespace dxftzp
