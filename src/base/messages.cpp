#include "base/messages.h"

#include <cstdarg>

namespace dxftzp {

void consolePrint(Console& console, const char* format, ...) {
    if (console.muted || console.out == nullptr) return;
    va_list list;
    va_start(list, format);
    std::vfprintf(console.out, format, list);
    va_end(list);
}

namespace {

// The usage text: descriptions begin in column 30.
const char* const kUsageLines[] = {
    "DXF-TZP --- Umsetzung von AutoCad-DXF nach TZP (Tezap)\n",
    "Aufruf: DXF-TZP <projekt>\n",
    "          <projekt>          Projektname\n",
    "                             <projekt>.dxf wird erwartet\n",
    "Optionen: -v:<VerNum>        TZP-Versionsnummer\n",
    "                             0=vorl\xE4ufiges Format\n",
    "          -t                 Ausgabe erfolgt im Textmodus\n",
};

void printMessage(Console& c, int number, const MessageArgs& a) {
    switch (number) {
        case kMsgUsage:
            for (const char* line : kUsageLines) consolePrint(c, "%s", line);
            break;
        case kMsgCannotRead:
            consolePrint(c, "Kann Datei %s nicht zum Lesen \xF6" "ffnen!\n", a.text);
            break;
        case kMsgCannotWrite:
            consolePrint(c, "Kann Datei %s nicht zum Schreiben \xF6" "ffnen!\n", a.text);
            break;
        case kMsgBadVersion:
            consolePrint(c, "Falscher Parameter %s, ", a.text);
            consolePrint(c, "TZP-Version %i nicht implimentiert!\n", a.number);
            break;
        case kMsgLimitExceeded:
            consolePrint(c, "Fehler in Zeile %i, ", a.number);
            consolePrint(c, "Maximale %sanzahl ", a.text);
            consolePrint(c, "f\xFCr TZP-Format %u \xFC" "berschritten!", a.count);
            break;
        case kMsgNoMemory:
            consolePrint(c, "Fehler bei der Speicherzuweisung\n");
            break;
        case kMsgUnknownOption:
            consolePrint(c, "Unbekannte Option %s\n", a.text);
            break;
        case kMsgNoScratch:
            consolePrint(c, "Kann tempor\xE4re Dateien nicht \xF6" "ffnen!\n");
            break;
        case kMsgTooManyPoints:
            consolePrint(c, "Zu viele Punkte, maximal %u!\n", a.count);
            break;
        case kMsgTooManyNames:
            consolePrint(c, "Zu viele %s, maximal %u!\n", a.text, a.count);
            break;
        default:
            consolePrint(c, "E:%i Undef. Fehler!\n", number);
            break;
    }
}

}  // namespace

int reportMessage(Console& console, int number, const MessageArgs& args) {
    printMessage(console, number, args);
    if (console.out != nullptr) std::fflush(console.out);
    return number;
}

void exitWithMessage(Console& console, int number, const MessageArgs& args) {
    throw RunExit{reportMessage(console, number, args)};
}

}  // namespace dxftzp
