#include <cstring>
#include <string>

#include "settings/settings_file.h"

namespace dxftzp {

// Every record proposes numbers of its own: a layer's level is its position,
// its line type 001 and its colour the level; every line type is 001; every
// block 000, which transfers nothing until the user says otherwise.  A layer
// whose position lies beyond the highest level is proposed as 000, not
// transferred, so that the file stays one that the next run accepts.
void writeSettingsFile(TextWriter& w, const MappingTables& t, const char* projectName,
                       int32_t formatVersion, const VersionLimits& lim) {
    writeFormatted(
        w, "* Installationsdatei Projekt: %s\n* Konvertierung von ACAD-DXF nach TZP(%i)\n*\n",
        projectName, formatVersion);
    writeFormatted(w,
                   "* Layer werden als Ebenen \xFC"
                   "bersetzt, Maximal: %i, E 000 wird nicht "
                   "\xFC"
                   "bertragen\n*\n",
                   static_cast<int>(lim.maxLevel));
    for (uint32_t i = 0; i < t.layerCount; ++i) {
        uint32_t level = i > lim.maxLevel ? 0 : t.layerTable[i].level;
        writeFormatted(w, "E %03u 001 %03u %s\n", level, level, t.layerTable[i].name);
    }
    writeFormatted(w,
                   "*\n* LTYPES werden als Linienarten \xFC"
                   "bersetzt, Maximal %i, L 000 wird "
                   "nicht \xFC"
                   "bertragen\n*\n",
                   static_cast<int>(lim.maxLineType));
    for (uint32_t i = 0; i < t.lineTypeCount; ++i)
        writeFormatted(w, "L %03u %s\n", 1u, t.lineTypeTable[i].name);
    writeText(w,
              "*\n* alle POINTS werden als Punktart ### \xFC"
              "bersetzt, P 000 wird nicht "
              "\xFC"
              "bertragen\n*\n");
    writeText(w, "P 000\n");
    writeFormatted(w,
                   "*\n* BLOCKS werden als Punktarten \xFC"
                   "bersetzt Maximal %i, B 000 wird "
                   "nicht \xFC"
                   "bertragen\n*\n",
                   static_cast<int>(lim.maxPointType));
    for (uint32_t i = 0; i < t.blockCount; ++i)
        writeFormatted(w, "B %03u %s\n", 0u, t.blockTable[i].name);
    writeText(w, "*\n");
}

namespace {

// Appends the entries of `from` that `settings` does not find to `to`.
template <class Entry>
void addMissing(const Entry* settings, uint32_t settingsCount, const Entry* from,
                uint32_t fromCount, Entry* to, uint32_t& toCount) {
    for (uint32_t i = 0; i < fromCount; ++i) {
        std::string_view name = nameAsRead(from[i].name);
        if (name.empty()) continue;
        // The lookup takes a value line of the drawing: the name and its line end.
        std::string line = std::string(name) + "\n";
        if (findIndexByName(line, settings, settingsCount) >= 0) continue;
        bool again = false;
        for (uint32_t k = 0; k < toCount && !again; ++k) again = to[k].name == name;
        if (again) continue;
        to[toCount] = Entry{};
        setEntryName(to[toCount++].name, name);
    }
}

}  // namespace

void collectNewNames(const MappingTables& settings, const MappingTables& drawing,
                     MappingTables& added, Console& console) {
    addMissing(settings.layerTable, settings.layerCount, drawing.layerTable, drawing.layerCount,
               added.layerTable, added.layerCount);
    addMissing(settings.lineTypeTable, settings.lineTypeCount, drawing.lineTypeTable,
               drawing.lineTypeCount, added.lineTypeTable, added.lineTypeCount);
    addMissing(settings.blockTable, settings.blockCount, drawing.blockTable, drawing.blockCount,
               added.blockTable, added.blockCount);
    struct Limit {
        uint32_t count, capacity;
        const char* noun;
    };
    const Limit limits[] = {
        {settings.layerCount + added.layerCount, kLayerCapacity, "Layer"},
        {settings.lineTypeCount + added.lineTypeCount, kLineTypeCapacity, "Linientypen"},
        {settings.blockCount + added.blockCount, kBlockCapacity,
         "Bl\xF6"
         "cke"},
    };
    for (const Limit& l : limits) {
        if (l.count <= l.capacity) continue;
        MessageArgs a;
        a.text = l.noun;
        a.count = l.capacity;
        exitWithMessage(console, kMsgTooManyNames, a);
    }
}

bool anyNames(const MappingTables& added) {
    return added.layerCount + added.lineTypeCount + added.blockCount > 0;
}

void writeSettingsUpdate(TextWriter& w, std::string_view earlier, const MappingTables& added) {
    writeText(w, earlier);
    if (!earlier.empty() && earlier.back() != '\n') writeChar(w, '\n');
    writeText(w, "*\n* Neu in der Zeichnung:\n*\n");
    for (uint32_t i = 0; i < added.layerCount; ++i)
        writeFormatted(w, "E 000 001 000 %s\n", added.layerTable[i].name);
    for (uint32_t i = 0; i < added.lineTypeCount; ++i)
        writeFormatted(w, "L 000 %s\n", added.lineTypeTable[i].name);
    for (uint32_t i = 0; i < added.blockCount; ++i)
        writeFormatted(w, "B 000 %s\n", added.blockTable[i].name);
}

}  // namespace dxftzp
